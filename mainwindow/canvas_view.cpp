// The canvas view: the paint box pboxLayer stands for the whole marking field inside the
// scroll box scrboxLayerPaint, so zooming resizes it and panning moves it. ViewScale is
// always the field width over the paint box width. Also the paint handler, the XOR
// selection frame and rubber band, the view commands and the selection feedback.
#include <vector>

#include "document/edit_step.h"
#include "document/globals.h"
#include "document/field_size.h"
#include "document/lay_data.h"
#include "document/object_data.h"
#include "document/parameter_array.h"
#include "mainwindow/main_form.h"
#include "marking/system_parameters.h"

BYTE DragState = dsIdle;

namespace {
// Keeps a view size usable: a window smaller than the margin still gets a one-pixel view
// instead of a zero or negative width that ViewScale would divide by.
int AtLeastOne(int v) { return v < 1 ? 1 : v; }

void SetViewScale(int paintWidth) {
  ViewScale = static_cast<double>(FieldWidthUm) / AtLeastOne(paintWidth);
}

}  // namespace

double FieldSizeMm(SystemIniKey key) {
  return SystemParameters ? SystemParameters->GetFloat(key) : 0.0;
}

AnsiString FieldSizeText(const char* prefix, const char* separator) {
  return prefix + Format("%.2f", FieldSizeMm("MarkMaxX")) + separator +
         Format("%.2f", FieldSizeMm("MarkMaxY")) + ") mm";
}

DPOINT FieldMillimetres(double xUm, double yUm) {
  return {xUm / UmPerMm - FieldSizeMm("MarkMaxX") / 2, FieldSizeMm("MarkMaxY") / 2 - yUm / UmPerMm};
}

void TMainForm::RefreshSelBoxPx() {
  if (!ActiveDocument || !(ViewScale > 0)) return;
  const DBOX& box = ActiveDocument->SelectionBox;
  SelBoxPx[0] = box.x0 / ViewScale;
  SelBoxPx[1] = box.y0 / ViewScale;
  SelBoxPx[2] = box.x1 / ViewScale;
  SelBoxPx[3] = box.y1 / ViewScale;
}

void TMainForm::FitView() {
  if (FieldHeightUm == 0) return;
  const double aspect = static_cast<double>(FieldWidthUm) / FieldHeightUm;
  const int cw = scrboxLayerPaint->ClientWidth(), ch = scrboxLayerPaint->ClientHeight();
  const int aw = AtLeastOne(cw - 20), ah = AtLeastOne(ch - 20);
  int width, height;
  if (aspect > static_cast<double>(aw) / ah) {
    width = aw;
    height = AtLeastOne(TruncToInt(aw / aspect));
  } else {
    height = ah;
    width = AtLeastOne(TruncToInt(ah * aspect));
  }
  pboxLayer->SetBounds((cw - 2 - width) / 2, (ch - 2 - height) / 2, width, height);
  SetViewScale(width);
  RefreshSelBoxPx();
}

void TMainForm::ZoomView(int percent, int x, int y) {
  const int width = pboxLayer->Width(), height = pboxLayer->Height();
  const int cw = scrboxLayerPaint->ClientWidth(), ch = scrboxLayerPaint->ClientHeight();
  if (percent < 0 && (width < cw / 5 || height < ch / 5)) return;
  if (percent >= 0 && (static_cast<long long>(cw) * 100 < width ||
                       static_cast<long long>(ch) * 100 < height))
    return;
  if (x < 0) x = cw / 2 - pboxLayer->Left();
  if (y < 0) y = ch / 2 - pboxLayer->Top();
  const long long factor = percent + 100;
  const long long w = width * factor / 100, h = height * factor / 100;
  // A paint box shrunk to nothing would make the scale infinite.
  if (w < 1 || h < 1 || cw < 1 || static_cast<double>(w) / cw > 150) return;
  const int W = static_cast<int>(w), H = static_cast<int>(h);
  const long long sx = factor * x / 100, sy = factor * y / 100;
  const int left = cw < W ? static_cast<int>(cw / 2 - sx) : (cw - W) / 2;
  const int top = ch < H ? static_cast<int>(ch / 2 - sy) : (ch - H) / 2;
  pboxLayer->SetBounds(left, top, W, H);
  SetViewScale(W);
  if (ActiveDocument && ActiveDocument->SelectedCount > 0) RefreshSelBoxPx();
}

void TMainForm::spbnFullGraphClick(TObject* Sender) {
  if (!Sender) return;
  const int cw = scrboxLayerPaint->ClientWidth(), ch = scrboxLayerPaint->ClientHeight();
  if (cw < 1 || ch < 1) return;
  const double a = static_cast<double>(AtLeastOne(pboxLayer->Width())) /
                   AtLeastOne(pboxLayer->Height());
  const double c = static_cast<double>(cw) / ch;
  if (a > c) {
    const int height = AtLeastOne(RoundHalfUp(cw / a));
    pboxLayer->SetBounds(0, (ch - height) / 2, cw, height);
  } else {
    const int width = AtLeastOne(RoundHalfUp(ch * a));
    pboxLayer->SetBounds((cw - width) / 2, 0, width, ch);
  }
  SetViewScale(pboxLayer->Width());
  RefreshSelBoxPx();
}

void TMainForm::spbnToolZoomInClick(TObject* Sender) {
  if (Sender) ZoomView(20, -1, -1);
}

void TMainForm::spbnToolZoomOutClick(TObject* Sender) {
  if (Sender) ZoomView(-20, -1, -1);
}

void TMainForm::spbnToolZoomClick(TObject* Sender) {
  if (!Sender) return;
  Button("spbnToolZoom")->SetDown(true);
  DragState = dsIdle;
  if (ActiveDocument && ActiveDocument->SelectedCount > 0) DeselectAll();
  Panel(StatusPanelHint)->SetText(FieldSizeText("打标范围: (宽:", "，高："));
  CurrentTool = tcZoom;
  pboxLayer->SetCursor(crCross);
}

void TMainForm::spbnRefreshClick(TObject*) {
  DropObjectsWithoutCurves();
  pboxLayer->Invalidate();
}

// The selection keeps its order and names only the objects that remain, at their new places
// (deleting by index alone would leave entries naming other objects or none).
void TMainForm::DropObjectsWithoutCurves() {
  if (!ActiveDocument) return;
  const auto dropped = [](const CObjectData* object) {
    return object->SegmentCount < 1 && !object->IsUnbuilt();  // kept until it can be built
  };
  std::vector<std::int32_t> doomed;
  for (std::int32_t i = 0; i < ActiveDocument->ObjectCount; ++i)
    if (const CObjectData* object = ActiveDocument->ObjectAt(i); object && dropped(object))
      doomed.push_back(i);
  if (doomed.empty()) return;
  std::vector<CObjectData*> selected;
  for (std::int32_t index : ActiveDocument->SelectedIndexes)
    if (CObjectData* object = ActiveDocument->ObjectAt(index); object && !dropped(object))
      selected.push_back(object);
  ActiveDocument->DeleteObjects(doomed);
  if (ActiveDocument->SelectedCount <= 0) return;
  ActiveDocument->ClearSelection();
  for (const CObjectData* object : selected) ActiveDocument->SelectedIndexes.push_back(object->Index);
  ActiveDocument->SelectedCount = static_cast<std::int32_t>(selected.size());
  ActiveDocument->SelectionBounds();
  RefreshSelBoxPx();
}

void TMainForm::pboxLayerPaint(TObject* Sender) {
  if (!Sender) return;
  TCanvas* canvas = pboxLayer->Canvas;
  canvas->Brush->Color = clRed;
  canvas->Brush->Style = bsSolid;
  canvas->FrameRect(Rect(0, 0, pboxLayer->Width(), pboxLayer->Height()));
  if (!ActiveDocument) return;
  ActiveDocument->PaintAll();
  if (ActiveDocument->SelectedCount > 0) DrawSelectionFrame(canvas);
  if (CurrentTool == tcLines && PolyCount >= 2 && ViewScale > 0) {
    canvas->Pen->Style = psSolid;
    canvas->Pen->Mode = pmCopy;
    canvas->Pen->Color = clBlack;
    canvas->MoveTo(TruncToInt(PolyPoints[0].x / ViewScale), TruncToInt(PolyPoints[0].y / ViewScale));
    for (int i = 1; i < PolyCount; ++i)
      canvas->LineTo(TruncToInt(PolyPoints[i].x / ViewScale), TruncToInt(PolyPoints[i].y / ViewScale));
    LastPointPx = {PolyPoints[PolyCount - 1].x / ViewScale, PolyPoints[PolyCount - 1].y / ViewScale};
    // The rubber line is XOR-drawn so that the next mouse move erases it.
    canvas->Pen->Style = psDot;
    canvas->Pen->Mode = pmXor;
    canvas->Pen->Color = clLime;
    canvas->Brush->Style = bsClear;
    canvas->MoveTo(TruncToInt(LastPointPx.x), TruncToInt(LastPointPx.y));
    canvas->LineTo(TruncToInt(RubberEndPx.x), TruncToInt(RubberEndPx.y));
  }
}

void TMainForm::DrawSelectionFrame(TCanvas* canvas) {
  const int x0 = RoundHalfUp(SelBoxPx[0]), y0 = RoundHalfUp(SelBoxPx[1]);
  const int x1 = RoundHalfUp(SelBoxPx[2]), y1 = RoundHalfUp(SelBoxPx[3]);
  const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  canvas->Pen->Color = clAqua;
  canvas->Pen->Mode = pmXor;
  canvas->Pen->Style = psSolid;
  canvas->Pen->Width = 1;
  canvas->Brush->Style = bsClear;
  const TPoint outline[] = {Point(x0 - 2, y0 - 2), Point(x1 + 2, y0 - 2), Point(x1 + 2, y1 + 2),
                            Point(x0 - 2, y1 + 2), Point(x0 - 2, y0 - 2)};
  canvas->Polyline(outline, 5);
  canvas->Brush->Style = bsSolid;
  canvas->Brush->Color = clAqua;
  canvas->Rectangle(x0, y0, x0 + 8, y0 + 8);
  canvas->Rectangle(x1, y0, x1 - 8, y0 + 8);
  canvas->Rectangle(x1, y1, x1 - 8, y1 - 8);
  canvas->Rectangle(x0, y1, x0 + 8, y1 - 8);
  canvas->Rectangle(cx - 3, y0, cx + 3, y0 + 8);
  canvas->Rectangle(cx - 3, y1 - 8, cx + 3, y1);
  canvas->Rectangle(x0, cy - 3, x0 + 8, cy + 3);
  canvas->Rectangle(x1 - 8, cy - 3, x1, cy + 3);
  canvas->Ellipse(cx - 6, cy - 6, cx + 6, cy + 6);
}

void TMainForm::DrawRubberBand() {
  TCanvas* canvas = pboxLayer->Canvas;
  canvas->Pen->Color = clAqua;
  canvas->Pen->Mode = pmXor;
  canvas->Pen->Style = psDot;
  canvas->Pen->Width = 1;
  canvas->Brush->Style = bsClear;
  canvas->Rectangle(RubberRect.Left, RubberRect.Top, RubberRect.Right, RubberRect.Bottom);
}

void TMainForm::ShowMousePosition(int x, int y) {
  const double ux = (x * ViewScale - FieldWidthUm * 0.5) * 0.001;
  const double uy = -(y * ViewScale - FieldHeightUm * 0.5) * 0.001;
  pboxLayer->SetHint("鼠标位置 X: " + FormatFloat("0.000", ux) + " Y: " + FormatFloat("0.000", uy));
  // The status line takes the hint now, before the tool writes its own text: a drag's
  // range must not be overwritten when the layer passes the hint on after the handler.
  Application->SetHint(GetLongHint(pboxLayer->Hint()));
}

void TMainForm::DeselectAll() {
  if (!ActiveDocument) return;
  DeselectObjects(*ActiveDocument);
  pboxLayer->Invalidate();
}

void TMainForm::ShowSelectionRange() {
  if (!ActiveDocument || ActiveDocument->SelectedCount <= 0) return;
  const DBOX& box = ActiveDocument->SelectionBox;
  const DPOINT p0 = FieldMillimetres(box.x0, box.y0), p1 = FieldMillimetres(box.x1, box.y1);
  auto f = [](double v) { return Format("%.2f", v); };
  Panel(StatusPanelHint)->SetText("范围：(" + f(p0.x) + "," + f(p0.y) + "),(" + f(p1.x) + "," +
                                  f(p1.y) + ")   宽：" + f(p1.x - p0.x) + "， 高：" +
                                  f(p0.y - p1.y) + "  (mm)");
}

void TMainForm::UpdateUndoRedoButtons() {
  if (!ActiveDocument) return;
  Button("spbnRedo")->SetEnabled(ActiveDocument->CanRedo());
  Button("spbnUndo")->SetEnabled(ActiveDocument->CanUndo());
}

// The buttons follow every step of the drawing on screen; a step undone by its failure also
// shows the drawing and selection it brought back.
void FollowUndoRing(CLayData& doc, RingChange change) {
  if (!MainForm || &doc != ActiveDocument) return;
  MainForm->UpdateUndoRedoButtons();
  if (change != RingChange::StepRolledBack) return;
  MainForm->RefreshSelBoxPx();
  MainForm->pboxLayer->Invalidate();
}
