#include "markcontrol/mark_commands.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "document/globals.h"
#include "document/lay_data.h"
#include "document/parameter_array.h"
#include "mainwindow/main_form.h"
#include "markcontrol/bitmap_dialog.h"
#include "markcontrol/hardware_tab.h"
#include "markcontrol/mark_form.h"
#include "markcontrol/mark_run.h"
#include "markcontrol/preview_form.h"
#include "markcontrol/serial_control.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/mark_type.h"
#include "marking/marking_run.h"
#include "marking/system_parameters.h"
#include "platform/win/winclock.h"

namespace {

template <typename T>
T* Find(TMainForm& form, const char* name) {
  return dynamic_cast<T*>(form.FindComponent(name));
}

bool IsDown(TMainForm& form, const char* name) {
  TSpeedButton* b = form.Button(name);
  return b && b->Down();
}

TCGauge* ProgressGauge(TMainForm& form) { return Find<TCGauge>(form, "cgaugProgress"); }

// The engine reports to observer while the run lasts.
class ObservedRun {
 public:
  ObservedRun(CLayerMark* engine, RunObserver* observer) : engine_(engine) {
    if (engine_) engine_->Observer = observer;
  }
  ~ObservedRun() {
    if (engine_) engine_->Observer = nullptr;
  }
  ObservedRun(const ObservedRun&) = delete;
  ObservedRun& operator=(const ObservedRun&) = delete;

 private:
  CLayerMark* engine_;
};

void StoreInt(SystemIniKey key, int value) {
  if (SystemParameters) SystemParameters->SetInt(key, value);
}

// The main window's timers after a mark command: the pedal poll by its option, the sleep
// timer on, the flyout timer off.
void RestoreTimers(TMainForm& form) {
  TMenuItem* pedal = form.MenuItem("mnuPedalEnabled");
  form.timSystem->SetEnabled(pedal && pedal->Checked());
  form.timSleep->SetEnabled(true);
}

void StopTimers(TMainForm& form) {
  form.timSystem->SetEnabled(false);
  form.timProcess->SetEnabled(false);
  form.timSleep->SetEnabled(false);
}

// Keeps MarkingBusy for one mark command and gives the window back its timers however the
// command ends.
class BusyScope {
 public:
  explicit BusyScope(TMainForm& form) : form_(form) { MarkingBusy = 1; }
  ~BusyScope() {
    MarkingBusy = 0;
    RestoreTimers(form_);
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  TMainForm& form_;
};

bool Busy() { return MarkingBusy != 0 || !MarkingRun::StartAllowed(); }

// The curved types mark directly from the main window; flat work goes through the run dialog.
bool MarksDirectly() { return MarkTypeInUse().road == MarkRoad::Direct; }

// True while the loop of the loop toggle runs: its toggle may then end it.
bool loopRunning = false;

// The loop count and interval are the run's while it lasts: the operator cannot edit them
// (the loop counts down in the field itself).
class LoopFieldsLocked {
 public:
  explicit LoopFieldsLocked(TMainForm& form)
      : form_(form), was_(form.spnedtLoopNum->ReadOnly()) {
    Set(true);
  }
  ~LoopFieldsLocked() { Set(was_); }
  LoopFieldsLocked(const LoopFieldsLocked&) = delete;
  LoopFieldsLocked& operator=(const LoopFieldsLocked&) = delete;

 private:
  void Set(bool readOnly) {
    form_.spnedtLoopNum->SetReadOnly(readOnly);
    form_.spnedtDelayTime->SetReadOnly(readOnly);
  }
  TMainForm& form_;
  bool was_;
};

// The dialog's outcome is that of the last pass it ran.
RunOutcome RunMarkForm(TMainForm& form, int countLimit) {
  auto* dialog = new Tmark_Form1(&form);
  dialog->PieceCounter = form.PieceCount;
  dialog->CountLimit = countLimit;
  dialog->PassCount = MarkRepeatCount;
  dialog->PauseMode = MarkPauseMode;
  dialog->PauseDelay = form.spnedtDelayTime->Value();
  struct Free {
    TMainForm& form;
    Tmark_Form1* dialog;
    bool takeBack = true;
    ~Free() {
      if (takeBack) form.PieceCount = dialog->PieceCounter;
      delete dialog;
    }
  } free{form, dialog};
  free.takeBack = dialog->ShowModal() != mrOk;
  return dialog->Outcome;
}

}  // namespace

void GaugeProgress::StartProgress(std::int32_t total) {
  if (!gauge_) return;
  gauge_->SetProgress(gauge_->MinValue());
  gauge_->SetMaxValue(std::max(total, gauge_->MinValue()));
  gauge_->SetProgress(0);
}

void GaugeProgress::AdvanceProgress(std::int32_t done) {
  if (gauge_) gauge_->SetProgress(done);
}

void mnuMarkTestClick(TMainForm& form, TObject* Sender) { MarkCommand(form, Sender); }

RunOutcome MarkCommand(TMainForm& form, TObject* Sender) {
  if (Busy()) return RunOutcome::NotRun;
  const LoopFieldsLocked locked(form);
  ShowDirectRunButtons(form);
  if (MarksDirectly()) {
    const RunOutcome outcome = MarkDirectly(form, Sender);
    RestoreTimers(form);
    return outcome;
  }
  StopTimers(form);
  BusyScope busy(form);
  CLayerMark* engine = markrun::Engine();
  if (!engine || engine->BuildSegments(ActiveDocument) == 0) return RunOutcome::NotRun;
  return RunMarkForm(form, form.spnedtLoopNum->Value());
}

void Button2Click(TMainForm& form, TObject* Sender) { MarkDirectly(form, Sender); }

RunOutcome MarkDirectly(TMainForm& form, TObject* Sender) {
  if (!Sender || Busy()) return RunOutcome::NotRun;
  // The supply's start is the operator's first step, before any run: a command of its own.
  CLaserSource& source = ActiveLaserSource();
  if (source.SupplyStartedByOperator() && form.Button("spbtnStartLight") &&
      !IsDown(form, "spbtnStartLight")) {
    TSpeedButton* start = form.Button("spbtnStartLight");
    start->SetDown(true);
    spbtnStartLightClick(form, start);
    return RunOutcome::NotRun;
  }
  // Told, but not a refusal of the drawing: a loop asks again after its interval.
  if (RefuseRunWithoutHardware()) return RunOutcome::NotRun;
  // A run that marked is timed to the end its totals were taken at.
  std::optional<std::int64_t> end;
  MarkingRun run(RunStart::Window, RunMotion::MarkType);
  if (run.Refused()) return RunOutcome::Refused;
  if (!run) return RunOutcome::NotRun;
  const LoopFieldsLocked locked(form);
  RunStamp = markrun::Now();
  StopTimers(form);
  SetGateOutput(0);
  run.PointerOffForRun();
  TSpeedButton* stop = form.Button("spbnStop");
  TCGauge* gauge = ProgressGauge(form);
  run.OnClose([&form, stop, gauge, &end] {
    MarkingBusy = 0;
    if (gauge) gauge->SetVisible(false);
    if (stop) stop->SetEnabled(false), stop->SetMouseCapture(false);
    RestoreTimers(form);
    RunStamp = end ? *end : markrun::Now();
  });
  MarkingBusy = 1;
  run.EnableMarkOutput();
  // The stop works from here on: a stop during either wake-up (the work mode's, the
  // source's) starts nothing, and the command hands back Stopped.
  if (stop) stop->SetEnabled(true), stop->SetMouseCapture(true);
  // Pressed by the run itself, which the window's commands refuse to do during a run.
  if (TSpeedButton* work = form.Button("spbtnWorkMode");
      work && source.SleepsByWorkMode() && !work->Down()) {
    work->SetDown(true);
    spbtnWorkModeClick(form, work);
  }
  if (MarkingRun::StopAsked() || !source.WakeForRun()) return RunOutcome::Stopped;
  LastMarkTime = 0;
  GaugeProgress progress(ProgressType == 5 ? nullptr : gauge);
  const ObservedRun observed(markrun::Engine(), &progress);
  if (gauge) gauge->SetVisible(ProgressType != 5);
  // A refused run counts nothing and advances nothing; the closing steps still run.
  const RunOutcome outcome = markrun::MarkPass(markrun::RouteFor(MarkType, false));
  if (outcome == RunOutcome::Refused) return outcome;
  if (ActiveDocument) ActiveDocument->RefreshVariableObjects();
  ++LaserOnTotTimes;
  form.Panel(StatusPanelMarkCount)->SetText(IntToStr(LaserOnTotTimes));
  const std::int64_t now = markrun::Now();
  const double elapsed = markrun::SecondsSince(RunStamp, now);
  form.Panel(StatusPanelMarkTime)->SetText(markrun::SecondsText(elapsed));
  LaserOnTotSeconds += elapsed;
  form.Panel(StatusPanelTotalTime)->SetText(markrun::TotalTimeText(LaserOnTotSeconds));
  StoreInt("LaserOnTotTimes", LaserOnTotTimes);
  if (SystemParameters) SystemParameters->SetFloat("LaserOnTotSeconds", LaserOnTotSeconds);
  end = now;
  return outcome;
}

void Button1Click(TMainForm& form, TObject*) {
  if (Busy()) return;
  form.LoopCount = form.spnedtLoopNum->Value();
  const LoopFieldsLocked locked(form);
  BusyScope busy(form);
  if (CLayerMark* engine = markrun::Engine()) engine->BuildSegments(ActiveDocument);
  RunMarkForm(form, form.LoopCount);
}

void spbtnRedPreviewClick(TMainForm& form, TObject* Sender) {
  if (!Sender) return;
  struct Suppressed {
    Suppressed() { MarkingFlags |= kMarkingLaserSuppressed; }
    ~Suppressed() { MarkingFlags &= static_cast<BYTE>(~kMarkingLaserSuppressed); }
  } suppressed;
  mnuMarkTestClick(form, Sender);
}

void spbnStopClick(TMainForm&, TObject*) { MarkingRun::AskStop(); }

void spbnStopMouseDown(TMainForm&, TObject* Sender) {
  if (Sender) MarkingRun::AskStop();
}

void spbnAutoMarkClick(TMainForm& form, TObject* Sender) {
  if (!Sender) return;
  if (Busy()) {
    // Its own loop reads the toggle; a click during any other run is refused.
    if (!loopRunning) vcl::UndoClick(Sender);
    return;
  }
  TSpeedButton* loop = form.Button("spbnAutoMark");
  if (!loop) return;
  if (form.spnedtLoopNum->Value() < 1) loop->SetDown(false);
  if (!ActiveDocument || !ActiveDocument->Head) return;
  const std::int32_t interval = form.spnedtDelayTime->Value();
  const LoopFieldsLocked locked(form);
  struct Release {
    TSpeedButton* loop;
    ~Release() {
      loopRunning = false;
      loop->SetDown(false);
    }
  } release{loop};
  loopRunning = true;
  // Flat work runs in the run dialog, which marks its own pieces: closing it ends the loop.
  if (!MarksDirectly()) {
    if (loop->Down()) MarkCommand(form, Sender);
    return;
  }
  // The loop is one run: its passes are its own starts, and between them the window stays
  // responsive while its other commands stay refused; stop and the toggle end the loop.
  MarkingRun run(RunStart::Window);
  while (run && !MarkingRun::StopAsked() && loop->Down()) {
    // The next pass would only be refused again.
    if (run.Pass([&] { return MarkCommand(form, Sender); }) == RunOutcome::Refused) break;
    MarkingRun::SleepMs(interval, [loop] { return loop->Down(); });
    if (form.spnedtLoopNum->Value() >= 1) {
      form.spnedtLoopNum->SetValue(form.spnedtLoopNum->Value() - 1);
      if (form.spnedtLoopNum->Value() == 0) break;
    }
  }
}

void mnuTimesResetClick(TMainForm& form, TObject*) {
  StoreInt("LaserOnTotTimes", 0);
  LaserOnTotTimes = 0;
  form.Panel(StatusPanelMarkCount)->SetText("0");
  form.PieceCount = 0;
}

void mnuMarkSelectedClick(TMainForm& form, TObject* Sender) {
  if (!Sender) return;
  TMenuItem* item = form.MenuItem("mnuMarkSelected");
  item->SetChecked(!item->Checked());
  OnlyMarkSelectedFlag = item->Checked() ? 1 : 0;
  StoreInt("OnlyMarkSelectedFlag", OnlyMarkSelectedFlag);
}

void mnuPedalEnabledClick(TMainForm& form, TObject* Sender) {
  if (!Sender) return;
  TMenuItem* item = form.MenuItem("mnuPedalEnabled");
  item->SetChecked(!item->Checked());
  form.timSystem->SetEnabled(item->Checked());
  if (item->Checked()) {
    PedalEnabled = 5;
    PedalLatch = 1;
  } else {
    PedalEnabled = 0;
  }
  StoreInt("PedalEnabled", PedalEnabled);
}

void menuShowLoopMarkClick(TMainForm& form, TObject* Sender) {
  if (!Sender) return;
  TMenuItem* item = form.MenuItem("menuShowLoopMark");
  item->SetChecked(!item->Checked());
  if (auto* box = Find<TGroupBox>(form, "gbLoopMark")) box->SetVisible(item->Checked());
  if (TSpeedButton* b = form.Button("spbnAutoMark")) b->SetVisible(item->Checked());
}

void ShowDirectRunButtons(TMainForm& form) {
  for (const char* name : {"spbnAutoMark", "spbnStop"})
    if (TSpeedButton* b = form.Button(name)) b->SetVisible(MarksDirectly());
}

void AttachMarkCommands(TMainForm& form) {
  AttachSerialControl(form);
  form.BindClicks({{"mnuMarkTest", &mnuMarkTestClick},
                   {"spbnMarkTest", &mnuMarkTestClick},
                   {"spMarkTwo", &mnuMarkTestClick},
                   {"spbtnRedPreview", &spbtnRedPreviewClick},
                   {"spbnStop", &spbnStopClick},
                   {"spStopTwo", &spbnStopClick},
                   {"spbtnStopHT", &spbnStopClick},
                   {"mnuStopMark", &spbnStopClick},
                   {"spbnAutoMark", &spbnAutoMarkClick},
                   {"mnuTimesReset", &mnuTimesResetClick},
                   {"mnuMarkSelected", &mnuMarkSelectedClick},
                   {"mnuPedalEnabled", &mnuPedalEnabledClick},
                   {"menuShowLoopMark", &menuShowLoopMarkClick},
                   {"Button1", &Button1Click},
                   {"Button2", &Button2Click},
                   {"mnuPreview", &mnuPreviewClick},
                   {"menuMarkBmp", &menuMarkBmpClick}});
  for (const char* name : {"spbnStop", "spStopTwo", "spbtnStopHT"})
    if (TSpeedButton* b = form.Button(name))
      b->OnMouseDown = [&form](TObject* s, TMouseButton, TShiftState, int, int) {
        spbnStopMouseDown(form, s);
      };
  AttachHardwareTab(form);
}
