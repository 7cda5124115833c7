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
#include "marking/moni_port.h"
#include "marking/system_parameters.h"
#include "markcontrol/mark_run.h"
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

// The wait after a sleep or work command: SleepUpDelay, at least 100 ms below 50.
bool WaitAfterModeChange() { return SleepUntilStopped(SleepUpDelay < 50 ? 100 : SleepUpDelay); }

bool WaitCurrent() {
  return SleepUntilStopped(CurrWaitTime > 0 ? static_cast<std::int32_t>(CurrWaitTime) : 0);
}

// The current's wait, then the mode's; a stop in the first ends both (the second would
// clear it), so a run waking the source sees it.
void WaitModeChange() {
  if (WaitCurrent()) WaitAfterModeChange();
}

}  // namespace

void ShowSwitchGlyph(TMainForm& form, TSpeedButton* button, bool on) {
  if (!button) return;
  // GetBitmap sizes the glyph and paints it afresh, so nothing of the old picture stays.
  form.ImglstPaintDown->GetBitmap(on ? 9 : 10, button->Glyph);
  button->Invalidate();
}

void TMainForm::sbAlignClick(TObject*) { Toggle(*this, kAlign); }

void TMainForm::spbnShutterOnClick(TObject* Sender) {
  if (Sender) Toggle(*this, kShutter);
}

void TMainForm::sbtEnableClick(TObject* Sender) {
  if (Sender) Toggle(*this, kEnable);
}

void TMainForm::spbtnStatusClick(TObject* Sender) {
  if (Sender) Toggle(*this, kStatus);
}

void TMainForm::spbtnOneKeyClick(TObject*) {
  TSpeedButton* button = Button("spbtnOneKey");
  if (button) ShowSwitchGlyph(*this, button, button->Down());
}

void TMainForm::spbtnStartLightClick(TObject*) {
  TSpeedButton* start = Button("spbtnStartLight");
  if (!start) return;
  if (!start->Down()) {
    ShowSwitchGlyph(*this, start, false);
    return;
  }
  // The supply starts from the sleep state.
  TSpeedButton* work = Button("spbtnWorkMode");
  if (work && work->Down()) {
    work->SetDown(false);
    spbtnWorkModeClick(work);
  }
  PowerSupplyStartStop(1);
  ShowSwitchGlyph(*this, start, true);
  ShowSwitchGlyph(*this, Button("spbtnStopLight"), false);
}

void TMainForm::spbtnStopLightClick(TObject*) {
  TSpeedButton* stop = Button("spbtnStopLight");
  if (!stop) return;
  if (!stop->Down()) {
    ShowSwitchGlyph(*this, stop, false);
    return;
  }
  PowerSupplyStartStop(0);
  ShowSwitchGlyph(*this, stop, true);
  ShowSwitchGlyph(*this, Button("spbtnStartLight"), false);
}

void TMainForm::spbtnWorkModeClick(TObject*) {
  TSpeedButton* work = Button("spbtnWorkMode");
  const CLaserSource& source = ActiveLaserSource();
  if (!work || !source.HasWorkMode()) return;
  if (work->Down()) {
    if (source.WorkModeByPen()) {
      if (CLayerMark* engine = markrun::Engine()) engine->SelectPen(0);
      WaitAfterModeChange();
    } else {
      SetLaserPowerMode(0, -1);
      WaitModeChange();
    }
    RunStamp = win::PerfCounter();
    ShowSwitchGlyph(*this, work, true);
  } else {
    SetLaserPowerMode(1, -1);
    WaitModeChange();
    ShowSwitchGlyph(*this, work, false);
  }
}

// The menu check is the state; the button follows it, however it was pressed.
void TMainForm::spbnLaserOnClick(TObject* Sender) {
  if (!Sender) return;
  TMenuItem* item = MenuItem("menuLaserOn");
  TSpeedButton* button = Button("spbnLaserOn");
  item->SetChecked(!item->Checked());
  const bool on = item->Checked();
  if (HardCtrlFlag & kHardSleepDelays) timSleep->SetEnabled(!on);
  if (button) button->SetDown(on);
  if (on) LaserOn();
  else LaserOff();
  ShowSwitchGlyph(*this, button, on);
}

void TMainForm::menuStartMoniClick(TObject*) {
  if (PortMonitor) {
    PortMonitor->Stop();
    delete PortMonitor;
    PortMonitor = nullptr;
  }
  PortMonitor = new TMoniPort;
  const bool started = PortMonitor->Init(Handle()) && PortMonitor->Start();
  stPrompt->SetCaption(started ? "开始监控系统" : "不能监视系统");
}

void TMainForm::menuUserManClick(TObject*) {}

void TMainForm::lbLayerParaDrawItem(int index, TRect rect) {
  if (index < 0 || index >= kPenCount) return;
  TCanvas* canvas = lbLayerPara->Canvas;
  canvas->Brush->Color = static_cast<TColor>(LayerColors[index]);
  canvas->FillRect(rect);
  canvas->TextOut(rect.Left + 2, rect.Top, lbLayerPara->Items->Strings(index));
}

// The pen of the pen list is set on the selection as it stands: no undo step, and the
// drawing's modified flag stays as it was.
void TMainForm::lbLayerParaDblClick(TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  const int row = lbLayerPara->ItemIndex();
  CLayData& document = *ActiveDocument;
  if (row < 0 || row >= kPenCount || document.SelectedCount <= 0) return;
  for (std::int32_t index : document.SelectedIndexes) {
    CObjectData* object = document.ObjectAt(index);
    if (!object) continue;
    object->PenIndex = row;
    object->PenColor = LayerColors[row];
  }
  pboxLayer->Repaint();
}

void AttachHardwareTab(TMainForm& form) {
  form.Button("spbnPrevRange")->SetAllowAllUp(true);
  form.MenuItem("mnuPrevPosition")->SetHint("定位");
  form.BindClicks({{"sbAlign", &TMainForm::sbAlignClick},
                   {"spbtnStartLight", &TMainForm::spbtnStartLightClick},
                   {"spbtnStopLight", &TMainForm::spbtnStopLightClick},
                   {"spbnShutterOn", &TMainForm::spbnShutterOnClick},
                   {"sbtEnable", &TMainForm::sbtEnableClick},
                   {"spbtnStatus", &TMainForm::spbtnStatusClick},
                   {"spbtnOneKey", &TMainForm::spbtnOneKeyClick},
                   {"spbnLaserOn", &TMainForm::spbnLaserOnClick},
                   {"menuLaserOn", &TMainForm::spbnLaserOnClick},
                   {"spbtnWorkMode", &TMainForm::spbtnWorkModeClick},
                   {"menuStartMoni", &TMainForm::menuStartMoniClick},
                   {"menuUserMan", &TMainForm::menuUserManClick},
                   {"lbLayerPara", &TMainForm::lbLayerParaDblClick},
                   {"spbnPrevRange", &TMainForm::spbnPrevRangeClick},
                   {"mnuPrevPosition", &TMainForm::spbnPrevRangeClick}});
  // The pen list acts on a double click, not on the click BindClicks gave it.
  form.lbLayerPara->OnDblClick = form.lbLayerPara->OnClick;
  form.lbLayerPara->OnClick = nullptr;
  form.lbLayerPara->OnDrawItem = [&form](TWinControl*, int index, TRect rect, TOwnerDrawState) {
    form.lbLayerParaDrawItem(index, rect);
  };
  form.Bind(form.timSystem->OnTimer, &TMainForm::timSystemTimer);
  form.Bind(form.timSleep->OnTimer, &TMainForm::timSleepTimer);
  form.Bind(form.OnActivate, &TMainForm::FormActivate);
  form.ApplyToolIcons();
}
