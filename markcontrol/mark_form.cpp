#include "markcontrol/mark_form.h"

#include "document/geometry.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "mainwindow/main_form.h"
#include "markcontrol/mark_run.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/marking_run.h"
#include "marking/system_parameters.h"
#include "platform/win/winclock.h"
#include "platform/vcl/vcl_form_building.h"

Tmark_Form1* mark_Form1 = nullptr;

namespace {

const char* const kStatusTexts[] = {"正在打标...",           "打标结束，准备下次打标...",
                                    "等待外控信号触发打标...", "图形范围扫描...",
                                    "结束打标，准备下次打标...", "没有外控信号触发，等待打标...",
                                    "等待准备打标..."};

// A read-only field of the status or the counts; the counts in a 32-pixel font.
TEdit* MakeRunField(Tmark_Form1* form, TWinControl* parent, const char* name, TRect bounds,
                 TColor colour) {
  TEdit* edit = forms::Make<TEdit>(form, parent, name, bounds.Left, bounds.Top, bounds.Width(),
                                   bounds.Height());
  edit->SetReadOnly(true);
  edit->SetColor(colour);
  if (colour == clGreen) edit->Font->Size = 24;
  return edit;
}

TBitBtn* MakeRunButton(Tmark_Form1* form, const char* name, const char* caption, int left) {
  return forms::MakeCaptioned<TBitBtn>(form, form, name, caption, left, 178, 100, 34);
}

}  // namespace

Tmark_Form1::Tmark_Form1(TComponent* AOwner) : TForm(AOwner) {
  SetName("mark_Form1");
  SetCaption("标刻");
  SetBorderStyle(bsDialog);
  SetBounds(0, 0, 348, 278);
  forms::CentreOnScreen(*this);
  SetColor(clActiveBorder);
  forms::MakeLabel(this, this, "Label1", "状态", 12, 14, 40);
  work_staut = MakeRunField(this, this, "work_staut", Rect(56, 10, 338, 34), clLime);
  auto* counts = forms::MakeCaptioned<TGroupBox>(this, this, "GroupBox1", "打标计数", 8, 42, 332, 128);
  forms::MakeLabel(this, counts, "Label2", "工件计数", 10, 34, 64);
  mark_count = MakeRunField(this, counts, "mark_count", Rect(80, 18, 322, 66), clGreen);
  forms::MakeLabel(this, counts, "Label3", "单个记时", 10, 90, 64);
  time_count = MakeRunField(this, counts, "time_count", Rect(80, 74, 322, 122), clGreen);
  Button1 = MakeRunButton(this, "Button1", "标刻范围", 10);
  // The layer draws no picture on a bitmap button yet: the stop button says what it does.
  BStop = MakeRunButton(this, "BStop", "停止", 124);
  bStart = MakeRunButton(this, "bStart", "标刻", 238);
  out_control = forms::Make<TSpeedButton>(this, this, "out_control", 10, 222, 328, 40);
  Timer_out = new TTimer(this);
  Timer_out->SetName("Timer_out");
  Timer_out->SetInterval(50);
  Timersleep_v = new TTimer(this);
  Timersleep_v->SetName("Timersleep_v");
  Timersleep_v->SetInterval(500);
  Timersleep_v->SetEnabled(false);

  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  BStop->OnClick = [this](TObject* s) { BStopClick(s); };
  bStart->OnClick = [this](TObject* s) { bStartClick(s); };
  out_control->OnClick = [this](TObject* s) { out_controlClick(s); };
  Timer_out->OnTimer = [this](TObject* s) { Timer_outTimer(s); };
  Timersleep_v->OnTimer = [this](TObject* s) { Timersleep_vTimer(s); };
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnKeyDown = [this](TObject* s, WORD& key, TShiftState) { FormKeyDown(s, key); };
  // Esc and F5 work whichever control has the focus.
  SetKeyPreview(true);

  ShowStatus(6);
  BStop->SetEnabled(false);
  bStart->SetEnabled(true);
  Timer_out->SetEnabled(false);
  out_control->SetCaption("不外控");
  mark_count->SetText("0");
  DoCreate();
}

Tmark_Form1::~Tmark_Form1() {
  if (mark_Form1 == this) mark_Form1 = nullptr;
}

void Tmark_Form1::FormCreate(TObject*) { Timersleep_v->SetEnabled(false); }

void Tmark_Form1::FormClose(TObject*, TCloseAction&) {
  if (Timer_out->Enabled()) Timer_out->SetEnabled(false);
  Timersleep_v->SetEnabled(false);
}

void Tmark_Form1::ShowStatus(int index) {
  work_staut->SetText(index >= 0 && index < 7 ? kStatusTexts[index] : "状态不确定");
}

void Tmark_Form1::ShowCount() { mark_count->SetText(IntToStr(PieceCounter)); }

bool Tmark_Form1::PrepareOutputs(MarkingRun& run) {
  Timersleep_v->SetEnabled(false);
  SetGateOutput(0);
  if (!run.WakeSource()) return false;
  run.EnableMarkOutput();
  return true;
}

void Tmark_Form1::EnterRunning(int status) {
  bStart->SetEnabled(false);
  Button1->SetEnabled(false);
  out_control->SetEnabled(false);
  BStop->SetEnabled(true);
  if (CLayerMark* engine = markrun::Engine()) engine->Observer = nullptr;
  ShowStatus(status);
  BStop->SetMouseCapture(true);
}

// Only the stop button gives the capture back: its click, its own release of the mouse, or
// its being disabled here at the end of a run.
void Tmark_Form1::ReturnToIdle() {
  bStart->SetEnabled(true);
  Button1->SetEnabled(true);
  out_control->SetEnabled(true);
  BStop->SetEnabled(false);
}

void Tmark_Form1::bStartClick(TObject* Sender) {
  if (!Sender) return;
  MarkingRun run(RunStart::Window, RunMotion::MarkType);
  if (!run || RefuseRunWithoutHardware()) return;
  // Running from the click on: the wake-up wait handles messages, and the stop works in it.
  EnterRunning(0);
  run.OnClose([this] {
    ReturnToIdle();
    ShowStatus(6);
    Timersleep_v->SetEnabled(true);
  });
  Timer_out->SetEnabled(false);
  out_control->SetCaption("不外控");
  ExternalArmed = 0;
  if (!PrepareOutputs(run)) return;
  const markrun::Route route = markrun::RouteFor(MarkType, true);
  run.OnClose([] { RunStamp = markrun::Now(); });
  for (int j = PieceCounter; j < CountLimit; ++j) {
    const std::int64_t start = markrun::Now();
    RunStamp = start;
    for (int pass = 0; pass < PassCount; ++pass) {
      Outcome = markrun::MarkPass(route);
      if (Outcome == RunOutcome::Refused) return;  // nothing marked, nothing counted
      if (Outcome == RunOutcome::Stopped) break;
    }
    time_count->SetText(markrun::SecondsText(markrun::SecondsSince(start, markrun::Now())));
    if (ActiveDocument) ActiveDocument->RefreshVariableObjects();
    ++PieceCounter;
    ShowCount();
    if (MarkingRun::StopAsked()) break;
    if (PauseMode == 0) ShowMessage("下一个");
    else if (PauseMode == 1) MarkingRun::SleepMs(PauseDelay > 0 ? PauseDelay : 0);
    else if (PauseMode == 4) break;
    // A stop during the pause ends the run before the next piece: it marks nothing, so it is
    // not counted.
    if (MarkingRun::StopAsked()) break;
  }
}

int Tmark_Form1::RunOnePiece() {
  // The piece is counted when its run closes, unless it was refused.
  bool counted = false;
  // Once the source is ready a piece's end shows what its passes left (status 4).
  bool prepared = false;
  MarkingRun run(RunStart::Window, RunMotion::MarkType);
  if (run.Refused()) {
    Disarm();  // a held trigger would ask again at every poll
    ReturnToIdle();
    return 0;
  }
  if (!run) return 0;  // asked from inside a run: that run's end puts the dialog back
  if (RefuseRunWithoutHardware()) {
    ReturnToIdle();  // the trigger disabled its button: a refused piece gives it back
    return 0;
  }
  EnterRunning(0);
  run.OnClose([this, &prepared] {
    ReturnToIdle();
    if (!prepared) ShowStatus(6);
    Timersleep_v->SetEnabled(true);
  });
  if (!PrepareOutputs(run)) return 0;  // stopped while the source woke: no piece
  const std::int64_t start = markrun::Now();
  const markrun::Route route = markrun::RouteFor(MarkType, true);
  const bool flat = route == markrun::Route::Segments;
  prepared = counted = true;
  run.OnClose([this, &counted] {
    if (counted) ++PieceCounter, ShowCount();
    RunStamp = markrun::Now();
  });
  for (int pass = 0; pass < PassCount; ++pass) {
    if (flat) run.RaisePriority();
    Outcome = markrun::MarkPass(route);
    if (Outcome == RunOutcome::Refused) {
      // Refused: no piece, and the trigger disarmed, or a held one would ask again and again.
      counted = false;
      Disarm();
      return 0;
    }
    if (flat) {
      run.LowerPriority();
      ShowStatus(4);
    }
    time_count->SetText(markrun::SecondsText(markrun::SecondsSince(start, markrun::Now())));
    if (Outcome == RunOutcome::Stopped) break;
  }
  if (ActiveDocument) ActiveDocument->RefreshVariableObjects();
  return 1;
}

void Tmark_Form1::out_controlClick(TObject*) {
  if (ExternalArmed == 1) {
    ExternalArmed = 0;
    out_control->SetCaption("不外控");
    ShowStatus(5);
    Timer_out->SetEnabled(false);
    return;
  }
  ExternalArmed = 1;
  out_control->SetCaption("外控(脚踏)");
  ShowStatus(2);
  Timer_out->SetEnabled(true);
}

void Tmark_Form1::Disarm() {
  Timer_out->SetEnabled(false);
  ExternalArmed = 0;
  out_control->SetCaption("不外控");
  ShowStatus(6);
}

void Tmark_Form1::Timer_outTimer(TObject* Sender) {
  if (!Sender) return;
  const bool first = ReadPedalInput();
  Sleep(10);
  const bool second = ReadPedalInput();
  // Level-triggered: a held input marks piece after piece, a noisy reading nothing.
  if (first != second || !first) return;
  if (!out_control->Enabled() || ExternalArmed != 1) return;
  out_control->SetEnabled(false);
  if (PieceCounter < CountLimit) {
    Timer_out->SetEnabled(false);
    if (RunOnePiece() == 1) Timer_out->SetEnabled(true);
  }
}

// The form sees its keys before the focused control (it previews them), and a key it acts
// on goes no further.
void Tmark_Form1::FormKeyDown(TObject*, WORD& Key) {
  if (Key == VK_F5) {
    Key = 0;
    if (!BStop->Enabled() && PieceCounter < CountLimit) RunOnePiece();
  } else if (Key == VK_ESCAPE) {
    Key = 0;
    BStopClick(BStop);
  }
}

void Tmark_Form1::BStopClick(TObject* Sender) {
  if (!Sender) return;
  MarkingRun::AskStop();
  Button1->SetEnabled(true);
  bStart->SetEnabled(true);
  BStop->SetEnabled(false);
  Timer_out->SetEnabled(false);
  ExternalArmed = 0;
  out_control->SetEnabled(true);
  out_control->SetCaption("不外控");
  BStop->SetMouseCapture(false);
  ShowStatus(6);
}

bool Tmark_Form1::TraceBox(DBOX& box) const { return markrun::RangeBox(box); }

void Tmark_Form1::Button1Click(TObject* Sender) {
  if (!Sender) return;
  const MarkingRun run(RunStart::Window);
  if (!run) return;
  ShowStatus(3);
  bStart->SetEnabled(false);
  Button1->SetEnabled(false);
  out_control->SetEnabled(false);
  BStop->SetEnabled(true);
  BStop->SetMouseCapture(true);
  DBOX box;
  CLayerMark* engine = markrun::Engine();
  if (engine && TraceBox(box)) {
    engine->RedBoxPreview(box.x0, box.y0, box.x1, box.y1, 0);
    // Ended otherwise than by the stop button: a refusal, the window's stop request.
    if (BStop->Enabled()) ReturnToIdle();
    return;
  }
  ReturnToIdle();
  BStop->SetMouseCapture(false);
}

void Tmark_Form1::Timersleep_vTimer(TObject*) {
  const double idleMs = markrun::SecondsSince(RunStamp, markrun::Now()) * 1000.0;
  if (SleepDnDelay > 0 && idleMs > SleepDnDelay) SetGateOutput(1);
}
