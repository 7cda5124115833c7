// The range preview (the pointer laser traces the range box until stopped), the system
// timer that repaints the status bar and polls the foot pedal, and the sleep timer that
// sends an idle source to its idle state.
#include "markcontrol/range_preview.h"

#include "document/globals.h"
#include "document/lay_data.h"
#include "mainwindow/main_form.h"
#include "markcontrol/hardware_tab.h"
#include "markcontrol/mark_commands.h"
#include "markcontrol/mark_run.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/marking_run.h"
#include "marking/system_parameters.h"
#include "marking/window_messages.h"
#include "platform/win/winclock.h"
#include "platform/win/winmessage.h"

namespace {

TSpeedButton* RangeButton(TMainForm& form) { return form.Button("spbnPrevRange"); }

// Ends the capture the preview took, wherever it went.
void ReleaseCapture(TMainForm& form) {
  if (TSpeedButton* stop = form.Button("spbnStop")) stop->SetMouseCapture(false);
  form.SetMouseCapture(false);
}

}  // namespace

void spbnPrevRangeClick(TMainForm& form, TObject* Sender) {
  if (Sender) mnuPrevRangeClick(form, Sender);
}

void mnuPrevRangeClick(TMainForm& form, TObject*) {
  TMenuItem* item = form.MenuItem("mnuPrevPosition");
  TSpeedButton* range = RangeButton(form);
  TSpeedButton* stop = form.Button("spbnStop");
  if (item->Checked()) {
    item->SetChecked(false);
    if (range) range->SetDown(false);
    if (stop) stop->SetEnabled(false);
    MarkingRun::AskStop();
    ReleaseCapture(form);
    return;
  }
  // Another run holds the machine: the toggle ends only its own trace.
  const MarkingRun run(RunStart::Window);
  if (!run) {
    if (range) range->SetDown(false);
    return;
  }
  item->SetChecked(true);
  if (range) range->SetDown(true);
  if (stop) stop->SetEnabled(true);
  // A hidden stop button cannot be clicked: then the form takes the capture, and a click
  // anywhere stops the trace.
  if (stop && stop->Visible()) {
    stop->SetMouseCapture(true);
  } else {
    form.SetMouseCapture(true);
  }
  TraceMarkRange(form);
}

void TraceMarkRange(TMainForm& form) {
  const TMouseEvent formMouseDown = form.OnMouseDown;
  form.OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) { MarkingRun::AskStop(); };
  struct Restore {
    TMainForm& form;
    TMouseEvent handler;
    ~Restore() { form.OnMouseDown = handler; }
  } restore{form, formMouseDown};
  DBOX box;
  CLayerMark* engine = markrun::Engine();
  if (engine && markrun::RangeBox(box)) engine->RedBoxPreview(box.x0, box.y0, box.x1, box.y1, 0);
  if (TSpeedButton* stop = form.Button("spbnStop")) stop->SetEnabled(false);
  ReleaseCapture(form);
  TSpeedButton* range = RangeButton(form);
  if (range && range->Down()) {
    form.MenuItem("mnuPrevPosition")->SetChecked(false);
    range->SetDown(false);
  }
}

void FormActivate(TMainForm& form, TObject* Sender) {
  if (Sender) form.timSystem->SetEnabled(form.MenuItem("mnuPedalEnabled")->Checked());
}

// One press marks once: the pedal has to be seen released before the next press counts; a
// press that ends a range preview and is held starts a mark at the next poll.
void timSystemTimer(TMainForm& form, TObject* Sender) {
  form.stabarMain->Repaint();
  if (!Sender || !form.MenuItem("mnuPedalEnabled")->Checked() || PedalEnabled != 5) return;
  const bool first = ReadPedalInput();
  Sleep(10);
  const bool second = ReadPedalInput();
  TSpeedButton* range = RangeButton(form);
  switch (markrun::PedalPoll(first, second, PedalLatch, range && range->Down())) {
    case markrun::PedalAction::Mark:
      // A quiet wait takes no request: the press is handed to the window as one, and marks
      // once the wait has ended, as a key pressed in it acts then.
      if (MarkingRun::QuietWaitInProgress())
        PostMessage(form.Handle(), WM_HARDWARE_NOTIFY, kNotifyMarkRequest, 0);
      else
        mnuMarkTestClick(form, form.timSystem);
      break;
    case markrun::PedalAction::EndPreview:
      MarkingRun::AskStop();
      break;
    case markrun::PedalAction::None:
      break;
  }
}

void timSleepTimer(TMainForm& form, TObject*) {
  // A quiet wait runs the toolkit's timers: the source and the switches are that wait's
  // until it ends, and a wake restarts the idle time only then.
  if (MarkingRun::QuietWaitInProgress()) return;
  const double idleMs = markrun::SecondsSince(RunStamp, markrun::Now()) * 1000.0;
  const bool idle = SleepDnDelay > 0 && idleMs > SleepDnDelay;
  if (!idle) return;
  CLaserSource& source = ActiveLaserSource();
  if (source.SleepsByWorkMode()) {
    TSpeedButton* work = form.Button("spbtnWorkMode");
    if (work && work->Down()) {
      work->SetDown(false);
      spbtnWorkModeClick(form, work);
    }
  }
  source.Idle();
}
