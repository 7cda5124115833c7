// The canvas mouse handlers and the tools that do not draw: the arrow tool (click and
// chooser selection, rubber band, moving the selection by its centre mark and resizing it
// by its eight handles) and the hand tool (panning). While dragging only the XOR frame
// moves; the objects follow on the release, after the undo snapshot.
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "document/edit_step.h"
#include "document/field_size.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/selected_objects.h"
#include "mainwindow/canvas_drawing.h"
#include "mainwindow/main_form.h"
#include "marking/layer_mark.h"
#include "marking/marking_run.h"
#include "marking/system_parameters.h"

namespace {

// These are flag bits of MoveSelection. With kMicrometres the offset is not multiplied by
// ViewScale. With kToCorner the selection box's corner is subtracted, so the offset names where
// that corner goes rather than how far it moves.
constexpr int kMicrometres = 0x10;
constexpr int kToCorner = 0x01;

// The release ends in the idle state however it ends (an exception of the chooser, a
// refused allocation).
struct EndDrag {
  ~EndDrag() { DragState = dsIdle; }
};

bool InRange(int v, int lo, int hi) { return lo <= v && v <= hi; }

// |trunc(edge − mouse)|, the distance the press compares.
int Gap(double edge, int mouse) { return std::abs(TruncToInt(edge - mouse)); }

// True for the eight press states of the resize handles, which hold until the first move turns
// them into dragging states.
bool PressedResizeState(BYTE s) {
  switch (s) {
    case dsTopPressed: case dsBottomPressed: case dsTopRightPressed: case dsBottomLeftPressed:
    case dsRightPressed: case dsLeftPressed: case dsBottomRightPressed: case dsTopLeftPressed:
      return true;
    default:
      return false;
  }
}

// A dragging state is a press state plus kPressToDrag. Subtracting only when s is at least that
// offset keeps a smaller state from wrapping into a press state when the result is converted back
// to BYTE.
bool DraggingResizeState(BYTE s) { return s >= kPressToDrag && PressedResizeState(s - kPressToDrag); }

// A moving minimum (x0 or y0) keeps the box inside the paint box and more than 2 pixels wide.
double ClampMinimum(double min, double max, double d) {
  // Example with min 10 and max 50: a d of -15 would pass 0, so d becomes -9 and the edge stops at
  // pixel 1. A d of 45 would cross the other edge, so d becomes 38 and the edge stops at 48, 2
  // short of max.
  if (min + d > 0) {
    if (!(max - 2 > min + d)) d = max - 2 - min;
  } else {
    d = 1 - min;
  }
  return d;
}

// This mirrors ClampMinimum for x1 or y1, with min 10, max 50 and size 100 as the example. A d of
// 60 becomes 49, so the edge stops at 99, one inside the paint box. A d of -45 becomes -38, so the
// edge stops at 12, 2 past min.
double ClampMaximum(double min, double max, double d, int size) {
  if (min + 2 < max + d) {
    if (!(size > max + d)) d = size - max - 1;
  } else {
    d = min + 2 - max;
  }
  return d;
}

// A shift of the whole box along one axis, kept inside the paint box.
double ClampShift(double min, double max, double d, int size) {
  if (min + d > 0) {
    if (!(size > max + d)) d = size - max - 1;
  } else {
    d = 1 - min;
  }
  return d;
}

// The factor of one axis: new extent over old; 1 when the old extent gives none.
double Factor(double newExtent, double oldExtent) {
  // The negated test also sends a NaN extent to 1. A quotient that overflows is caught below, so
  // scaling never receives a non-finite factor.
  if (!(oldExtent != 0)) return 1.0;
  const double f = newExtent / oldExtent;
  return std::isfinite(f) ? f : 1.0;
}

AnsiString Mm(double v) { return Format("%.2f", v); }

// A canvas pixel in millimetres from the field centre, y up.
double PixelMmX(double px) {
  // The pixel is converted to field units by ViewScale, then to millimetres by w over
  // FieldWidthUm, then shifted so the centre reads 0. With w 100, FieldWidthUm 100000 and
  // ViewScale 200, pixel 250 gives 50 - 50 = 0.
  const double w = FieldSizeMm("MarkMaxX");
  return FieldWidthUm != 0 ? px * ViewScale * w / FieldWidthUm - w / 2 : 0.0;
}
// This works as PixelMmX does with the sign turned, so a pixel above the centre (a smaller py)
// reads positive.
double PixelMmY(double py) {
  const double h = FieldSizeMm("MarkMaxY");
  return FieldHeightUm != 0 ? h / 2 - py * ViewScale * h / FieldHeightUm : 0.0;
}
// Extents skip the centre shift because they measure widths, not positions.
double PixelExtentMmX(double px) {
  return FieldWidthUm != 0 ? px * ViewScale * FieldSizeMm("MarkMaxX") / FieldWidthUm : 0.0;
}
double PixelExtentMmY(double py) {
  return FieldHeightUm != 0 ? py * ViewScale * FieldSizeMm("MarkMaxY") / FieldHeightUm : 0.0;
}

DBOX SelBoxOf(const TMainForm& form) {
  return {form.SelBoxPx[0], form.SelBoxPx[1], form.SelBoxPx[2], form.SelBoxPx[3]};
}

// Moves the XOR frame from where it is to box.
void ShowFrameAt(TMainForm& form, const DBOX& box) {
  // The frame is drawn in XOR mode, so the first call erases it at the old SelBoxPx and the second
  // draws it at box. Skipping either call leaves a stale frame on the canvas.
  TCanvas* canvas = form.pboxLayer->Canvas;
  form.DrawSelectionFrame(canvas);
  form.SelBoxPx[0] = box.x0;
  form.SelBoxPx[1] = box.y0;
  form.SelBoxPx[2] = box.x1;
  form.SelBoxPx[3] = box.y1;
  form.DrawSelectionFrame(canvas);
}

// The cursor of the handle, edge or centre mark under the mouse.
TCursor HandleCursor(const double* sel, int X, int Y) {
  // The 8-pixel bands match the handle squares DrawSelectionFrame paints. The tests run in order,
  // so an edge centre wins over a corner where the two overlap. The 12-pixel square around the
  // centre mark is tested last.
  const int x0 = TruncToInt(sel[0]), y0 = TruncToInt(sel[1]);
  const int x1 = TruncToInt(sel[2]), y1 = TruncToInt(sel[3]);
  const int cx = TruncToInt(sel[0] + sel[2]) / 2, cy = TruncToInt(sel[1] + sel[3]) / 2;
  const bool top = InRange(Y, y0, y0 + 8), bottom = InRange(Y, y1 - 8, y1);
  const bool left = InRange(X, x0, x0 + 8), right = InRange(X, x1 - 8, x1);
  if (InRange(X, cx - 3, cx + 3) && (top || bottom)) return crSizeNS;
  if ((right && top) || (left && bottom)) return crSizeNESW;
  if (InRange(Y, cy - 3, cy + 3) && (right || left)) return crSizeWE;
  if ((right && bottom) || (left && top)) return crSizeNWSE;
  if (cx - 12 <= X && X <= (sel[0] + sel[2]) / 2 + 12 && InRange(Y, cy - 12, cy + 12))
    return crHandPoint;
  return crArrow;
}

// The band starts at zero size at the press point. BandMove only starts drawing it once the mouse
// has moved more than 2 pixels away.
void StartBand(TMainForm& form, int X, int Y) {
  form.RubberRect = Rect(X, Y, X, Y);
  DragState = dsBandPressed;
}

// With nothing selected, any press starts a band. Otherwise the cursor that HandleCursor set on
// the last move decides which drag begins.
void ArrowPress(TMainForm& form, TShiftState shift, int X, int Y) {
  if (ActiveDocument->SelectedCount <= 0) {
    StartBand(form, X, Y);
    return;
  }
  const double* s = form.SelBoxPx;
  switch (form.pboxLayer->Cursor()) {
    case crHandPoint:
      DragState = dsMovePressed;
      break;
    case crSizeNS:
      // Ties go to the top edge. With y0 100, y1 200 and Y 195, the gaps are 95 and 5, so the
      // bottom edge is chosen.
      DragState = Gap(s[1], Y) > Gap(s[3], Y) ? dsBottomPressed : dsTopPressed;
      break;
    case crSizeWE:
      // Here ties go to the right edge.
      DragState = Gap(s[0], X) < Gap(s[2], X) ? dsLeftPressed : dsRightPressed;
      break;
    case crSizeNESW:
      // The corner whose two edges lie nearer wins: the gaps to top and right are summed and
      // compared with the gaps to bottom and left.
      DragState = Gap(s[1], Y) + Gap(s[2], X) > Gap(s[3], Y) + Gap(s[0], X) ? dsBottomLeftPressed
                                                                            : dsTopRightPressed;
      break;
    case crSizeNWSE:
      DragState = Gap(s[1], Y) + Gap(s[0], X) < Gap(s[3], Y) + Gap(s[2], X) ? dsTopLeftPressed
                                                                            : dsBottomRightPressed;
      break;
    default:
      // A press outside every handle with Shift held keeps the selection and starts a band.
      // Without Shift, the selection is dropped and the hint shows the field size again.
      if (shift.Contains(ssShift)) {
        StartBand(form, X, Y);
      } else {
        DragState = dsIdle;
        form.DeselectAll();
        form.Panel(StatusPanelHint)->SetText(FieldSizeText("标刻范围: (宽：", "， 高："));
      }
      return;
  }
  // DragPoint starts equal to DragStart, so a release without movement gives ReleaseMove a zero
  // offset.
  form.DragStart = form.DragPoint = Point(X, Y);
}

// This records the box as it was at the first move. Every later move is measured from this box
// rather than from the last frame shown, so clamping never accumulates.
void TakeDragReference(TMainForm& form) { form.SelBoxAtDrag = SelBoxOf(form); }

void MoveFrame(TMainForm& form, int X, int Y) {
  // The first move after the press fixes the reference box and enters the moving state.
  if (DragState == dsMovePressed) {
    TakeDragReference(form);
    DragState = dsMoving;
  }
  const DBOX& a = form.SelBoxAtDrag;
  const double dx = ClampShift(a.x0, a.x1, X - form.DragStart.x, form.pboxLayer->Width());
  const double dy = ClampShift(a.y0, a.y1, Y - form.DragStart.y, form.pboxLayer->Height());
  // When the clamps leave nothing to move, the frame and DragPoint stay as they are.
  if (dx == 0 && dy == 0) return;
  const DBOX box(a.x0 + dx, a.y0 + dy, a.x1 + dx, a.y1 + dy);
  // DragPoint records the clamped offset that the release applies to the objects, so the objects
  // move as far as the frame did, truncated to whole pixels.
  form.DragPoint = Point(TruncToInt(form.DragStart.x + dx), TruncToInt(form.DragStart.y + dy));
  ShowFrameAt(form, box);
  form.Panel(StatusPanelHint)->SetText("范围: (" + Mm(PixelMmX(box.x0)) + "," + Mm(PixelMmY(box.y0)) +
                                       "),(" + Mm(PixelMmX(box.x1)) + "," + Mm(PixelMmY(box.y1)) +
                                       ") mm");
}

// Corners follow the selection's aspect ratio: the relatively smaller displacement stays and
// the other is derived from it. An extent of 0 gives no ratio: that axis stays put and the
// other follows the mouse.
void KeepAspect(BYTE s, double& dx, double& dy) {
  const DBOX& box = ActiveDocument->SelectionBox;
  const double W = box.x1 - box.x0, H = box.y1 - box.y0;
  if (!(W > 0) || !(H > 0)) {
    if (!(W > 0)) dx = 0;
    if (!(H > 0)) dy = 0;
    return;
  }
  // The displacements are compared relative to the extents, as |dx|·H against |dy|·W with dx and
  // dy truncated. Example with W 100, H 50, a falling corner, dx 20 and dy 4: 1000 ≥ 400, so dy
  // stays and dx becomes 4·100/50 = 8.
  const double a = std::abs(TruncToInt(dx)) * H, b = std::abs(TruncToInt(dy)) * W;
  if (s == dsTopRightDragging || s == dsBottomLeftDragging) {
    // On the rising diagonal dx and dy have opposite signs, hence the minus.
    if (a >= b) dx = -dy * W / H;
    else dy = -dx * H / W;
  } else {
    if (a < b) dy = dx * H / W;
    else dx = dy * W / H;
  }
}

void ResizeFrame(TMainForm& form, int X, int Y) {
  // The first move turns the press state into its dragging state by adding kPressToDrag, and fixes
  // the reference box.
  if (PressedResizeState(DragState)) {
    TakeDragReference(form);
    DragState += kPressToDrag;
  }
  const BYTE s = DragState;
  const DBOX& a = form.SelBoxAtDrag;
  const int width = form.pboxLayer->Width(), height = form.pboxLayer->Height();
  double dx = X - form.DragStart.x, dy = Y - form.DragStart.y;
  if (s == dsTopDragging || s == dsBottomDragging) dx = 0;
  if (s == dsRightDragging || s == dsLeftDragging) dy = 0;
  const bool rising = s == dsTopRightDragging || s == dsBottomLeftDragging;
  const bool falling = s == dsBottomRightDragging || s == dsTopLeftDragging;
  // A corner dragged off its diagonal is ignored. Rising corners need dx and dy of strictly
  // opposite signs, while falling ones need the same sign or a zero.
  if (rising && dx * dy >= 0) return;
  if (falling && dx * dy < 0) return;
  // Which edges move: x0 or x1, y0 or y1.
  const bool movesX0 = s == dsBottomLeftDragging || s == dsLeftDragging || s == dsTopLeftDragging;
  const bool movesX1 = s == dsTopRightDragging || s == dsRightDragging || s == dsBottomRightDragging;
  const bool movesY0 = s == dsTopDragging || s == dsTopRightDragging || s == dsTopLeftDragging;
  const bool movesY1 = s == dsBottomDragging || s == dsBottomLeftDragging || s == dsBottomRightDragging;
  // Each moving edge is clamped to the paint box and to its 2-pixel gap before the aspect is kept.
  if (movesX0) dx = ClampMinimum(a.x0, a.x1, dx);
  if (movesX1) dx = ClampMaximum(a.x0, a.x1, dx, width);
  if (movesY0) dy = ClampMinimum(a.y0, a.y1, dy);
  if (movesY1) dy = ClampMaximum(a.y0, a.y1, dy, height);
  if (rising || falling) KeepAspect(s, dx, dy);
  DBOX box = a;
  if (movesX0) box.x0 += dx;
  if (movesX1) box.x1 += dx;
  if (movesY0) box.y0 += dy;
  if (movesY1) box.y1 += dy;
  if (dx == 0 && dy == 0) return;
  // DragPoint is kept here as MoveFrame keeps it, but the resize release reads the frame box
  // rather than DragPoint.
  form.DragPoint = Point(TruncToInt(form.DragStart.x + dx), TruncToInt(form.DragStart.y + dy));
  ShowFrameAt(form, box);
  form.Panel(StatusPanelHint)->SetText("区域范围:(" + Mm(PixelExtentMmX(box.x1 - box.x0)) + "," +
                                       Mm(PixelExtentMmY(box.y1 - box.y0)) + ") mm");
}

void BandMove(TMainForm& form, int X, int Y) {
  // Until the mouse leaves the 5-by-5 square around the press, the band is still a click. The
  // cursor goes back to the arrow because a handle cursor may still show.
  if (DragState == dsBandPressed) {
    form.pboxLayer->SetCursor(crArrow);
    if (std::abs(form.RubberRect.Left - X) > 2 || std::abs(form.RubberRect.Top - Y) > 2)
      DragState = dsBanding;
    return;
  }
  // Drawing, then moving the corner, then drawing again lets the XOR erase the old band before the
  // new one shows.
  form.DrawRubberBand();
  form.RubberRect.Right = X;
  form.RubberRect.Bottom = Y;
  form.DrawRubberBand();
}

void ArrowMove(TMainForm& form, int X, int Y) {
  if (DragState == dsBandPressed || DragState == dsBanding) {
    BandMove(form, X, Y);
    return;
  }
  if (ActiveDocument->SelectedCount <= 0) return;
  // When idle with a selection, only the cursor follows the mouse, and ArrowPress reads that
  // cursor later.
  if (DragState == dsIdle) {
    form.pboxLayer->SetCursor(HandleCursor(form.SelBoxPx, X, Y));
  } else if (DragState == dsMovePressed || DragState == dsMoving) {
    MoveFrame(form, X, Y);
  } else if (DragState >= dsTopPressed && DragState <= dsTopLeftDragging) {
    ResizeFrame(form, X, Y);
  }
}

void Pan(TMainForm& form, int X, int Y) {
  TPaintBox* box = form.pboxLayer;
  const int cw = form.scrboxLayerPaint->ClientWidth(), ch = form.scrboxLayerPaint->ClientHeight();
  const int width = box->Width(), height = box->Height();
  // A paint box lying wholly inside the client area, with a margin on every side, has nothing to
  // pan.
  if (box->Left() > 0 && box->Left() + width < cw && box->Top() > 0 && box->Top() + height < ch)
    return;
  // X is in paint-box coordinates, so adding X - DragStart.x to Left keeps the pressed point under
  // the mouse while DragStart stays fixed. Example with cw 500 and width 800: a left of -400
  // leaves the right edge at 400, so left becomes -300.
  int left = box->Left() + X - form.DragStart.x, top = box->Top() + Y - form.DragStart.y;
  if (left > 0) left = 0;
  if (top > 0) top = 0;
  if (cw > left + width) left = cw - width;
  if (ch > top + height) top = ch - height;
  box->SetBounds(left, top, width, height);
}

void ReleaseMove(TMainForm& form) {
  // The offset is the clamped pixel offset that MoveFrame last showed.
  const int dx = form.DragPoint.x - form.DragStart.x, dy = form.DragPoint.y - form.DragStart.y;
  // A click on the centre mark moves nothing and so takes no undo step.
  if (dx == 0 && dy == 0) return;
  // The snapshot is taken before the move, so it holds the objects where they were.
  CEditStep step(*ActiveDocument);
  step.Take();
  // Flags 0 make MoveSelection multiply the pixel offset by ViewScale.
  form.MoveSelection(dx, dy, 0);
}

void ReleaseResize(TMainForm& form, BYTE s) {
  const DBOX& a = form.SelBoxAtDrag;
  const DBOX now = SelBoxOf(form);
  // The factors compare the frame now with the frame at the first move, and the anchor is the edge
  // or corner opposite the dragged one, so it stays put. Example: dragging the top from 100..200
  // to 50..200 gives fy 150/100 = 1.5 about y 200. Anchors are in pixels.
  double fx = 1.0, fy = 1.0, ax = a.x0, ay = a.y0;
  switch (s) {
    case dsTopDragging: case dsBottomDragging:
      // A flat box has nothing to scale, so there is no change and no undo step.
      if (!(a.y1 - a.y0 > 0)) return;
      fy = Factor(now.y1 - now.y0, a.y1 - a.y0);
      ay = s == dsTopDragging ? a.y1 : a.y0;
      break;
    case dsRightDragging: case dsLeftDragging:
      if (!(a.x1 - a.x0 > 0)) return;
      fx = Factor(now.x1 - now.x0, a.x1 - a.x0);
      ax = s == dsRightDragging ? a.x0 : a.x1;
      break;
    default:
      // Corners scale both axes, and a zero old extent yields a factor of 1 through Factor.
      fx = Factor(now.x1 - now.x0, a.x1 - a.x0);
      fy = Factor(now.y1 - now.y0, a.y1 - a.y0);
      ax = s == dsBottomLeftDragging || s == dsTopLeftDragging ? a.x1 : a.x0;
      ay = s == dsTopRightDragging || s == dsTopLeftDragging ? a.y1 : a.y0;
      break;
  }
  CEditStep step(*ActiveDocument);
  step.Take();
  form.ScaleSelection(ax, ay, fx, fy, 0);
}

void ClickSelect(TMainForm& form, int X, int Y) {
  CLayData& doc = *ActiveDocument;
  if (doc.ObjectCount <= 0) return;
  std::vector<std::uint16_t> hits;
  try {
    doc.HitTest(X, Y, hits);
  } catch (const std::bad_alloc&) {
    return;  // no room for the hit list: the selection stays as it was
  }
  // One hit toggles that object, while several hits open a chooser that lists them numbered from
  // 1. No hit changes nothing.
  if (hits.size() == 1) {
    doc.ToggleSelect(hits.front());
    doc.SelectionBounds();
  } else if (hits.size() > 1) {
    std::vector<AnsiString> lines;
    for (std::uint16_t index : hits) lines.push_back("对象 " + IntToStr(index + 1));
    // With no chooser, or when the chooser returns nothing, the selection stays.
    const std::optional<std::vector<int>> chosen =
        form.ChooseHitLines ? form.ChooseHitLines(lines) : std::nullopt;
    if (!chosen) return;
    // Out-of-range lines are skipped. Each chosen line toggles its object, so a line named twice
    // toggles back.
    for (int line : *chosen)
      if (line >= 0 && static_cast<std::size_t>(line) < hits.size()) doc.ToggleSelect(hits[line]);
    doc.SelectionBounds();
  }
}

void ArrowRelease(TMainForm& form, int X, int Y) {
  const BYTE s = DragState;
  if (s == dsMovePressed || s == dsMoving) {
    ReleaseMove(form);
    return;
  }
  if (DraggingResizeState(s)) {
    ReleaseResize(form, s);
    return;
  }
  // A handle pressed and released without a move is still in its press state and changes nothing.
  if (s != dsBandPressed && s != dsBanding) return;
  if (s == dsBanding) {
    // The XOR band is erased before the repaint, then the objects it encloses are selected.
    form.DrawRubberBand();
    const TRect& r = form.RubberRect;
    ActiveDocument->SelectInRect(r.Left, r.Top, r.Right, r.Bottom);
  } else {
    // A press that never moved more than 2 pixels counts as a click.
    ClickSelect(form, X, Y);
  }
  if (ActiveDocument->SelectedCount > 0) {
    form.ShowSelectionRange();
    // The pixel frame follows the document's new selection box, so the next move's handle tests
    // match it.
    form.RefreshSelBoxPx();
  }
  form.pboxLayer->Invalidate();
}

}  // namespace

// The canvas tools select, move and draw: during a run they are refused as the commands are.
void TMainForm::BindCanvasTools() {
  // Mouse events are dropped during a marking run, and the context popup is marked handled so no
  // menu opens.
  pboxLayer->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState k, int x, int y) {
    if (!MarkingRunInProgress()) pboxLayerMouseDown(s, b, k, x, y);
  };
  pboxLayer->OnMouseMove = [this](TObject* s, TShiftState k, int x, int y) {
    if (!MarkingRunInProgress()) pboxLayerMouseMove(s, k, x, y);
  };
  pboxLayer->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState k, int x, int y) {
    if (!MarkingRunInProgress()) pboxLayerMouseUp(s, b, k, x, y);
  };
  pboxLayer->OnContextPopup = [this](TObject* s, TPoint at, bool& handled) {
    if (MarkingRunInProgress()) handled = true;
    else pboxLayerContextPopup(s, at, handled);
  };
  BindClicks({{"spbnToolArrow", &TMainForm::spbnToolArrowClick},
              {"spbnToolHand", &TMainForm::spbnToolHandClick},
              {"ViewPanItem", &TMainForm::spbnToolHandClick},
              {"spbnLines", &TMainForm::spbnLinesClick},
              {"DrawLine", &TMainForm::spbnLinesClick},
              {"spbnRectangle", &TMainForm::spbnRectangleClick},
              {"N24", &TMainForm::spbnRectangleClick},
              {"spbnCircle", &TMainForm::spbnCircleClick},
              {"N14", &TMainForm::spbnCircleClick},
              {"spbnArc", &TMainForm::spbnArcClick},
              {"DrawArcItem", &TMainForm::spbnArcClick}});
}

void TMainForm::pboxLayerMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X,
                                   int Y) {
  // Only a left press from the idle state starts anything, so a second press during a drag does
  // not restart it.
  if (Button != mbLeft || DragState != dsIdle || !ActiveDocument) return;
  switch (CurrentTool) {
    case tcArrow:
      ArrowPress(*this, Shift, X, Y);
      break;
    case tcHand:
      // The hand and box tools share dsPressed, and the current tool decides what a move or
      // release does with it. Lines and arc act on the release.
      DragState = dsPressed;
      DragStart = Point(X, Y);
      break;
    case tcZoom:
    case tcRectangle:
    case tcCircle:
      DragState = dsPressed;
      RubberRect = Rect(X, Y, X, Y);
      break;
    default:
      break;
  }
}

void TMainForm::pboxLayerMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
  if (!ActiveDocument || !Sender) return;
  ShowMousePosition(X, Y);
  if (CurrentTool == tcArrow) {
    ArrowMove(*this, X, Y);
  } else if (CurrentTool == tcHand) {
    if (DragState == dsPressed) Pan(*this, X, Y);
  } else {
    DrawingToolMove(*this, Shift, X, Y);
  }
}

void TMainForm::pboxLayerMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                 int Y) {
  if (!Sender || !ActiveDocument) return;
  if (Button == mbLeft && DragState != dsIdle) {
    if (CurrentTool == tcArrow) {
      // The guard is declared before the call, so its destructor runs after ArrowRelease, which
      // still reads the drag state.
      const EndDrag end;
      ArrowRelease(*this, X, Y);
    } else if (CurrentTool == tcHand) {
      DragState = dsIdle;
    } else if (CurrentTool == tcZoom || CurrentTool == tcRectangle || CurrentTool == tcCircle) {
      DragBoxRelease(*this);
    }
  }
  // Arc and lines take every left release, outside the drag test, because their presses set no
  // drag state.
  if (Button == mbLeft) {
    if (CurrentTool == tcArc) ArcClick(*this, X, Y);
    if (CurrentTool == tcLines) LinesClick(*this, Shift, X, Y);
  } else if (Button == mbRight && CurrentTool == tcLines) {
    LinesFinish(*this);
  }
}

void TMainForm::pboxLayerContextPopup(TObject*, TPoint, bool& Handled) {
  // The lines tool finishes on the right button, so its context menu is suppressed.
  Handled = CurrentTool == tcLines;
}

void TMainForm::spbnToolArrowClick(TObject* Sender) {
  if (!Sender) return;
  // Switching tools drops any drag in progress.
  DragState = dsIdle;
  CurrentTool = tcArrow;
  pboxLayer->SetCursor(crArrow);
}

void TMainForm::spbnToolHandClick(TObject* Sender) {
  if (!Sender) return;
  DragState = dsIdle;
  CurrentTool = tcHand;
  pboxLayer->SetCursor(crHandPoint);
  Button("spbnToolHand")->SetDown(true);
}

void TMainForm::MoveSelection(int dx, int dy, int flags) {
  if (!ActiveDocument || ActiveDocument->SelectedCount <= 0) return;
  double ox = dx, oy = dy;
  // Example: with ViewScale 200, a 5-pixel drag moves the objects by 1000 field units.
  if (!(flags & kMicrometres)) {
    ox *= ViewScale;
    oy *= ViewScale;
  }
  if (flags & kToCorner) {
    ox -= ActiveDocument->SelectionBox.x0;
    oy -= ActiveDocument->SelectionBox.y0;
  }
  MoveSelectedObjects(*ActiveDocument, ox, oy);
  // SelBoxPx is recomputed from the document's box, which MoveSelectedObjects shifted.
  RefreshSelBoxPx();
  pboxLayer->Invalidate();
}

void TMainForm::ScaleSelection(double anchorX, double anchorY, double factorX, double factorY,
                               int flags) {
  if (!ActiveDocument || ActiveDocument->SelectedCount <= 0) return;
  // Bit 0x01 leaves the anchor unconverted; otherwise the pixel anchor is multiplied by ViewScale.
  // The factors are ratios and need no conversion.
  if (!(flags & 0x01)) {
    anchorX *= ViewScale;
    anchorY *= ViewScale;
  }
  ScaleSelectedObjects(*ActiveDocument, anchorX, anchorY, factorX, factorY);
  RefreshSelBoxPx();
  pboxLayer->Invalidate();
}
