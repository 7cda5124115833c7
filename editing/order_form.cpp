/*
 * Lists the active document's objects as "对象 n" entries, draws their boxes scaled into an overview
 * paint box and previews the current object enlarged. The user reorders the entries with the arrow
 * buttons or by dragging, or picks two objects to exchange. Entry texts carry the object's number,
 * and ObjectOfEntry turns them back into indices. Apply and exchange build an order vector and
 * reorder the document inside an edit step. ImgScale, set by FitOverview, is used by every
 * overview drawing and hit test, and DragIndex links mouse down, move and up on the list.
 */
#include "editing/order_form.h"

#include <cmath>
#include <string>

#include "document/edit_step.h"
#include "document/field_size.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "platform/vcl/vcl_form_building.h"
#include "mainwindow/main_form.h"

using forms::Make;
using forms::MakeCaptioned;
using forms::MakeLabel;

TfrmChangeArr* frmChangeArr = nullptr;

namespace {

// kStartMark and kEndMark are the blue and green points that the end-point captions in
// ShowEndPoints name.
constexpr TColor kSelectedBox = 255;
constexpr TColor kOtherBox = 0xFFFFFF;
constexpr TColor kCurrentBox = 0xFFFF;
constexpr TColor kStartMark = 0xFF0000;
constexpr TColor kEndMark = 0x8000;

// Pixel coordinate by truncation, so 3.9 becomes 3.
int Px(double v) { return TruncToInt(v); }

// Coordinate converted to whole millimetres by truncating the quotient, so part of a millimetre is
// dropped.
AnsiString WholeMm(double um) { return IntToStr(TruncToInt(um / UmPerMm)); }

// "#.00": two decimals and no leading zero before the point.
AnsiString DistanceText(double mm) {
  // 0.5 gives "0.50" and then ".50"; 12.3 gives "12.30" and keeps its digits, since only a leading
  // "0." is cut.
  AnsiString text = FormatFloat("0.00", mm);
  if (text.rfind("0.", 0) == 0) text.erase(0, 1);
  return text;
}

// May be null, so every caller checks it before use.
CLayData* Document() { return ActiveDocument; }

}  // namespace

TfrmChangeArr::TfrmChangeArr(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmChangeArr");
  SetCaption("对象顺序");
  SetBorderStyle(bsDialog);
  SetBounds(0, 0, 566, 445);
  GroupBox1 = MakeCaptioned<TGroupBox>(this, this, "GroupBox1", "对象选择", 8, 8, 130, 330);
  lstboxObjects = Make<TListBox>(this, GroupBox1, "lstboxObjects", 8, 20, 114, 270);
  btnUp = MakeCaptioned<TButton>(this, GroupBox1, "btnUp", "▲", 8, 296, 54, 25);
  btnDown = MakeCaptioned<TButton>(this, GroupBox1, "btnDown", "▼", 68, 296, 54, 25);
  btnTJ = MakeCaptioned<TButton>(this, this, "btnTJ", "推荐", 8, 345, 60, 25);
  btnApply = MakeCaptioned<TButton>(this, this, "btnApply", "应用", 76, 345, 60, 25);
  // Stays off until MoveEntry or a drop changes the order; btnApplyClick turns it off again.
  btnApply->SetEnabled(false);
  btQuit = MakeCaptioned<TButton>(this, this, "btQuit", "退出", 8, 380, 128, 25);
  btQuit->SetModalResult(mrCancel);
  btQuit->SetCancel(true);
  pl3 = Make<TPanel>(this, this, "pl3", 146, 8, 251, 251);
  Img = Make<TPaintBox>(this, pl3, "Img", 8, 8, 235, 235);
  pl4 = Make<TPanel>(this, this, "pl4", 146, 265, 236, 172);
  StaticText1 = MakeCaptioned<TStaticText>(this, pl4, "StaticText1",
                                           "当前对象终点与各对象起点的距离：", 4, 4, 228, 18);
  lbLength = Make<TListBox>(this, pl4, "lbLength", 4, 24, 228, 144);
  // Shows the distances only; the user does not pick from it.
  lbLength->SetEnabled(false);
  GroupBox5 = MakeCaptioned<TGroupBox>(this, this, "GroupBox5", "区域信息：", 404, 8, 154, 90);
  lbQD = MakeLabel(this, GroupBox5, "lbQD", "起点：", 6, 20, 144);
  lbZD = MakeLabel(this, GroupBox5, "lbZD", "终点：", 6, 42, 144);
  lbZYDX = MakeLabel(this, GroupBox5, "lbZYDX", "最优对象：", 6, 64, 144);
  gbTZ = MakeCaptioned<TGroupBox>(this, this, "gbTZ", "对象顺序对换：", 404, 104, 154, 110);
  MakeLabel(this, gbTZ, "Label1", "对象:", 6, 24, 40);
  MakeLabel(this, gbTZ, "Label2", "对象:", 6, 52, 40);
  cb00 = Make<TComboBox>(this, gbTZ, "cb00", 48, 20, 100, 21);
  cb01 = Make<TComboBox>(this, gbTZ, "cb01", 48, 48, 100, 21);
  cb00->SetStyle(csDropDownList);
  cb01->SetStyle(csDropDownList);
  btnExchange = MakeCaptioned<TButton>(this, gbTZ, "btnExchange", "对换", 48, 78, 100, 25);
  panelGraphView = Make<TPanel>(this, this, "panelGraphView", 386, 262, 177, 177);
  panelGraphView->SetColor(clBlack);
  pntboxPropPrev = Make<TPaintBox>(this, panelGraphView, "pntboxPropPrev", 0, 0, 177, 177);

  pntboxPropPrev->OnPaint = [this](TObject* s) { pntboxPropPrevPaint(s); };
  lstboxObjects->OnClick = [this](TObject* s) { lstboxObjectsClick(s); };
  lstboxObjects->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    lstboxObjectsMouseDown(s, b, sh, x, y);
  };
  lstboxObjects->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
    lstboxObjectsMouseMove(s, sh, x, y);
  };
  lstboxObjects->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    lstboxObjectsMouseUp(s, b, sh, x, y);
  };
  Img->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    ImgMouseUp(s, b, sh, x, y);
  };
  btnUp->OnClick = [this](TObject* s) { btnUpClick(s); };
  btnDown->OnClick = [this](TObject* s) { btnDownClick(s); };
  btnApply->OnClick = [this](TObject* s) { btnApplyClick(s); };
  btnExchange->OnClick = [this](TObject* s) { btnExchangeClick(s); };
  OnActivate = [this](TObject* s) { FormActivate(s); };
  forms::CentreOnScreen(*this);
  // Assigned only after every control exists and just before DoCreate, so FormCreate can draw and
  // fill them.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  DoCreate();
}

// Parses the number after the first blank: "对象 3" gives 2. Text with no blank, a non-number or a
// number below 1 gives -1. The list and both combo boxes share this text form.
std::int32_t TfrmChangeArr::ObjectOfEntry(const AnsiString& text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return -1;
  int number = 0;
  if (!TryStrToInt(text.substr(blank + 1), number) || number < 1) return -1;
  return number - 1;
}

// -1 when nothing is selected, there is no document, or ObjectAt finds no object for the parsed
// index.
std::int32_t TfrmChangeArr::CurrentObject() const {
  const int entry = lstboxObjects->ItemIndex();
  if (entry < 0 || entry >= lstboxObjects->Items->Count()) return -1;
  const std::int32_t index = ObjectOfEntry(lstboxObjects->Items->Strings(entry));
  return Document() && Document()->ObjectAt(index) ? index : -1;
}

double TfrmChangeArr::FitOverview() {
  // Scale from the field height to the image height; the width follows the field's aspect. A field
  // 100000 high and 200000 wide with a 235-pixel image gives 0.00235 and a width of 470. A zero
  // height gives scale 0 and an empty image.
  ImgScale = FieldHeightUm > 0 ? Img->Height() / static_cast<double>(FieldHeightUm) : 0;
  Img->SetWidth(TruncToInt(FieldWidthUm * ImgScale));
  // Image sits 8 pixels from the panel's left, so 16 keeps an equal margin on both sides.
  pl3->SetWidth(Img->Width() + 16);
  ClearOverview();
  return ImgScale;
}

void TfrmChangeArr::ClearOverview() {
  TCanvas* c = Img->Canvas;
  c->Brush->Style = bsSolid;
  c->Brush->Color = clBlack;
  c->FillRect(Rect(0, 0, Img->Width(), Img->Height()));
  c->Brush->Color = clWhite;
  c->FrameRect(Rect(0, 0, Img->Width(), Img->Height()));
}

// Rebuilds all three lists in document order. After a reorder the entries are numbered 1..n again,
// so an entry's number is its position.
void TfrmChangeArr::FillLists() {
  lstboxObjects->Items->Clear();
  cb00->Items->Clear();
  cb01->Items->Clear();
  CLayData* doc = Document();
  if (!doc) return;
  for (std::int32_t i = 0; i < doc->ObjectCount; ++i) {
    const AnsiString text = "对象 " + IntToStr(i + 1);
    lstboxObjects->Items->Add(text);
    cb00->Items->Add(text);
    cb01->Items->Add(text);
  }
}

// The scale is set before anything is drawn. With no document or no objects the lists stay empty.
void TfrmChangeArr::FormCreate(TObject*) {
  FitOverview();
  CLayData* doc = Document();
  if (!doc || doc->ObjectCount < 1) return;
  FillLists();
  // Boxes are refreshed before drawing and hit tests read them.
  doc->UpdateBounds();
  int current = 0;
  for (const CObjectData* o = doc->Head; o; o = o->Next)
    if (o->Selected) {
      // The first selected object becomes current; with none selected it is object 0. Its index is
      // used as a list row, which matches because FillLists just wrote the rows in document order.
      current = o->Index;
      break;
    }
  lstboxObjects->SetItemIndex(current);
  pntboxPropPrev->Invalidate();
  DrawAllBoxes();
  DrawObjectBox(current, kCurrentBox);
  UpdateMoveButtons();
}

void TfrmChangeArr::FormActivate(TObject*) { pntboxPropPrev->Invalidate(); }

// Besides the box, this rewrites the end-point captions and the distance list. Whichever object is
// drawn last decides what those show.
void TfrmChangeArr::DrawObjectBox(std::int32_t index, TColor colour) {
  const CObjectData* o = Document() ? Document()->ObjectAt(index) : nullptr;
  if (!o) return;
  TCanvas* c = Img->Canvas;
  const TRect r = Rect(Px(o->Box.x0 * ImgScale), Px(o->Box.y0 * ImgScale),
                       Px(o->Box.x1 * ImgScale), Px(o->Box.y1 * ImgScale));
  c->Brush->Style = bsClear;
  c->Pen->Color = colour;
  c->Pen->Mode = pmCopy;
  c->Pen->Style = psSolid;
  c->Rectangle(r);
  c->Font->Color = colour;
  c->TextOut(r.Left, r.Top, IntToStr(index + 1));
  ShowEndPoints(index);
  ListDistances(index);
}

// Selected objects are drawn in kSelectedBox and the others in kOtherBox. Callers draw the current
// object afterwards so that the captions describe it.
void TfrmChangeArr::DrawAllBoxes() {
  if (!Document()) return;
  for (const CObjectData* o = Document()->Head; o; o = o->Next)
    DrawObjectBox(o->Index, o->Selected ? kSelectedBox : kOtherBox);
}

void TfrmChangeArr::RedrawOverview() {
  ClearOverview();
  DrawAllBoxes();
  const std::int32_t current = CurrentObject();
  if (current >= 0) DrawObjectBox(current, kCurrentBox);
}

void TfrmChangeArr::ShowEndPoints(std::int32_t index) {
  const CObjectData* o = Document() ? Document()->ObjectAt(index) : nullptr;
  DPOINT start, end;
  // An object with no end points leaves the captions and marks from the previous object.
  if (!o || !o->GetEndPoints(start, end)) return;
  lbQD->SetCaption("起点：(" + WholeMm(start.x) + "," + WholeMm(start.y) + ")蓝色点表示");
  lbZD->SetCaption("终点：(" + WholeMm(end.x) + "," + WholeMm(end.y) + ")绿色点表示");
  DrawPointMark(kStartMark, start);
  DrawPointMark(kEndMark, end);
}

void TfrmChangeArr::DrawPointMark(TColor colour, DPOINT point) {
  TCanvas* c = Img->Canvas;
  c->Brush->Style = bsClear;
  c->Pen->Color = colour;
  const double x = point.x * ImgScale, y = point.y * ImgScale;
  // A 4-pixel square centred on the point.
  c->Rectangle(Px(x - 2), Px(y - 2), Px(x + 2), Px(y + 2));
}

void TfrmChangeArr::ListDistances(std::int32_t index) {
  lbLength->Items->Clear();
  CLayData* doc = Document();
  const CObjectData* o = doc ? doc->ObjectAt(index) : nullptr;
  DPOINT start, end;
  if (!o || !o->GetEndPoints(start, end)) return;
  std::int32_t nearest = -1;
  double best = 0;
  for (const CObjectData* other = doc->Head; other; other = other->Next) {
    DPOINT s, e;
    if (other == o || !other->GetEndPoints(s, e)) continue;
    // Distance from this object's end to the other's start, in millimetres.
    const double mm = std::hypot(s.x - end.x, s.y - end.y) / UmPerMm;
    lbLength->Items->Add(IntToStr(other->Index + 1) + ":  " + DistanceText(mm));
    // Smallest distance wins; on a tie the earlier object in list order stays.
    if (nearest < 0 || mm < best) {
      nearest = other->Index;
      best = mm;
    }
  }
  // When no other object has end points, the caption keeps its previous text.
  if (nearest >= 0) lbZYDX->SetCaption("最优对象：Object " + IntToStr(nearest + 1));
}

void TfrmChangeArr::pntboxPropPrevPaint(TObject*) {
  TCanvas* c = pntboxPropPrev->Canvas;
  c->Brush->Style = bsSolid;
  c->Brush->Color = clBlack;
  c->FillRect(Rect(0, 0, pntboxPropPrev->Width(), pntboxPropPrev->Height()));
  CLayData* doc = Document();
  CObjectData* o = doc ? doc->ObjectAt(CurrentObject()) : nullptr;
  if (!o || o->Box.IsEmpty()) return;
  const double w = o->Box.x1 - o->Box.x0, h = o->Box.y1 - o->Box.y0;
  const int W = panelGraphView->Width(), H = panelGraphView->Height();
  const double larger = std::max(w, h);
  if (!(larger > 0)) return;
  // s is document units per pixel, fitting the longer side into the panel less 10 pixels. A box
  // 1000 wide and 500 high in a 177-pixel panel gives s = 1000/167, about 5.99, so left = 5 - x0/s
  // and top = (177 - 83.5)/2 - y0/s.
  const double s = larger / ((w > h ? W : H) - 10);
  // The document origin at the paint box's origin, the box 5 pixels inside along its longer
  // side and centred along the other.
  const double left = (w > h ? 5 : (W - w / s) / 2) - o->Box.x0 / s;
  const double top = (w > h ? (H - h / s) / 2 : 5) - o->Box.y0 / s;
  // Paint box is made as large as the whole field at this scale plus the panel, so the object lies
  // inside it wherever it is.
  const int fullW = TruncToInt(FieldWidthUm / s) + W, fullH = TruncToInt(FieldHeightUm / s) + H;
  // Only moved and refilled when its position changes.
  if (pntboxPropPrev->Left() != TruncToInt(left) || pntboxPropPrev->Top() != TruncToInt(top)) {
    pntboxPropPrev->SetBounds(TruncToInt(left), TruncToInt(top), fullW, fullH);
    c->FillRect(Rect(0, 0, fullW, fullH));
  }
  const std::int32_t colour = o->PenColour();
  const double scale = ViewScale;
  // Pen colour and ViewScale are swapped in for the paint call and restored right after, so the
  // document's own drawing is unchanged.
  o->PenColour() = kEndMark;
  ViewScale = s;
  o->Paint(pntboxPropPrev->Canvas, 0);
  o->PenColour() = colour;
  ViewScale = scale;
}

// With no selection ItemIndex is -1, which leaves both buttons off.
void TfrmChangeArr::UpdateMoveButtons() {
  const int entry = lstboxObjects->ItemIndex(), last = lstboxObjects->Items->Count() - 1;
  btnUp->SetEnabled(entry > 0);
  btnDown->SetEnabled(entry >= 0 && entry < last);
}

void TfrmChangeArr::lstboxObjectsClick(TObject*) {
  RedrawOverview();
  UpdateMoveButtons();
  pntboxPropPrev->Invalidate();
}

void TfrmChangeArr::ImgMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft || !Document()) return;
  for (const CObjectData* o = Document()->Head; o; o = o->Next) {
    // First object in document order whose scaled box contains the point, edges included.
    if (X < Px(o->Box.x0 * ImgScale) || X > Px(o->Box.x1 * ImgScale) ||
        Y < Px(o->Box.y0 * ImgScale) || Y > Px(o->Box.y1 * ImgScale))
      continue;
    // Row is found by text because the list order may differ from document order.
    const int entry = lstboxObjects->Items->IndexOf("对象 " + IntToStr(o->Index + 1));
    if (entry < 0) return;
    lstboxObjects->SetItemIndex(entry);
    RedrawOverview();
    pntboxPropPrev->Invalidate();
    btnUp->SetEnabled(o->Index > 0);
    btnDown->SetEnabled(o->Index < Document()->ObjectCount - 1);
    return;
  }
}

// Changes the list only; the document is not reordered until Apply.
void TfrmChangeArr::MoveEntry(int by) {
  const int entry = lstboxObjects->ItemIndex(), other = entry + by;
  if (entry < 0 || other < 0 || other >= lstboxObjects->Items->Count()) return;
  lstboxObjects->Items->Exchange(entry, other);
  lstboxObjects->SetItemIndex(other);
  btnApply->SetEnabled(true);
  UpdateMoveButtons();
}

void TfrmChangeArr::btnUpClick(TObject*) { MoveEntry(-1); }
void TfrmChangeArr::btnDownClick(TObject*) { MoveEntry(1); }

void TfrmChangeArr::lstboxObjectsMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
  // -1 when the press is not on an entry.
  DragIndex = lstboxObjects->ItemAtPos(Point(X, Y), true);
}

void TfrmChangeArr::lstboxObjectsMouseMove(TObject*, TShiftState, int X, int Y) {
  if (DragIndex < 0 || DragIndex >= lstboxObjects->Items->Count()) {
    lstboxObjects->SetHint("");
    return;
  }
  // Hint shows the dragged entry only while the pointer stays 2 pixels inside the list.
  const bool inside = X >= 2 && Y >= 2 && X <= lstboxObjects->Width() - 2 &&
                      Y <= lstboxObjects->Height() - 2;
  lstboxObjects->SetHint(inside ? lstboxObjects->Items->Strings(DragIndex) : AnsiString());
  lstboxObjects->SetShowHint(inside);
}

void TfrmChangeArr::lstboxObjectsMouseUp(TObject*, TMouseButton, TShiftState, int X, int Y) {
  const int count = lstboxObjects->Items->Count();
  if (DragIndex < 0 || DragIndex >= count) {
    DragIndex = -1;
    return;
  }
  const bool outside =
      X < 0 || Y < 0 || X >= lstboxObjects->Width() || Y >= lstboxObjects->Height();
  // A drop outside the list moves the entry to the top; a drop below the last entry moves it to
  // the end.
  int target = outside ? 0 : lstboxObjects->ItemAtPos(Point(X, Y), true);
  if (target < 0) target = count - 1;
  const AnsiString text = lstboxObjects->Items->Strings(DragIndex);
  // Delete then Insert, so target is the entry's final row: moving row 0 of 5 onto row 3 leaves it
  // at row 3. A click without moving re-inserts at the same row and still enables Apply.
  lstboxObjects->Items->Delete(DragIndex);
  lstboxObjects->Items->Insert(target, text);
  lstboxObjects->SetItemIndex(target);
  btnApply->SetEnabled(true);
  // Reset so that later mouse moves show no hint.
  DragIndex = -1;
}

void TfrmChangeArr::btnApplyClick(TObject*) {
  CLayData* doc = Document();
  const int count = lstboxObjects->Items->Count();
  if (!doc || count < 1) return;
  if (Application->MessageBox("真的要按这个对象顺序标刻吗？", "确认", MB_OKCANCEL) != IDOK)
    return;
  std::vector<std::int32_t> order;
  // order[i] is the object index parsed from the entry now at row i.
  for (int i = 0; i < count; ++i) order.push_back(ObjectOfEntry(lstboxObjects->Items->Strings(i)));
  const int entry = lstboxObjects->ItemIndex();
  {
    // The step is taken before the reorder, inside its scope.
    CEditStep step(*doc);
    step.Take();
    doc->ReorderObjects(order);
  }
  // Entries are renumbered and the same row stays selected.
  FillLists();
  lstboxObjects->SetItemIndex(entry);
  RedrawOverview();
  pntboxPropPrev->Invalidate();
  btnApply->SetEnabled(false);
}

// Identity order with a and b exchanged: four objects with a = 0 and b = 2 give {2, 1, 0, 3}. No
// edit step is taken here; btnExchangeClick wraps the call in one.
void TfrmChangeArr::SwapObjects(std::int32_t a, std::int32_t b) {
  CLayData* doc = Document();
  if (!doc || !doc->ObjectAt(a) || !doc->ObjectAt(b)) return;
  std::vector<std::int32_t> order;
  for (std::int32_t i = 0; i < doc->ObjectCount; ++i) order.push_back(i == a ? b : i == b ? a : i);
  doc->ReorderObjects(order);
}

void TfrmChangeArr::btnExchangeClick(TObject*) {
  CLayData* doc = Document();
  if (!doc) return;
  const std::int32_t a = ObjectOfEntry(cb00->Text()), b = ObjectOfEntry(cb01->Text());
  // Entries that do not parse, objects ObjectAt does not find, or the same object twice return
  // without asking.
  if (!doc->ObjectAt(a) || !doc->ObjectAt(b) || a == b) return;
  if (Application->MessageBox("真的要将这两个对象顺序对换吗？", "确认", MB_OKCANCEL) != IDOK)
    return;
  {
    CEditStep step(*doc);
    step.Take();
    SwapObjects(a, b);
  }
  // Lists are not refilled: entries name positions, and those do not change.
  RedrawOverview();
  pntboxPropPrev->Invalidate();
}
