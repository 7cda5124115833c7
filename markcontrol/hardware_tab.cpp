#include "markcontrol/hardware_tab.h"

#include "document/globals.h"
#include "document/lay_data.h"
#include "document/object_data.h"
#include "mainwindow/main_form.h"
#include "marking/delay_timer.h"
#include "marking/hardware_registry.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/marking_run.h"
#include "marking/moni_port.h"
#include "marking/system_parameters.h"
#include "markcontrol/mark_run.h"
#include "markcontrol/range_preview.h"
#include "platform/win/winclock.h"

namespace {

// The on and off operations of the plain switches.
struct PlainSwitch {
  const char* name;
  void (*on)();
  void (*off)();
};

void EnableOn() { SetEnableOutput(1); }
void EnableOff() { SetEnableOutput(0); }

const PlainSwitch kAlign{"sbAlign", PointerLaserOn, PointerLaserOff};
const PlainSwitch kShutter{"spbnShutterOn", OpenShutter, CloseShutter};
const PlainSwitch kEnable{"sbtEnable", EnableOn, EnableOff};
const PlainSwitch kStatus{"spbtnStatus", StatusOutputOn, StatusOutputOff};

void Toggle(TMainForm& form, const PlainSwitch& s) {
  TSpeedButton* button = form.Button(s.name);
  if (!button) return;
  (button->Down() ? s.on : s.off)();
  ShowSwitchGlyph(form, button, button->Down());
}

// The wait after a sleep or work command: SleepUpDelay in the kind's reading, at least 100 ms
// below 50 ms.
bool WaitAfterModeChange() {
  const std::int64_t us = ActiveLaserSource().WakeUpMicros();
  return MarkingRun::Sleep(us < 50000 ? 100000 : us);
}

bool WaitCurrent() {
  return MarkingRun::SleepMs(CurrWaitTime > 0 ? static_cast<std::int32_t>(CurrWaitTime) : 0);
}

// The current's wait, then the mode's; a stop in the first ends both, so a run waking the
// source sees it.
void WaitModeChange() {
  if (WaitCurrent()) WaitAfterModeChange();
}

// The supply switch back up, though its group keeps one down: a click's change is put back
// (the stop switch down again if it was), a press by the program released.
void ReleaseStart(TMainForm& form, TSpeedButton* start) {
  vcl::UndoClick(start);
  if (start->Down()) {
    const bool allUp = start->AllowAllUp();
    start->SetAllowAllUp(true);
    start->SetDown(false);
    start->SetAllowAllUp(allUp);
  }
  ShowSwitchGlyph(form, start, false);
}

}  // namespace

void ShowSwitchGlyph(TMainForm& form, TSpeedButton* button, bool on) {
  if (!button) return;
  // GetBitmap sizes the glyph and paints it afresh, so nothing of the old picture stays.
  form.ImglstPaintDown->GetBitmap(on ? 9 : 10, button->Glyph);
  button->Invalidate();
}

void sbAlignClick(TMainForm& form, TObject*) { Toggle(form, kAlign); }

void spbnShutterOnClick(TMainForm& form, TObject* Sender) {
  if (Sender) Toggle(form, kShutter);
}

void sbtEnableClick(TMainForm& form, TObject* Sender) {
  if (Sender) Toggle(form, kEnable);
}

void spbtnStatusClick(TMainForm& form, TObject* Sender) {
  if (Sender) Toggle(form, kStatus);
}

void spbtnOneKeyClick(TMainForm& form, TObject*) {
  TSpeedButton* button = form.Button("spbtnOneKey");
  if (button) ShowSwitchGlyph(form, button, button->Down());
}

void spbtnStartLightClick(TMainForm& form, TObject*) {
  TSpeedButton* start = form.Button("spbtnStartLight");
  if (!start) return;
  if (!start->Down()) {
    ShowSwitchGlyph(form, start, false);
    return;
  }
  // The supply starts from the sleep state.
  TSpeedButton* work = form.Button("spbtnWorkMode");
  if (work && work->Down()) {
    work->SetDown(false);
    spbtnWorkModeClick(form, work);
  }
  // Once the program's end is asked (a termination in the sleep's wait) nothing starts: a
  // close called off must not find the switch down over a supply never started.
  if (RunState::EndAsked()) {
    ReleaseStart(form, start);
    return;
  }
  PowerSupplyStartStop(1);
  ShowSwitchGlyph(form, start, true);
  ShowSwitchGlyph(form, form.Button("spbtnStopLight"), false);
}

void spbtnStopLightClick(TMainForm& form, TObject*) {
  TSpeedButton* stop = form.Button("spbtnStopLight");
  if (!stop) return;
  if (!stop->Down()) {
    ShowSwitchGlyph(form, stop, false);
    return;
  }
  PowerSupplyStartStop(0);
  ShowSwitchGlyph(form, stop, true);
  ShowSwitchGlyph(form, form.Button("spbtnStartLight"), false);
}

void spbtnWorkModeClick(TMainForm& form, TObject*) {
  TSpeedButton* work = form.Button("spbtnWorkMode");
  const CLaserSource& source = ActiveLaserSource();
  if (!work || !source.HasWorkMode()) return;
  // The mode change marks nothing and switches no laser: outside a run its waits hold the
  // window's input until they end; inside one (a run waking the source) they are the run's.
  const bool toWork = work->Down();
  const RunState::QuietWait waiting(toWork ? "正在等待激光器进入工作状态..."
                                           : "正在等待激光器进入休眠状态...");
  // The button shows the mode asked for while the source takes it.
  ShowSwitchGlyph(form, work, toWork);
  if (toWork) {
    if (source.WorkModeByPen()) {
      if (CLayerMark* engine = markrun::Engine()) engine->SelectPen(0);
      WaitAfterModeChange();
    } else {
      SetLaserPowerMode(0, -1);
      WaitModeChange();
    }
    RunStamp = win::PerfCounter();
  } else {
    SetLaserPowerMode(1, -1);
    WaitModeChange();
  }
}

namespace {

// A quiet wait shows the wait cursor on every window and in the status bar what it waits for;
// its end puts back the cursor and the hint.
void ShowQuietWait(TMainForm& form, const char* what) {
  static TCursor before = crDefault;
  TStatusPanel* panel = form.Panel(StatusPanelHint);
  if (what) {
    before = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    panel->SetText(what);
  } else {
    Screen->SetCursor(before);
    form.ShowHint(&form);
  }
  form.stabarMain->Repaint();
}

}  // namespace

// The switch shows the laser's output, however it was pressed and whatever switched the output
// since (a run opens with the laser off): the menu check, the button and its glyph.
void ShowLaserSwitch(TMainForm& form, bool on) {
  TMenuItem* item = form.MenuItem("menuLaserOn");
  TSpeedButton* button = form.Button("spbnLaserOn");
  // A press the output did not follow (a refused switch-on) still toggled the button.
  if (!item || (item->Checked() == on && (!button || button->Down() == on))) return;
  item->SetChecked(on);
  // The idle timer must not send the source to sleep under a laser switched on by hand.
  if (HardCtrlFlag & kHardSleepDelays) form.timSleep->SetEnabled(!on);
  if (button) button->SetDown(on);
  ShowSwitchGlyph(form, button, on);
}

void spbnLaserOnClick(TMainForm& form, TObject* Sender) {
  if (!Sender) return;
  if (LaserOutputOn())
    LaserOff();
  else
    LaserOn();
  ShowLaserSwitch(form, LaserOutputOn());
}

void menuStartMoniClick(TMainForm& form, TObject*) {
  if (form.PortMonitor) {
    form.PortMonitor->Stop();
    delete form.PortMonitor;
    form.PortMonitor = nullptr;
  }
  form.PortMonitor = new TMoniPort;
  const bool started = form.PortMonitor->Init(form.Handle()) && form.PortMonitor->Start();
  form.stPrompt->SetCaption(started ? "开始监控系统" : "不能监视系统");
}

void menuUserManClick(TMainForm&, TObject*) {}

void lbLayerParaDrawItem(TMainForm& form, int index, TRect rect) {
  if (index < 0 || index >= kPenCount) return;
  TCanvas* canvas = form.lbLayerPara->Canvas;
  canvas->Brush->Color = static_cast<TColor>(LayerColors[index]);
  canvas->FillRect(rect);
  canvas->TextOut(rect.Left + 2, rect.Top, form.lbLayerPara->Items->Strings(index));
}

// The pen of the pen list is set on the selection as it stands: no undo step, and the
// drawing's modified flag stays as it was.
void lbLayerParaDblClick(TMainForm& form, TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  const int row = form.lbLayerPara->ItemIndex();
  CLayData& document = *ActiveDocument;
  if (row < 0 || row >= kPenCount || document.SelectedCount <= 0) return;
  for (std::int32_t index : document.SelectedIndexes) {
    CObjectData* object = document.ObjectAt(index);
    if (!object) continue;
    object->PenIndex = row;
    object->PenColor = LayerColors[row];
  }
  form.pboxLayer->Repaint();
}

void AttachHardwareTab(TMainForm& form) {
  form.Button("spbnPrevRange")->SetAllowAllUp(true);
  form.MenuItem("mnuPrevPosition")->SetHint("定位");
  form.BindClicks({{"sbAlign", &sbAlignClick},
                   {"spbtnStartLight", &spbtnStartLightClick},
                   {"spbtnStopLight", &spbtnStopLightClick},
                   {"spbnShutterOn", &spbnShutterOnClick},
                   {"sbtEnable", &sbtEnableClick},
                   {"spbtnStatus", &spbtnStatusClick},
                   {"spbtnOneKey", &spbtnOneKeyClick},
                   {"spbnLaserOn", &spbnLaserOnClick},
                   {"menuLaserOn", &spbnLaserOnClick},
                   {"spbtnWorkMode", &spbtnWorkModeClick},
                   {"menuStartMoni", &menuStartMoniClick},
                   {"menuUserMan", &menuUserManClick},
                   {"lbLayerPara", &lbLayerParaDblClick},
                   {"spbnPrevRange", &spbnPrevRangeClick},
                   {"mnuPrevPosition", &spbnPrevRangeClick}});
  // The pen list acts on a double click, not on the click BindClicks gave it.
  form.lbLayerPara->OnDblClick = form.lbLayerPara->OnClick;
  form.lbLayerPara->OnClick = nullptr;
  form.lbLayerPara->OnDrawItem = [&form](TWinControl*, int index, TRect rect, TOwnerDrawState) {
    lbLayerParaDrawItem(form, index, rect);
  };
  form.timSystem->OnTimer = [&form](TObject* s) { timSystemTimer(form, s); };
  form.timSleep->OnTimer = [&form](TObject* s) { timSleepTimer(form, s); };
  form.OnActivate = [&form](TObject* s) { FormActivate(form, s); };
  form.ApplyToolIcons();
  // The window may be gone by a later run's end (a test's, a shutdown's).
  ShowLaserSwitchWith([window = &form](bool on) {
    if (MainForm == window) ShowLaserSwitch(*window, on);
  });
  ShowQuietWaitWith([window = &form](const char* what) {
    if (MainForm == window) ShowQuietWait(*window, what);
  });
}
