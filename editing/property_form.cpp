/*
 * Builds the object property dialog and its check-mark list. Each list line stands for a
 * candidate: the line-th selected object in selection order, or the line-th object when nothing is
 * selected. Candidate resolves a line to its object each time it is asked. The highlighted line's
 * object fills the info, place, size and mode fields, and edits write straight into that object.
 * The first edit goes through Changing to take the use's one snapshot. OK writes the check marks
 * into Markable and the pen colour. Cancel recolours every candidate from its stored Markable and
 * repaints.
 */
#include "editing/property_form.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "document/edit_step.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/selected_objects.h"
#include "marking/mark_type.h"
#include "marking/system_parameters.h"
#include "platform/vcl/vcl_form_building.h"
#include "mainwindow/main_form.h"

using forms::Make;
using forms::MakeCaptioned;
using forms::MakeLabel;

namespace {

// Pixel width of the mark area at the left of each line; a press left of it toggles the mark, and
// the text starts 4 pixels past it.
constexpr int kMarkWidth = 16;
// Highest pen index the dialog accepts.
constexpr int kMaxPen = 6;
constexpr int kMaxRepeat = 10;
// Pen colour an object is given while it is unmarked.
constexpr std::int32_t kHiddenColour = 0xFFFFFF;

const char* KindText(std::uint8_t kind) {
  static const char* const texts[] = {"线条图形", "静态文本", "自动增量式动态文本",
                                      "时间日期型动态文本", "Datamatrix 二维条码",
                                      "PDF417 二维条码", "常见的 一维条码"};
  // The texts are in kind order up to okLinearBarcode; any higher kind shows "其他".
  return kind <= okLinearBarcode ? texts[kind] : "其他";
}
// Both caption tables are indexed by the check box state: unchecked, checked, grayed.
const char* const kFillCaptions[] = {"轮廓", "填充", "轮廓+填充"};
const char* const kAxisCaptions[] = {"连续对象", "分度对象", "平面对象"};

TCheckBoxState StateOf(std::uint8_t mode) {
  // Any mode above 1 shows grayed, so a stored 3 displays like 2.
  return mode == 0 ? cbUnchecked : mode == 1 ? cbChecked : cbGrayed;
}
std::int32_t PenColourOf(const CObjectData& o) {
  // A pen index outside 0..kMaxPen falls back to the first layer colour, e.g. PenIndex 9 gives
  // LayerColors[0].
  return o.PenIndex >= 0 && o.PenIndex <= kMaxPen ? LayerColors[o.PenIndex] : LayerColors[0];
}

// The label sits 3 pixels lower than the edit so their text lines up; the edit reads "UnKnown"
// until an object is shown.
TEdit* MakeInfoField(TfrmProperty* f, TWinControl* parent, TLabel*& label, const char* name,
                     const char* labelName, const char* caption, int top) {
  label = MakeLabel(f, parent, labelName, caption, 10, top + 3, 70);
  TEdit* e = Make<TEdit>(f, parent, name, 84, top, 130, 21);
  e->SetText("UnKnown");
  return e;
}

}  // namespace

TCheckListBox::TCheckListBox(TComponent* AOwner) : TListBox(AOwner) {
  SetStyle(lbOwnerDrawFixed);
  // Draws each line: the background, a square whose side is the row height minus 4 (never under
  // 4), a tick when checked, then the text. A 16-pixel row gives a 12-pixel square.
  OnDrawItem = [this](TWinControl*, int index, TRect r, TOwnerDrawState) {
    Canvas->FillRect(r);
    const int y = r.Top + 2, s = std::max(r.Bottom - r.Top - 4, 4);
    Canvas->Rectangle(r.Left + 2, y, r.Left + 2 + s, y + s);
    if (Checked(index)) {
      Canvas->MoveTo(r.Left + 4, y + s / 2);
      Canvas->LineTo(r.Left + 2 + s / 2, y + s - 2);
      Canvas->LineTo(r.Left + s, y + 2);
    }
    Canvas->TextOut(r.Left + kMarkWidth + 4, r.Top + 1, Items->Strings(index));
  };
}

bool TCheckListBox::Checked(int index) const {
  // An index outside checked_ reads as unchecked, since checked_ grows only in SetChecked.
  return index >= 0 && static_cast<std::size_t>(index) < checked_.size() && checked_[index];
}

void TCheckListBox::SetChecked(int index, bool checked) {
  if (index < 0 || index >= Items->Count()) return;
  // Grows to the item count on demand, with new entries unchecked.
  if (checked_.size() < static_cast<std::size_t>(Items->Count())) checked_.resize(Items->Count());
  checked_[index] = checked;
  Invalidate();
}

void TCheckListBox::AddLine(const AnsiString& text, bool checked) {
  Items->Add(text);
  // Runs after Add, so the new last index exists when SetChecked checks it against the count.
  SetChecked(Items->Count() - 1, checked);
}

void TCheckListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TListBox::MouseDown(button, shift, x, y);
  const int line = ItemAtPos(TPoint(x, y), true);
  // Only a left press inside the mark area on an existing line toggles; with Existing true,
  // ItemAtPos gives -1 below the last line.
  if (button == mbLeft && x < kMarkWidth && line >= 0) SetChecked(line, !Checked(line));
}

TfrmProperty::TfrmProperty(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmProperty");
  SetCaption("对象属性");
  SetBorderStyle(bsDialog);
  SetBounds(0, 0, 520, 380);
  gbObjects = MakeCaptioned<TGroupBox>(this, this, "gbObjects", "对象选择", 8, 8, 230, 320);
  lstboxObjects = Make<TCheckListBox>(this, gbObjects, "lstboxObjects", 8, 20, 214, 250);
  lstboxObjects->OnClick = [this](TObject* s) { lstboxObjectsClick(s); };
  bitbtnAllMark = MakeCaptioned<TBitBtn>(this, gbObjects, "bitbtnAllMark", "&All", 8, 282, 70, 25);
  bitbtnAllNoMark =
      MakeCaptioned<TBitBtn>(this, gbObjects, "bitbtnAllNoMark", "All", 90, 282, 70, 25);
  bitbtnAllMark->OnClick = [this](TObject* s) { bitbtnAllMarkClick(s); };
  bitbtnAllNoMark->OnClick = [this](TObject* s) { bitbtnAllNoMarkClick(s); };
  gbInfo = MakeCaptioned<TGroupBox>(this, this, "gbInfo", "对象信息", 246, 8, 260, 160);
  leObjName = MakeInfoField(this, gbInfo, lblObjName, "leObjName", "lblObjName", "对象名称:", 20);
  leObjName->SetMaxLength(255);
  leObjType = MakeInfoField(this, gbInfo, lblObjType, "leObjType", "lblObjType", "对象类型:", 46);
  leObjType->SetReadOnly(true);
  leObjLayerNo =
      MakeInfoField(this, gbInfo, lblObjLayerNo, "leObjLayerNo", "lblObjLayerNo", "对象层号:", 72);
  leRep = MakeInfoField(this, gbInfo, lblRep, "leRep", "lblRep", "重复次数:", 98);
  leObjLayerNo->OnChange = [this](TObject* s) { leObjLayerNoChange(s); };
  // Both edits share one handler, which checks only the pen field.
  leRep->OnChange = [this](TObject* s) { leObjLayerNoChange(s); };
  btApplyInfo = MakeCaptioned<TButton>(this, gbInfo, "btApplyInfo", "应用", 84, 126, 75, 25);
  btApplyInfo->OnClick = [this](TObject* s) { btApplyInfoClick(s); };
  gbPosition = MakeCaptioned<TGroupBox>(this, this, "gbPosition", "位置(mm)", 246, 174, 125, 70);
  labPositionX = MakeLabel(this, gbPosition, "labPositionX", "", 10, 20, 105);
  labPositionY = MakeLabel(this, gbPosition, "labPositionY", "", 10, 44, 105);
  gbSize = MakeCaptioned<TGroupBox>(this, this, "gbSize", "大小(mm)", 381, 174, 125, 70);
  labWidth = MakeLabel(this, gbSize, "labWidth", "", 10, 20, 105);
  labHeight = MakeLabel(this, gbSize, "labHeight", "", 10, 44, 105);
  chkFillFlag = MakeCaptioned<TCheckBox>(this, this, "chkFillFlag", "", 246, 252, 120, 20);
  CvMarkType = MakeCaptioned<TCheckBox>(this, this, "CvMarkType", "", 381, 252, 120, 20);
  // Grayed is allowed so all three states can be shown; both boxes stay hidden until an object is
  // shown or the mark type calls for the axis box.
  for (TCheckBox* box : {chkFillFlag, CvMarkType}) {
    box->SetAllowGrayed(true);
    box->SetVisible(false);
  }
  chkFillFlag->OnClick = [this](TObject* s) { chkFillFlagClick(s); };
  CvMarkType->OnClick = [this](TObject* s) { CvMarkTypeClick(s); };
  chkFillFlag->SetState(cbGrayed);
  CvMarkType->SetState(cbGrayed);
  bitbtnOk = MakeCaptioned<TBitBtn>(this, this, "bitbtnOk", "确定", 300, 300, 75, 25);
  bitbtnOk->SetModalResult(mrOk);
  bitbtnOk->SetDefault(true);
  bitbtnOk->OnClick = [this](TObject* s) { bitbtnOkClick(s); };
  bitbtnCancel = MakeCaptioned<TBitBtn>(this, this, "bitbtnCancel", "取消", 400, 300, 75, 25);
  bitbtnCancel->SetModalResult(mrCancel);
  bitbtnCancel->SetCancel(true);
  bitbtnCancel->OnClick = [this](TObject* s) { bitbtnCancelClick(s); };
  forms::CentreOnScreen(*this);
  // Assigned before DoCreate so that FormCreate runs as part of creation.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  DoCreate();
}

int TfrmProperty::CandidateCount() const {
  if (!ActiveDocument) return 0;
  // With a selection, the count of selected objects; otherwise every object.
  return ActiveDocument->SelectedCount > 0 ? static_cast<int>(SelectedObjects(*ActiveDocument).size())
                                           : ActiveDocument->ObjectCount;
}

CObjectData* TfrmProperty::Candidate(int line) const {
  if (!ActiveDocument || line < 0) return nullptr;
  if (ActiveDocument->SelectedCount <= 0) return ActiveDocument->ObjectAt(line);
  const std::vector<CObjectData*> selected = SelectedObjects(*ActiveDocument);
  return static_cast<std::size_t>(line) < selected.size() ? selected[line] : nullptr;
}

void TfrmProperty::Changing() {
  // Runs once per use: later changes find changed_ set and fall under the same snapshot.
  if (changed_ || !ActiveDocument) return;
  changed_ = true;
  CEditStep(*ActiveDocument).Take();
}

void TfrmProperty::FormCreate(TObject*) {
  // An empty or absent document leaves the list empty and the fields reading "UnKnown".
  if (!ActiveDocument || ActiveDocument->ObjectCount <= 0) return;
  CvMarkType->SetVisible(MarkTypeInUse().curved);
  const int n = CandidateCount();
  for (int i = 0; i < n; ++i)
    if (const CObjectData* o = Candidate(i)) lstboxObjects->AddLine("对象: " + o->Name, o->Markable == 1);
  // The first line starts highlighted, so place and info show its object.
  lstboxObjects->SetItemIndex(n > 0 ? 0 : -1);
  ShowPlace(Current());
  ShowObjectInfo(lstboxObjects->ItemIndex());
}

void TfrmProperty::ShowPlace(const CObjectData* o) {
  if (!o) {
    for (TLabel* l : {labPositionX, labPositionY, labWidth, labHeight}) l->SetCaption("None (mm)");
    return;
  }
  const DBOX& b = o->Box;
  // Stored units are a thousandth of the millimetres shown; X is measured from the field centre
  // and Y is flipped so up is positive. With MarkMaxX 100 and x0 70000: 70 − 50 = 20.00. With
  // MarkMaxY 100 and y0 30000: 50 − 30 = 20.00.
  labPositionX->SetCaption(Format("%.2f", b.x0 / 1000 - FieldSizeMm("MarkMaxX") / 2));
  labPositionY->SetCaption(Format("%.2f", FieldSizeMm("MarkMaxY") / 2 - b.y0 / 1000));
  labWidth->SetCaption(Format("%.2f", (b.x1 - b.x0) / 1000));
  labHeight->SetCaption(Format("%.2f", (b.y1 - b.y0) / 1000));
}

void TfrmProperty::lstboxObjectsClick(TObject*) {
  ShowPlace(Current());
  ShowObjectInfo(lstboxObjects->ItemIndex());
}

void TfrmProperty::ShowObjectInfo(int line) {
  const CObjectData* o = Candidate(line);
  if (!o) {
    // Only the type field changes; name, pen and repeat keep their last text.
    leObjType->SetText("UnKnow");
    return;
  }
  leObjType->SetText(KindText(o->Kind));
  leObjName->SetText(o->Name);
  leObjLayerNo->SetText(IntToStr(o->PenIndex));
  leRep->SetText(IntToStr(o->RepeatCount));
  // Showing the modes runs the boxes' clicks, which then write nothing: a mode above 2
  // stays as stored until a click.
  showing_ = true;
  chkFillFlag->SetState(StateOf(o->FillMode));
  chkFillFlagClick(chkFillFlag);
  CvMarkType->SetState(StateOf(o->AxisMode));
  CvMarkTypeClick(CvMarkType);
  showing_ = false;
  // The fill box appears once an object is shown; the axis box's visibility was set in FormCreate.
  chkFillFlag->SetVisible(true);
}

void TfrmProperty::chkFillFlagClick(TObject*) {
  const auto state = static_cast<std::uint8_t>(chkFillFlag->State());
  chkFillFlag->SetCaption(kFillCaptions[state]);
  CObjectData* o = Current();
  // Nothing is written while showing, without an object, or when the state is unchanged; the first
  // real change takes the snapshot before it writes.
  if (showing_ || !o || o->FillMode == state) return;
  Changing();
  o->FillMode = state;
}

void TfrmProperty::CvMarkTypeClick(TObject*) {
  const auto state = static_cast<std::uint8_t>(CvMarkType->State());
  CvMarkType->SetCaption(kAxisCaptions[state]);
  CObjectData* o = Current();
  if (showing_ || !o || o->AxisMode == state) return;
  Changing();
  o->AxisMode = state;
}

void TfrmProperty::btApplyInfoClick(TObject*) {
  CObjectData* o = Current();
  if (!o) return;
  int pen = StrToIntDef(leObjLayerNo->Text(), 0);
  // Text that is not a number gives pen 0 and repeat 1.
  int repeat = StrToIntDef(leRep->Text(), 1);
  // Held to the pens there are and to the counts a mark repeats, the fields showing what
  // is stored.
  if (pen < 0 || pen > kMaxPen) {
    // E.g. pen 9 becomes 6 and the field then shows 6.
    pen = std::clamp(pen, 0, kMaxPen);
    leObjLayerNo->SetText(IntToStr(pen));
  }
  if (repeat < 0 || repeat > kMaxRepeat) {
    repeat = std::clamp(repeat, 0, kMaxRepeat);
    leRep->SetText(IntToStr(repeat));
  }
  Changing();
  o->Name = leObjName->Text();
  o->PenIndex = pen;
  // The pen colour follows the new pen index.
  o->PenColour() = LayerColors[pen];
  o->RepeatCount = static_cast<std::uint8_t>(repeat);
}

void TfrmProperty::leObjLayerNoChange(TObject*) {
  int pen = 0;
  // Only values above kMaxPen are caught while typing; negative and non-numeric text waits for
  // apply.
  if (TryStrToInt(leObjLayerNo->Text(), pen) && pen > kMaxPen) leObjLayerNo->SetText("6");
}

void TfrmProperty::bitbtnAllMarkClick(TObject*) {
  for (int i = 0; i < lstboxObjects->Items->Count(); ++i) lstboxObjects->SetChecked(i, true);
}
void TfrmProperty::bitbtnAllNoMarkClick(TObject*) {
  for (int i = 0; i < lstboxObjects->Items->Count(); ++i) lstboxObjects->SetChecked(i, false);
}

void TfrmProperty::bitbtnOkClick(TObject*) {
  for (int i = 0; i < lstboxObjects->Items->Count(); ++i) {
    CObjectData* o = Candidate(i);
    // Stops at the first line with no object.
    if (!o) break;
    const bool marked = lstboxObjects->Checked(i);
    // Lines whose mark matches Markable are skipped, so OK with no change takes no snapshot.
    if (marked == (o->Markable == 1)) continue;
    Changing();
    o->Markable = marked ? 1 : 0;
    o->PenColour() = marked ? PenColourOf(*o) : kHiddenColour;
  }
}

void TfrmProperty::bitbtnCancelClick(TObject*) {
  const int n = CandidateCount();
  for (int i = 0; i < n; ++i) {
    CObjectData* o = Candidate(i);
    if (!o) break;
    // Recomputes each pen colour from the stored Markable; edits already written, such as name,
    // pen or modes, stay.
    o->PenColour() = o->Markable == 1 ? PenColourOf(*o) : kHiddenColour;
  }
  if (ActiveDocument) ActiveDocument->PaintAll();
}

void popPropertiesClick(TMainForm& form, TObject* Sender) {
  if (!Sender) return;
  {
    // The dialog's first change takes the snapshot; every later one belongs to its step.
    std::optional<CEditStep> step;
    // The step is made only when a document exists, and ends after the dialog is destroyed.
    if (ActiveDocument) step.emplace(*ActiveDocument);
    const auto dialog = std::make_unique<TfrmProperty>(nullptr);
    dialog->ShowModal();
  }
  // Repaints once the block has closed, after the step has ended.
  form.pboxLayer->Invalidate();
}

void AttachPropertyCommands(TMainForm& form) {
  form.BindClicks({{"spbnProperty", &popPropertiesClick},
                   {"N20", &popPropertiesClick},
                   {"popProperties", &popPropertiesClick}});
}
