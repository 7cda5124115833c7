// The settings commands of the main window: each creates its dialog owned by the window,
// shows it modally, applies what was confirmed and frees it.
#include "markcontrol/settings_commands.h"

#include <memory>

#include "document/parameter_array.h"
#include "document/pen_keys.h"
#include "mainwindow/main_form.h"
#include "markcontrol/laser_type_flip.h"
#include "markcontrol/mark_para_set.h"
#include "markcontrol/scale_form.h"
#include "markcontrol/sys_info.h"
#include "marking/layer_mark.h"

// Two items share each of the pen-parameter and about handlers.
void AttachSettingsCommands(TMainForm& form) {
  form.BindClicks({{"mnuMarkParaAdjust", &mnuMarkParaAdjustClick},
                   {"SpBnLayerAdjust", &mnuMarkParaAdjustClick},
                   {"mnuLaserType", &mnuLaserTypeClick},
                   {"spbnInfo", &spbnInfoClick},
                   {"HelpAboutItem", &spbnInfoClick},
                   {"mnuOpticalAdjust", &mnuOpticalAdjustClick}});
}

void mnuMarkParaAdjustClick(TMainForm& form, TObject* Sender) {
  // A call without a sender does nothing.
  if (!Sender) return;
  // Declared outside the try block, so the dialog is freed on both the normal and the exception
  // path.
  std::unique_ptr<TfrmMarkParaSet> dialog;
  try {
    dialog = std::make_unique<TfrmMarkParaSet>(&form);
    // The pen row of the pen list; without a row, pen 0.
    int row = 0;
    if (auto* list = dynamic_cast<TListBox*>(form.FindComponent("lbLayerPara")))
      row = list->ItemIndex();
    // Any row outside the pen range falls back to pen 0. For example, ItemIndex -1 (no selection)
    // edits pen 0.
    if (row < 0 || row >= kPenCount) row = 0;
    CLayerMark* engine = EngineInUse();
    // A missing engine or pen set throws, and the message box below reports it.
    if (!engine || !engine->Pens) throw Exception("No target layer parameter class");
    dialog->ParamSet = engine->Pens;
    // The section is selected before ShowModal, so the dialog edits that pen's section, e.g.
    // prefix + "3" for row 3.
    engine->Pens->SetSectionName(kPenSectionPrefix + IntToStr(row));
    // Pen 0 is reloaded only when the dialog is confirmed with OK.
    if (dialog->ShowModal() == mrOk) ReloadPen0AfterConfirm(*engine);
  } catch (const std::exception&) {
    Application->MessageBox("参数类出错，请退出程序，重新启动计算机再试！", "严重错误", MB_OK);
  }
}

void mnuLaserTypeClick(TMainForm& form, TObject* Sender) {
  if (!Sender) return;
  auto dialog = std::make_unique<TfrmLaserTypeFlip>(&form);
  // The dialog is filled from the current settings before it is shown, and is applied only on OK.
  FillGeneralSettings(*dialog, form);
  if (dialog->ShowModal() == mrOk) ApplyGeneralSettings(*dialog, form);
}

void spbnInfoClick(TMainForm& form, TObject* Sender) {
  if (!Sender) return;
  auto dialog = std::make_unique<TFSysInfo>(&form);
  // The modal result is ignored; the about box itself applies nothing.
  dialog->ShowModal();
}
