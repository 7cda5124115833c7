/*
 * Builds the controls of the manual-trimming page on tsPavrik and keeps the single TrimmingTab in
 * a slot that Trimming() returns. Saving writes the speed and cut-line grids to the settings file.
 * The list button fills the object grid from the active document's serial texts, and Apply writes
 * that grid back through ApplyTrimmingRows and repaints the layer view. ApplyTrimmingRows keeps
 * each object's box, centre and angle, rebuilds its curves from the new prefix, then turns, scales
 * and moves the result back into place.
 */
#include "markcontrol/trimming_tab.h"

#include <memory>
#include <tuple>

#include "document/globals.h"
#include "document/lay_data.h"
#include "document/object_data.h"
#include "document/regeneration.h"
#include "marking/marking_run.h"
#include "platform/vcl/vcl_form_building.h"
#include "mainwindow/main_form.h"
#include "marking/hardware_state.h"

namespace {

// The slot is never deleted, so the pointer from Trimming() stays valid until exit unless the tab
// is attached again.
std::unique_ptr<TrimmingTab>& TrimmingTabSlot() {
  static auto* tab = new std::unique_ptr<TrimmingTab>();
  return *tab;
}

TValueListEditor* MakeGrid(TMainForm& form, TWinControl* parent, const char* name, const char* keyTitle,
                           int left, int top, int width, int height) {
  auto* grid = forms::Make<TValueListEditor>(&form, parent, name, left, top, width, height);
  // The grid gets two title columns: the given key title and "值".
  grid->TitleCaptions->Clear();
  grid->TitleCaptions->Add(keyTitle);
  grid->TitleCaptions->Add("值");
  return grid;
}

}  // namespace

std::vector<DataItem> SerialTextRows(const CLayData& document) {
  std::vector<DataItem> rows;
  // Null objects and objects of any other kind are skipped; rows follow ObjectAt order.
  for (std::int32_t i = 0; i < document.ObjectCount; ++i)
    if (const CObjectData* object = document.ObjectAt(i); object && object->Kind == okSerialText)
      rows.push_back({object->Name, object->SerialPrefix.str()});
  return rows;
}

void ApplyTrimmingRows(CLayData& document, const std::vector<DataItem>& rows) {
  for (const DataItem& row : rows) {
    CObjectData* object = nullptr;
    // Only the first object with exactly this name is found. A row naming no object is skipped,
    // and later objects with the same name are never reached.
    for (std::int32_t i = 0; i < document.ObjectCount && !object; ++i)
      if (CObjectData* o = document.ObjectAt(i); o && o->Name == row.Name) object = o;
    if (!object) continue;
    if (row.Value.empty()) {
      object->Markable = 0;
      continue;
    }
    object->Markable = 1;
    // The attributes are saved before anything is changed.
    object->SaveCurrentAttributes();
    // Box, centre and angle are captured here because regenerating the curves replaces them.
    const DBOX before = object->Box;
    const DPOINT centre = object->Centre;
    const double angle = object->Angle;
    object->SerialPrefix = row.Value;  // the field cuts a longer value at a character
    GenerateCurvesSafely(*object, SerialContentText(*object));
    object->UpdateBounds();
    // A text without curves has no height to fit and no corner to move.
    if (object->SegmentCount < 1 || object->Box.IsEmpty()) continue;
    // The rebuilt text is turned by the old angle about the old centre.
    object->RotateBy(centre.x, centre.y, angle);
    const double height = object->Box.y1 - object->Box.y0;
    // The zero check avoids division by zero. For example, an old height of 2.0 and a new height
    // of 4.0 give (2.0 + 0.01) / 4.0 = 0.5025.
    const double factor = height > 0 ? (before.y1 - before.y0 + 0.01) / height : 1.0;
    // Scaling about the origin also shifts the box, so the move that follows puts its corner back
    // at the old one.
    object->ScaleBy(0, 0, factor, factor);
    object->MoveBy(before.x0, before.y0, true);
  }
}

TrimmingTab::TrimmingTab(TMainForm& form) : form_(form) {
  using forms::Make;
  using forms::MakeCaptioned;
  TWinControl* page = form.tsPavrik;
  auto* adjust = MakeCaptioned<TGroupBox>(&form, page, "gbAdjust", "调阻", 4, 4, 254, 200);
  auto* mode = MakeCaptioned<TRadioGroup>(&form, adjust, "rgWorkMode", "", 4, 16, 120, 44);
  mode->Items->Add("定位");
  mode->Items->Add("调阻");
  mode->SetItemIndex(0);
  auto* speed = MakeCaptioned<TRadioGroup>(&form, adjust, "rgSpeed", "", 128, 16, 120, 44);
  speed->Items->Add("速度1");
  speed->Items->Add("速度2");
  speed->SetItemIndex(0);
  leSpeeds = MakeGrid(form, adjust, "leSpeeds", "项目", 4, 64, 120, 76);
  ShowRows(leSpeeds, {{"速度1步长", "1"}, {"速度1延时", "100"}, {"速度2步长", "5"}, {"速度2延时", "200"}});
  // Tags 1 to 4 are right, down, left and up. Only a mouse release is handled here, and every
  // release raises the stop flag.
  for (auto [name, caption, tag, left, top] :
       {std::tuple{"btRight", "右", 1, 212, 170}, {"btDown", "下", 2, 170, 170},
        {"btLeft", "左", 3, 128, 170}, {"btUp", "上", 4, 170, 144}}) {
    auto* button = MakeCaptioned<TBitBtn>(&form, adjust, name, caption, left, top, 40, 24);
    button->SetTag(tag);
    button->OnMouseUp = [](TObject*, TMouseButton, TShiftState, int, int) { MarkingRun::AskStop(); };
  }
  auto* save = MakeCaptioned<TBitBtn>(&form, adjust, "btUpdatePosi", "保存参数", 128, 64, 120, 24);
  save->OnClick = [this](TObject*) { SaveClick(); };
  auto* refresh = MakeCaptioned<TBitBtn>(&form, adjust, "BitBtn1", "更新显示", 128, 90, 120, 24);
  refresh->OnClick = [&form](TObject* sender) { form.spbnRefreshClick(sender); };
  // btHome, sbCutLine, spbtnStopHT and the two marking buttons get no handler here.
  MakeCaptioned<TBitBtn>(&form, adjust, "btHome", "回原点", 128, 116, 120, 24);

  auto* cut = MakeCaptioned<TGroupBox>(&form, page, "gbCutLine", "断点", 4, 208, 254, 120);
  vlCom = MakeGrid(form, cut, "vlCom", "项目", 4, 16, 150, 96);
  ShowRows(vlCom, {{"旋转角度", "0"}, {"长度(mm)", "5"}, {"间隔(mm)", "1"}, {"步长", "5"}, {"延时(us)", "100"}});
  MakeCaptioned<TSpeedButton>(&form, cut, "sbCutLine", "断点", 160, 16, 60, 24);
  MakeCaptioned<TSpeedButton>(&form, cut, "spbtnStopHT", "停止", 160, 44, 60, 24)->SetEnabled(false);
  MakeCaptioned<TCheckBox>(&form, cut, "chbBackToStart", "是否返回起点", 160, 72, 90, 20);

  auto* mark = MakeCaptioned<TGroupBox>(&form, page, "gbMark", "打标", 4, 332, 254, 120);
  // The marking group starts hidden, so its apply and list buttons work only once it is shown.
  mark->SetVisible(false);
  vlAutoObjs = MakeGrid(form, mark, "vlAutoObjs", "对象", 4, 16, 150, 96);
  auto* apply = MakeCaptioned<TSpeedButton>(&form, mark, "sbpApply", "应用", 160, 16, 60, 24);
  apply->OnClick = [this](TObject*) { ApplyClick(); };
  auto* list = MakeCaptioned<TSpeedButton>(&form, mark, "spbUpdateObjList", "更新列表", 160, 44, 60, 24);
  list->OnClick = [this](TObject*) { UpdateListClick(); };
  MakeCaptioned<TSpeedButton>(&form, mark, "SpeedButton2", "打标", 160, 72, 60, 24);
  MakeCaptioned<TSpeedButton>(&form, mark, "SpeedButton6", "停止", 160, 96, 60, 24);
}

void TrimmingTab::SaveClick() {
  // Each row becomes a key in its section, with the value written exactly as typed.
  TIniFile ini(ExePath + "INI\\SETTINGS.INI");
  for (const DataItem& row : Speeds()) ini.WriteString("速度参数", row.Name, row.Value);
  for (const DataItem& row : CutLine()) ini.WriteString("断点线", row.Name, row.Value);
}

void TrimmingTab::UpdateListClick() {
  // Without an active document the object grid is emptied.
  ShowRows(vlAutoObjs, ActiveDocument ? SerialTextRows(*ActiveDocument) : std::vector<DataItem>());
}

void TrimmingTab::ApplyClick() {
  if (ActiveDocument) ApplyTrimmingRows(*ActiveDocument, Objects());
  // The view is repainted even when there is no document.
  form_.pboxLayer->Repaint();
}

// Attaching again replaces and destroys the previous tab.
void AttachTrimmingTab(TMainForm& form) { TrimmingTabSlot() = std::make_unique<TrimmingTab>(form); }

TrimmingTab* Trimming() { return TrimmingTabSlot().get(); }
