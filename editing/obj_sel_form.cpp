// The object picker: its form, the list click that shows the highlighted object's place
// and size, and the preview that draws that object scaled into a 145-pixel panel.
#include "editing/obj_sel_form.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "document/geometry.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/object_data.h"
#include "platform/vcl/vcl_form_building.h"
#include "mainwindow/main_form.h"

TfrmObjSel* frmObjSel = nullptr;

namespace {

// The caption of all four info labels when no object is shown.
const char* const kNone = "None (mm)";
// Pixels kept clear between the object and the panel's edge; also added past the object's far
// corner in the paint box size.
constexpr int kMargin = 5;
// Beyond this many pixels a preview would only overflow the canvas arithmetic.
constexpr double kMaxPreviewPixels = 1e8;

// E.g. 12.5 gives "12.50 (mm)".
AnsiString Millimetres(double value) { return Format("%.2f (mm)", value); }

using forms::Make;
using forms::MakeLabel;

// Puts a value back when the scope ends, also when painting throws.
template <typename T>
class Restore {
 public:
  // Takes a copy at construction; the referenced value must outlive the Restore.
  explicit Restore(T& place) : place_(place), saved_(place) {}
  ~Restore() { place_ = saved_; }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& place_;
  T saved_;
};

}  // namespace

TfrmObjSel::TfrmObjSel(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmObjSel");
  SetCaption("选择对象");
  SetBorderStyle(bsDialog);
  const int width = 430, height = 340;
  // Centred on the screen and clamped to 0 on a screen smaller than the form; on a 1024 × 768
  // screen the form sits at 297, 214.
  SetBounds(std::max((Screen->Width() - width) / 2, 0), std::max((Screen->Height() - height) / 2, 0),
            width, height);
  BuildLists();
  BuildInfo();
  BuildPreview();
  BuildButtons();
  OnShow = [this](TObject* s) { FormShow(s); };
}

void TfrmObjSel::BuildLists() {
  grpCanSelObj = Make<TGroupBox>(this, this, "grpCanSelObj", 8, 8, 200, 262);
  grpCanSelObj->SetCaption("可选对象：");
  lstboxCanSelObj = Make<TListBox>(this, grpCanSelObj, "lstboxCanSelObj", 8, 20, 184, 232);
  // Several lines can be selected; ChooseLines returns them all, while the labels and preview
  // follow only the highlighted line.
  lstboxCanSelObj->SetMultiSelect(true);
  lstboxCanSelObj->OnClick = [this](TObject* s) { lstboxCanSelObjClick(s); };

  labAllNumCaption = MakeLabel(this, this, "labAllNumCaption", "可选对象数目：", 8, 278, 100);
  stxtAllNum = Make<TStaticText>(this, this, "stxtAllNum", 110, 277, 50, 18);
  stxtAllNum->SetCaption("0");
  labSelectNumCaption = MakeLabel(this, this, "labSelectNumCaption", "当前选择数目：", 8, 302, 100);
  stxtSelectNum = Make<TStaticText>(this, this, "stxtSelectNum", 110, 301, 50, 18);
  stxtSelectNum->SetCaption("0");
  // A bold total that FormShow sets from the list's item count.
  labTotNum = MakeLabel(this, this, "labTotNum", "0", 168, 278, 40);
  labTotNum->Font->Style << fsBold;
}

void TfrmObjSel::BuildInfo() {
  grpPosition = Make<TGroupBox>(this, this, "grpPosition", 220, 170, 196, 46);
  grpPosition->SetCaption("位置：");
  MakeLabel(this, grpPosition, "labPosXCaption", "X:", 8, 22, 16);
  labPositionX = MakeLabel(this, grpPosition, "labPositionX", kNone, 24, 22, 72);
  MakeLabel(this, grpPosition, "labPosYCaption", "Y:", 100, 22, 16);
  labPositionY = MakeLabel(this, grpPosition, "labPositionY", kNone, 116, 22, 72);

  grpSize = Make<TGroupBox>(this, this, "grpSize", 220, 222, 196, 46);
  grpSize->SetCaption("大小：");
  MakeLabel(this, grpSize, "labWidthCaption", "W:", 8, 22, 16);
  labWidth = MakeLabel(this, grpSize, "labWidth", kNone, 24, 22, 72);
  MakeLabel(this, grpSize, "labHeightCaption", "H:", 100, 22, 16);
  labHeight = MakeLabel(this, grpSize, "labHeight", kNone, 116, 22, 72);
}

void TfrmObjSel::BuildPreview() {
  // The panel's black shows around the paint box wherever PlacePreview has moved it.
  panelGraphView = Make<TPanel>(this, this, "panelGraphView", 245, 16, 145, 145);
  panelGraphView->SetBevelOuter(bvNone);
  panelGraphView->SetColor(clBlack);
  pntboxPropPrev = Make<TPaintBox>(this, panelGraphView, "pntboxPropPrev", 0, 0, 145, 145);
  pntboxPropPrev->OnPaint = [this](TObject* s) { pntboxPropPrevPaint(s); };
}

void TfrmObjSel::BuildButtons() {
  bitbtnOK = Make<TBitBtn>(this, this, "bitbtnOK", 240, 290, 80, 26);
  bitbtnOK->SetKind(bkOK);
  bitbtnOK->SetCaption("确定");
  BitBtn2 = Make<TBitBtn>(this, this, "BitBtn2", 330, 290, 80, 26);
  BitBtn2->SetKind(bkCancel);
  BitBtn2->SetCaption("取消");
  btResetObjName = Make<TButton>(this, this, "btResetObjName", 8, 320, 80, 24);
  btResetObjName->SetCaption("默认名称");
  // Hidden, and its handler does nothing.
  btResetObjName->SetVisible(false);
  btResetObjName->OnClick = [this](TObject* s) { btResetObjNameClick(s); };
}

// ---- Handlers -----------------------------------------------------------------------------

// The preview and the labels are brought up to date with this use of the dialog: without
// it they kept the object of the previous use, possibly of another drawing.
void TfrmObjSel::FormShow(TObject*) {
  labTotNum->SetCaption(IntToStr(lstboxCanSelObj->Items->Count()));
  bool ok = false;
  const CObjectData* object = HighlightedObject(ok);
  if (object)
    ShowObjectInfo(*object);
  else
    ShowNoObject();
  // The paint box is first set back to cover the panel, so with no highlighted object the black
  // background fills the whole panel rather than only the area of an earlier preview.
  pntboxPropPrev->SetBounds(0, 0, panelGraphView->Width(), panelGraphView->Height());
  pntboxPropPrev->Repaint();
}

std::optional<std::vector<int>> TfrmObjSel::ChooseLines(const std::vector<AnsiString>& lines) {
  lstboxCanSelObj->Items->Clear();
  for (const AnsiString& line : lines) lstboxCanSelObj->Items->Add(line);
  stxtAllNum->SetCaption(IntToStr(static_cast<std::int64_t>(lines.size())));
  stxtSelectNum->SetCaption("0");
  // Cancel gives no value. OK gives the indexes of the selected lines in ascending order, or an
  // empty vector when none is selected.
  if (ShowModal() != mrOk) return std::nullopt;
  std::vector<int> chosen;
  for (int i = 0; i < lstboxCanSelObj->Items->Count(); ++i)
    if (lstboxCanSelObj->Selected(i)) chosen.push_back(i);
  return chosen;
}

CObjectData* TfrmObjSel::LineObject(const AnsiString& line, bool& ok) {
  ok = false;
  const std::size_t blank = line.find(' ');
  if (blank == AnsiString::npos) return nullptr;
  const char* first = line.data() + blank + 1;
  const char* last = line.data() + line.size();
  int n = 0;
  const auto [end, error] = std::from_chars(first, last, n);
  if (first == last || error != std::errc() || end != last) return nullptr;
  // ok true only means the number parsed; the result is still null when there is no document, when
  // the number is 0 or less, or when ObjectAt finds nothing.
  ok = true;
  return ActiveDocument && n > 0 ? ActiveDocument->ObjectAt(n - 1) : nullptr;
}

CObjectData* TfrmObjSel::HighlightedObject(bool& ok) const {
  ok = false;
  const int line = lstboxCanSelObj->ItemIndex();
  // This also covers -1, the list's value when no line is highlighted.
  if (line < 0 || line >= lstboxCanSelObj->Items->Count()) return nullptr;
  return LineObject(lstboxCanSelObj->Items->Strings(line), ok);
}

void TfrmObjSel::ShowNoObject() {
  for (TLabel* label : {labPositionX, labPositionY, labWidth, labHeight}) label->SetCaption(kNone);
}

void TfrmObjSel::lstboxCanSelObjClick(TObject* Sender) {
  if (!Sender) return;
  if (lstboxCanSelObj->ItemIndex() < 0) {
    ShowNoObject();
    return;
  }
  bool ok = false;
  const CObjectData* object = HighlightedObject(ok);
  // A line whose number does not parse leaves the labels and the preview as they were.
  if (!ok) return;
  // A parsed number with no object behind it clears the labels and repaints the empty background.
  if (!object) {
    ShowNoObject();
    pntboxPropPrev->Repaint();
    return;
  }
  ShowObjectInfo(*object);
  pntboxPropPrev->Repaint();
  // The selection count is updated only on this path, where a real object is shown.
  stxtSelectNum->SetCaption(IntToStr(lstboxCanSelObj->SelCount()));
}

void TfrmObjSel::ShowObjectInfo(const CObjectData& object) {
  const DBOX& b = object.Box;
  // The corner goes through FieldMillimetres; the sizes are micrometre extents divided by UmPerMm.
  const DPOINT corner = FieldMillimetres(b.x0, b.y0);
  labPositionX->SetCaption(Millimetres(corner.x));
  labPositionY->SetCaption(Millimetres(corner.y));
  labWidth->SetCaption(Millimetres((b.x1 - b.x0) / UmPerMm));
  labHeight->SetCaption(Millimetres((b.y1 - b.y0) / UmPerMm));
}

void TfrmObjSel::btResetObjNameClick(TObject*) {}

void TfrmObjSel::BitBtn3Click(TObject*) {
  // Deselects every line and clears the labels and the preview.
  for (int i = 0; i < lstboxCanSelObj->Items->Count(); ++i) lstboxCanSelObj->SetSelected(i, false);
  ShowNoObject();
  pntboxPropPrev->Repaint();
}

// ---- Preview ------------------------------------------------------------------------------

namespace {

// Micrometres per preview pixel that fit the object's longer side into the panel less the
// margins; 0 when the object has no extent or would not fit the pixel arithmetic.
double PreviewScale(const DBOX& b, int panelWidth, int panelHeight) {
  const double w = b.x1 - b.x0, h = b.y1 - b.y0;
  if (!(std::max(w, h) > 0)) return 0;
  // The longer side decides the scale. E.g. a box of 27000 × 10000 µm in a 145-pixel panel gives
  // 27000 / (145 − 10) = 200 µm per pixel.
  const double scale = w > h ? w / (panelWidth - 2 * kMargin) : h / (panelHeight - 2 * kMargin);
  // Every corner coordinate must stay below kMaxPreviewPixels once scaled, not only the extent,
  // because the paint box reaches from the origin; NaN also fails here.
  for (double v : {b.x0, b.y0, b.x1, b.y1})
    if (!(std::fabs(v / scale) < kMaxPreviewPixels)) return 0;
  return scale;
}

}  // namespace

// The paint box reaches from the document origin to the object's far corner, so the object
// paints at its own coordinates; moving the box puts the object where the panel shows it.
void TfrmObjSel::PlacePreview(const CObjectData& object) {
  const DBOX& b = object.Box;
  const int pw = panelGraphView->Width(), ph = panelGraphView->Height();
  // Rounds half up to pixels at the current ViewScale, which the paint handler has set to the
  // preview scale.
  auto px = [](double v) { return RoundHalfUp(v / ViewScale); };
  const int width = std::max(TruncToInt(b.x1 / ViewScale) + kMargin, 1);
  const int height = std::max(TruncToInt(b.y1 / ViewScale) + kMargin, 1);
  int left, top;
  // The longer side starts at kMargin and the shorter side is centred. E.g. at scale 200 with x
  // from 10000 to 37000 and y from 0 to 10000: px(x0) = 50, so left = 5 − 50 = −45 and x0 lands 5
  // pixels in; top = (145 − 50) / 2 − 0 = 47.
  if (b.x1 - b.x0 > b.y1 - b.y0) {
    left = kMargin - px(b.x0);
    top = (ph - (px(b.y1) - px(b.y0))) / 2 - px(b.y0);
  } else {
    // Taller or square objects get the top margin and horizontal centring, with the same
    // arithmetic.
    top = kMargin - px(b.y0);
    left = (pw - (px(b.x1) - px(b.x0))) / 2 - px(b.x0);
  }
  pntboxPropPrev->SetBounds(left, top, width, height);
}

void TfrmObjSel::pntboxPropPrevPaint(TObject*) {
  TCanvas* canvas = pntboxPropPrev->Canvas;
  canvas->Pen->Color = 5;
  canvas->Brush->Color = clBlack;
  canvas->Brush->Style = bsSolid;
  // The background is painted first, so each early return below leaves an empty black panel.
  canvas->Rectangle(0, 0, pntboxPropPrev->Width(), pntboxPropPrev->Height());
  canvas->Brush->Style = bsClear;
  canvas->Pen->Color = clBlack;
  bool ok = false;
  CObjectData* object = HighlightedObject(ok);
  if (!object) return;
  const double scale = PreviewScale(object->Box, panelGraphView->Width(), panelGraphView->Height());
  if (scale <= 0) return;
  // The pen colour and the global ViewScale are restored when the handler returns, also if
  // painting throws.
  Restore<std::int32_t> colour(object->PenColour());
  Restore<double> viewScale(ViewScale);
  object->PenColour() = 0x8000;
  // This must come before PlacePreview, whose pixel arithmetic divides by ViewScale, and before
  // Paint.
  ViewScale = scale;
  PlacePreview(*object);
  object->Paint(pntboxPropPrev->Canvas, 0);
}
