#include "markcontrol/mark_commands.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "document/globals.h"
#include "document/lay_data.h"
#include "document/parameter_array.h"
#include "mainwindow/main_form.h"
#include "markcontrol/hardware_tab.h"
#include "markcontrol/mark_form.h"
#include "markcontrol/mark_run.h"
#include "markcontrol/serial_control.h"
#include "marking/curved_axis.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/mark_type.h"
#include "marking/system_parameters.h"
#include "platform/win/winclock.h"

namespace {

template <typename T>
T* Find(TMainForm& form, const char* name) {
  return dynamic_cast<T*>(form.FindComponent(name));
}

// Puts a toggle button down and runs its click handler, as a click would. The hardware
// tab's buttons may not be there yet: then there is nothing to press.
void PressDown(TSpeedButton* button) {
  if (!button) return;
  button->SetDown(true);
  if (button->OnClick) button->OnClick(button);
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

void StoreInt(const char* key, int value) {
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

bool Busy() { return MarkingBusy != 0 || MarkingRunInProgress(); }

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

void TMainForm::mnuMarkTestClick(TObject* Sender) { MarkCommand(Sender); }

RunOutcome TMainForm::MarkCommand(TObject* Sender) {
  if (Busy()) return RunOutcome::NotRun;
  const LoopFieldsLocked locked(*this);
  ShowDirectRunButtons(*this);
  if (MarksDirectly()) {
    const RunOutcome outcome = MarkDirectly(Sender);
    RestoreTimers(*this);
    return outcome;
  }
  StopTimers(*this);
  BusyScope busy(*this);
  CLayerMark* engine = markrun::Engine();
  if (!engine || engine->BuildSegments(ActiveDocument) == 0) return RunOutcome::NotRun;
  return RunMarkForm(*this, spnedtLoopNum->Value());
}

void TMainForm::Button2Click(TObject* Sender) { MarkDirectly(Sender); }

RunOutcome TMainForm::MarkDirectly(TObject* Sender) {
  if (!Sender || Busy()) return RunOutcome::NotRun;
  if (curved::RefuseRunWithoutAxis()) return RunOutcome::Refused;
  CLaserSource& source = ActiveLaserSource();
  if (source.SupplyStartedByOperator() && Button("spbtnStartLight") &&
      !IsDown(*this, "spbtnStartLight")) {
    PressDown(Button("spbtnStartLight"));
    return RunOutcome::NotRun;
  }
  // Told, but not a refusal of the drawing: a loop asks again after its interval.
  if (RefuseRunWithoutHardware()) return RunOutcome::NotRun;
  const RunEntry entry;
  if (!entry) return RunOutcome::NotRun;
  const LoopFieldsLocked locked(*this);
  markrun::LaserSafety safety;
  RunStamp = markrun::Now();
  StopTimers(*this);
  SetGateOutput(0);
  if (source.PointerWhileIdle()) PointerLaserOff();
  TSpeedButton* stop = Button("spbnStop");
  TCGauge* gauge = ProgressGauge(*this);
  // The run's closing steps, however it ends.
  struct Closing {
    TMainForm& form;
    TSpeedButton* stop;
    TCGauge* gauge;
    // A run that marked is timed to the end its totals were taken at.
    std::optional<std::int64_t> end;
    ~Closing() {
      MarkingBusy = 0;
      if (gauge) gauge->SetVisible(false);
      if (stop) stop->SetEnabled(false), stop->SetMouseCapture(false);
      RestoreTimers(form);
      if (ActiveLaserSource().PointerWhileIdle()) PointerLaserOn();
      RunStamp = end ? *end : markrun::Now();
      SetMarkEnableOutput(0);
    }
  } closing{*this, stop, gauge, std::nullopt};
  MarkingBusy = 1;
  SetMarkEnableOutput(1);
  // The stop works from here on: a stop during either wake-up (the work mode's, the
  // source's) starts nothing, and the command hands back Stopped.
  if (stop) stop->SetEnabled(true), stop->SetMouseCapture(true);
  // Pressed by the run itself, which the window's commands refuse to do during a run.
  if (TSpeedButton* work = Button("spbtnWorkMode");
      work && source.SleepsByWorkMode() && !work->Down()) {
    work->SetDown(true);
    spbtnWorkModeClick(work);
  }
  if (StopRequested || !source.WakeForRun()) return RunOutcome::Stopped;
  LastMarkTime = 0;
  GaugeProgress progress(ProgressType == 5 ? nullptr : gauge);
  const ObservedRun observed(markrun::Engine(), &progress);
  if (gauge) gauge->SetVisible(ProgressType != 5);
  // A refused run counts nothing and advances nothing; the closing steps still run.
  const RunOutcome outcome = markrun::MarkPass(markrun::RouteFor(MarkType, false));
  if (outcome == RunOutcome::Refused) return outcome;
  if (ActiveDocument) ActiveDocument->RefreshVariableObjects();
  ++LaserOnTotTimes;
  Panel(StatusPanelMarkCount)->SetText(IntToStr(LaserOnTotTimes));
  const std::int64_t end = markrun::Now();
  const double elapsed = markrun::SecondsSince(RunStamp, end);
  Panel(StatusPanelMarkTime)->SetText(markrun::SecondsText(elapsed));
  LaserOnTotSeconds += elapsed;
  Panel(StatusPanelTotalTime)->SetText(markrun::TotalTimeText(LaserOnTotSeconds));
  StoreInt("LaserOnTotTimes", LaserOnTotTimes);
  if (SystemParameters) SystemParameters->SetFloat("LaserOnTotSeconds", LaserOnTotSeconds);
  closing.end = end;
  return outcome;
}

void TMainForm::Button1Click(TObject*) {
  if (Busy()) return;
  LoopCount = spnedtLoopNum->Value();
  const LoopFieldsLocked locked(*this);
  BusyScope busy(*this);
  if (CLayerMark* engine = markrun::Engine()) engine->BuildSegments(ActiveDocument);
  RunMarkForm(*this, LoopCount);
}

void TMainForm::spbtnRedPreviewClick(TObject* Sender) {
  if (!Sender) return;
  struct Suppressed {
    Suppressed() { MarkingFlags |= kMarkingLaserSuppressed; }
    ~Suppressed() { MarkingFlags &= static_cast<BYTE>(~kMarkingLaserSuppressed); }
  } suppressed;
  mnuMarkTestClick(Sender);
}

void TMainForm::spbnStopClick(TObject*) { StopRequested = 1; }

void TMainForm::spbnStopMouseDown(TObject* Sender) {
  if (Sender) StopRequested = 1;
}

void TMainForm::spbnAutoMarkClick(TObject* Sender) {
  if (!Sender) return;
  if (Busy()) {
    // Its own loop reads the toggle; a click during any other run is refused.
    if (!loopRunning) vcl::UndoClick(Sender);
    return;
  }
  TSpeedButton* loop = Button("spbnAutoMark");
  if (!loop) return;
  if (spnedtLoopNum->Value() < 1) loop->SetDown(false);
  if (!ActiveDocument || !ActiveDocument->Head) return;
  const std::int32_t interval = spnedtDelayTime->Value();
  StopRequested = 0;
  const LoopFieldsLocked locked(*this);
  struct Release {
    TSpeedButton* loop;
    ~Release() {
      loopRunning = false;
      loop->SetDown(false);
    }
  } release{loop};
  loopRunning = true;
  while (StopRequested == 0 && loop->Down()) {
    // Flat work runs in the run dialog, which marks its own pieces: closing it ends the loop.
    const bool direct = MarksDirectly();
    // The next pass would only be refused again.
    if (MarkCommand(Sender) == RunOutcome::Refused || !direct) break;
    // The window stays responsive while it waits: stop and the toggle end the loop. The
    // wait belongs to the run, so the window's other commands stay refused meanwhile.
    {
      MarkingRunGuard between;
      markrun::WaitWithMessages(interval, [loop] { return StopRequested == 0 && loop->Down(); });
    }
    if (spnedtLoopNum->Value() >= 1) {
      spnedtLoopNum->SetValue(spnedtLoopNum->Value() - 1);
      if (spnedtLoopNum->Value() == 0) break;
    }
  }
}

void TMainForm::mnuTimesResetClick(TObject*) {
  StoreInt("LaserOnTotTimes", 0);
  LaserOnTotTimes = 0;
  Panel(StatusPanelMarkCount)->SetText("0");
  PieceCount = 0;
}

void TMainForm::mnuMarkSelectedClick(TObject* Sender) {
  if (!Sender) return;
  TMenuItem* item = MenuItem("mnuMarkSelected");
  item->SetChecked(!item->Checked());
  OnlyMarkSelectedFlag = item->Checked() ? 1 : 0;
  StoreInt("OnlyMarkSelectedFlag", OnlyMarkSelectedFlag);
}

void TMainForm::mnuPedalEnabledClick(TObject* Sender) {
  if (!Sender) return;
  TMenuItem* item = MenuItem("mnuPedalEnabled");
  item->SetChecked(!item->Checked());
  timSystem->SetEnabled(item->Checked());
  if (item->Checked()) {
    PedalEnabled = 5;
    PedalLatch = 1;
    StopRequested = 0;
  } else {
    PedalEnabled = 0;
  }
  StoreInt("PedalEnabled", PedalEnabled);
}

void TMainForm::menuShowLoopMarkClick(TObject* Sender) {
  if (!Sender) return;
  TMenuItem* item = MenuItem("menuShowLoopMark");
  item->SetChecked(!item->Checked());
  if (auto* box = Find<TGroupBox>(*this, "gbLoopMark")) box->SetVisible(item->Checked());
  if (TSpeedButton* b = Button("spbnAutoMark")) b->SetVisible(item->Checked());
}

void ShowDirectRunButtons(TMainForm& form) {
  for (const char* name : {"spbnAutoMark", "spbnStop"})
    if (TSpeedButton* b = form.Button(name)) b->SetVisible(MarksDirectly());
}

void AttachMarkCommands(TMainForm& form) {
  AttachSerialControl(form);
  form.BindClicks({{"mnuMarkTest", &TMainForm::mnuMarkTestClick},
                   {"spbnMarkTest", &TMainForm::mnuMarkTestClick},
                   {"spMarkTwo", &TMainForm::mnuMarkTestClick},
                   {"spbtnRedPreview", &TMainForm::spbtnRedPreviewClick},
                   {"spbnStop", &TMainForm::spbnStopClick},
                   {"spStopTwo", &TMainForm::spbnStopClick},
                   {"spbtnStopHT", &TMainForm::spbnStopClick},
                   {"mnuStopMark", &TMainForm::spbnStopClick},
                   {"spbnAutoMark", &TMainForm::spbnAutoMarkClick},
                   {"mnuTimesReset", &TMainForm::mnuTimesResetClick},
                   {"mnuMarkSelected", &TMainForm::mnuMarkSelectedClick},
                   {"mnuPedalEnabled", &TMainForm::mnuPedalEnabledClick},
                   {"menuShowLoopMark", &TMainForm::menuShowLoopMarkClick},
                   {"Button1", &TMainForm::Button1Click},
                   {"Button2", &TMainForm::Button2Click},
                   {"mnuPreview", &TMainForm::mnuPreviewClick},
                   {"menuMarkBmp", &TMainForm::menuMarkBmpClick}});
  for (const char* name : {"spbnStop", "spStopTwo", "spbtnStopHT"})
    if (TSpeedButton* b = form.Button(name))
      b->OnMouseDown = [&form](TObject* s, TMouseButton, TShiftState, int, int) {
        form.spbnStopMouseDown(s);
      };
  AttachHardwareTab(form);
}
