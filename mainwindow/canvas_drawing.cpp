// The drawing tools of the canvas: polylines by clicks, rectangles and ellipses by a dragged
// band (squares and circles with Ctrl), arcs through three points, and the zoom window,
// which shares the band. Rubber lines and arcs are XOR-drawn so the next move erases them.
// Each finished figure becomes a new vector object after an undo snapshot.
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "document/edit_step.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/messages.h"
#include "document/segment.h"
#include "mainwindow/canvas_drawing.h"
#include "mainwindow/main_form.h"

namespace {

// A band smaller than this in both directions, or an arc whose second point is this close to
// its first, is abandoned.
constexpr int kAbandonPixels = 3;

// XOR with a dotted pen and no fill: drawing the same figure a second time restores the pixels
// beneath, so each rubber figure is redrawn with its old points before they change.
void RubberPen(TCanvas* canvas) {
  canvas->Pen->Style = psDot;
  canvas->Pen->Mode = pmXor;
  canvas->Pen->Color = clLime;
  canvas->Pen->Width = 1;
  canvas->Brush->Style = bsClear;
}

void SolidPen(TCanvas* canvas, TColor colour) {
  canvas->Pen->Style = psSolid;
  canvas->Pen->Mode = pmCopy;
  canvas->Pen->Color = colour;
  canvas->Pen->Width = 1;
}

void Line(TCanvas* canvas, const DPOINT& a, const DPOINT& b) {
  canvas->MoveTo(TruncToInt(a.x), TruncToInt(a.y));
  canvas->LineTo(TruncToInt(b.x), TruncToInt(b.y));
}

void RubberLine(TMainForm& form, const DPOINT& a, const DPOINT& b) {
  TCanvas* canvas = form.pboxLayer->Canvas;
  RubberPen(canvas);
  Line(canvas, a, b);
}

// The arc of the circle (centre, radius) counter-clockwise on screen from start to end.
void DrawArc(TCanvas* canvas, const double* circle, const DPOINT& start, const DPOINT& end) {
  // The circle's bounding square goes to Arc; start and end only fix the rays where the arc begins
  // and stops, so they need not lie on the circle.
  const double cx = circle[0], cy = circle[1], r = circle[2];
  canvas->Arc(TruncToInt(cx - r), TruncToInt(cy - r), TruncToInt(cx + r), TruncToInt(cy + r),
              TruncToInt(start.x), TruncToInt(start.y), TruncToInt(end.x), TruncToInt(end.y));
}

// What the arc tool shows for its last computation: the arc in its sense, or the line to the
// third point when the points gave no circle.
void DrawShownArc(TMainForm& form, TCanvas* canvas) {
  // Reads the Shown copies rather than ArcCircle and ArcSense, so that an erase repeats exactly
  // what the previous move drew.
  if (form.ArcSenseShown < 0)
    DrawArc(canvas, form.ArcCircleShown, form.RubberEndPx, form.LastPointPx);
  else if (form.ArcSenseShown > 0)
    DrawArc(canvas, form.ArcCircleShown, form.LastPointPx, form.RubberEndPx);
  else
    Line(canvas, form.LastPointPx, form.ArcThirdPx);
}

void AddFigure(std::int32_t code, std::int32_t count, const double* points) {
  // A refused admission adds nothing and takes no undo step; otherwise the snapshot comes before
  // the add, so one undo removes the figure.
  if (!AdmitObjects(*ActiveDocument, 1)) return;
  CEditStep step(*ActiveDocument);
  step.Take();
  ActiveDocument->AddObject(code, count, 1, points);
}

// With Ctrl the new point is bound to the last one: a horizontal or vertical segment.
void BindToLastPoint(const TMainForm& form, TShiftState shift, int& x, int& y) {
  // The larger offset wins, and a tie goes horizontal. From a last point (100, 100), the mouse at
  // (130, 110) gives a = 30 and b = 10, so y becomes 100.
  if (!shift.Contains(ssCtrl)) return;
  const int a = std::abs(TruncToInt(x - form.LastPointPx.x));
  const int b = std::abs(TruncToInt(y - form.LastPointPx.y));
  if (a >= b) y = TruncToInt(form.LastPointPx.y);
  else x = TruncToInt(form.LastPointPx.x);
}

void DropPolyline(TMainForm& form) {
  // A PolyCount of 0 makes the next Lines click start a new polyline; the buffer is released, not
  // just emptied.
  form.PolyCount = 0;
  form.PolyCapacity = 0;
  form.PolyPoints.clear();
  form.PolyPoints.shrink_to_fit();
}

void DragBoxMove(TMainForm& form, TShiftState shift, int X, int Y) {
  TRect& r = form.RubberRect;
  // A press becomes a drag only after moving more than 2 pixels from the press point on either
  // axis, and the first band is drawn at that moment.
  if (DragState == dsPressed) {
    if (std::abs(r.Left - X) > 2 || std::abs(r.Top - Y) > 2) {
      DragState = dsDragging;
      form.DrawRubberBand();
    }
    return;
  }
  if (DragState != dsDragging) return;
  // The band is drawn once with the old corner before it changes and once with the new one, the
  // same pairing the rubber lines use.
  form.DrawRubberBand();
  if (!shift.Contains(ssCtrl)) {
    r.Right = X;
    r.Bottom = Y;
  } else {
    // With Ctrl the longer side shrinks to the shorter one, and each keeps its sign: w = 40, h =
    // -25 becomes w = 25, h = -25.
    int w = X - r.Left, h = Y - r.Top;
    if (std::abs(w) > std::abs(h)) w = w >= 0 ? std::abs(h) : -std::abs(h);
    else h = h >= 0 ? std::abs(w) : -std::abs(w);
    r.Right = r.Left + w;
    r.Bottom = r.Top + h;
  }
  form.DrawRubberBand();
}

void ArcMove(TMainForm& form, int X, int Y) {
  if (DragState == dsArcFirst) {
    RubberLine(form, form.LastPointPx, form.RubberEndPx);
    form.RubberEndPx = DPOINT(X, Y);
    RubberLine(form, form.LastPointPx, form.RubberEndPx);
    return;
  }
  if (DragState != dsArcSecond && DragState != dsArcThird) return;
  TCanvas* canvas = form.pboxLayer->Canvas;
  RubberPen(canvas);
  // Only in dsArcThird is there a drawn arc or line to erase; on entry from dsArcSecond nothing is
  // on screen yet.
  if (DragState == dsArcThird) DrawShownArc(form, canvas);
  DragState = dsArcThird;
  const DPOINT& p1 = form.LastPointPx;
  const DPOINT& p2 = form.RubberEndPx;
  const DPOINT mouse(X, Y);
  double* c = form.ArcCircle;
  if (CircleThroughPoints(p1.x, p1.y, p2.x, p2.y, mouse.x, mouse.y, c[0], c[1], c[2])) {
    // The angles of the second point and of the mouse are taken relative to the first point and
    // moved into (0, 2pi]. With a2 = pi and a3 = pi/2, the sense is -1.
    const double a1 = VectorAngle(p1.x - c[0], p1.y - c[1]);
    double a2 = VectorAngle(p2.x - c[0], p2.y - c[1]) - a1;
    double a3 = VectorAngle(mouse.x - c[0], mouse.y - c[1]) - a1;
    constexpr double kTwoPi = 2 * kShortPi;
    if (a2 <= 0) a2 += kTwoPi;
    if (a3 <= 0) a3 += kTwoPi;
    // The mouse between the first and the second point in the sense of growing angle.
    form.ArcSense = a2 > a3 ? -1 : 1;
  } else {
    // Three points that give no circle yield sense 0, shown as a line from the first point to the
    // mouse.
    form.ArcSense = 0;
  }
  form.ArcSenseShown = form.ArcSense;
  for (int i = 0; i < 3; ++i) form.ArcCircleShown[i] = c[i];
  form.ArcThirdPx = mouse;
  DrawShownArc(form, canvas);
}

void ArcFinish(TMainForm& form) {
  DragState = dsIdle;
  TCanvas* canvas = form.pboxLayer->Canvas;
  SolidPen(canvas, clBlack);
  canvas->Brush->Style = bsClear;
  // With sense 0 the black line is drawn but no figure is added.
  if (form.ArcSenseShown == 0) {
    Line(canvas, form.LastPointPx, form.ArcThirdPx);  // collinear: no arc
    return;
  }
  const double s = ViewScale;
  const double* c = form.ArcCircleShown;
  const bool forward = form.ArcSenseShown > 0;
  const DPOINT& start = forward ? form.RubberEndPx : form.LastPointPx;
  const DPOINT& end = forward ? form.LastPointPx : form.RubberEndPx;
  // Ten numbers, or five points: the circle's bounding box, then the start and end points, all
  // scaled from pixels by ViewScale, then the sense and a zero. For a positive sense the start is
  // the second point.
  const double record[10] = {(c[0] - c[2]) * s, (c[1] - c[2]) * s, (c[0] + c[2]) * s,
                             (c[1] + c[2]) * s, start.x * s,        start.y * s,
                             end.x * s,         end.y * s,          double(form.ArcSenseShown),
                             0.0};
  AddFigure(META_ARC, 5, record);
  DropPolyline(form);
  DrawShownArc(form, canvas);
}

}  // namespace

void DrawingToolMove(TMainForm& form, TShiftState shift, int x, int y) {
  // Zoom shares the band with rectangles and ellipses. The polyline rubber line moves only once a
  // point exists, and the Ctrl binding is applied before RubberEndPx is stored.
  switch (CurrentTool) {
    case tcZoom:
    case tcRectangle:
    case tcCircle:
      DragBoxMove(form, shift, x, y);
      break;
    case tcLines:
      if (form.PolyCount > 0) {
        RubberLine(form, form.LastPointPx, form.RubberEndPx);
        BindToLastPoint(form, shift, x, y);
        form.RubberEndPx = DPOINT(x, y);
        RubberLine(form, form.LastPointPx, form.RubberEndPx);
      }
      break;
    case tcArc:
      ArcMove(form, x, y);
      break;
    default:
      break;
  }
}

void DragBoxRelease(TMainForm& form) {
  const TRect r = form.RubberRect;
  const BYTE state = DragState;
  if (CurrentTool == tcZoom) {
    DragState = dsIdle;
    const int cw = form.scrboxLayerPaint->ClientWidth(), ch = form.scrboxLayerPaint->ClientHeight();
    // The factor is the tighter fit of band into view. A band of 199 by 99 pixels in an 800 by 600
    // view gives w = 200, h = 100, f = min(4, 6) = 4 and percent 300, centred on the band.
    const double w = std::abs(r.Right - r.Left) + 1, h = std::abs(r.Bottom - r.Top) + 1;
    const double f = std::min(cw / w, ch / h);
    const int percent = TruncToInt(f * 100) - 100;
    // Zoom is refused when the band is not smaller than the view, when there is no client width,
    // or when the result passes 70 view widths; then the band is drawn once more. On success the
    // repaint clears it instead.
    if (percent <= 0 || cw < 1 || form.pboxLayer->Width() * f / cw > 70) {
      form.DrawRubberBand();
      return;
    }
    form.ZoomView(percent, (r.Right + r.Left) / 2, (r.Bottom + r.Top) / 2);
    form.pboxLayer->Invalidate();
    return;
  }
  form.DrawRubberBand();
  DragState = dsIdle;
  // A band that never grew, or came back within the abandon distance, draws nothing.
  if (state != dsDragging ||
      (std::abs(r.Right - r.Left) < kAbandonPixels && std::abs(r.Bottom - r.Top) < kAbandonPixels))
    return;
  // Pixels become document units when multiplied by ViewScale; the rectangle is a closed
  // five-point polyline that repeats its first corner.
  const double s = ViewScale;
  if (CurrentTool == tcRectangle) {
    const double points[] = {r.Left * s,  r.Top * s,    r.Right * s, r.Top * s, r.Right * s,
                             r.Bottom * s, r.Left * s, r.Bottom * s, r.Left * s, r.Top * s};
    AddFigure(META_POLYLINE, 5, points);
  } else {
    const double corners[] = {std::min(r.Left, r.Right) * s, std::min(r.Top, r.Bottom) * s,
                              std::max(r.Left, r.Right) * s, std::max(r.Top, r.Bottom) * s};
    // An ellipse needs extent on both axes: a band 10 pixels wide and 0 high passes the abandon
    // test and would add a flat rectangle, but no ellipse.
    if (!(corners[0] < corners[2] && corners[1] < corners[3])) return;
    AddFigure(META_ELLIPSE, 4, corners);
  }
  form.pboxLayer->Invalidate();
}

void LinesClick(TMainForm& form, TShiftState shift, int x, int y) {
  TCanvas* canvas = form.pboxLayer->Canvas;
  const double s = ViewScale;
  // PolyCapacity counts doubles, two per point, so the first click holds 10 points with a capacity
  // of 20.
  if (form.PolyCount <= 0 || form.PolyPoints.empty()) {
    try {
      form.PolyPoints.assign(10, DPOINT(0, 0));
    } catch (const std::bad_alloc&) {
      form.PolyCount = 0;
      return;
    }
    form.PolyCapacity = 20;
    form.PolyPoints[0] = DPOINT(x * s, y * s);
    form.PolyCount = 1;
  } else {
    // Growth adds 10 points: with 10 points stored and a capacity of 20, the buffer becomes (20 +
    // 20) / 2 = 20 points and the capacity 40. A failed growth drops the whole polyline.
    if (form.PolyCount >= form.PolyCapacity / 2) {
      try {
        form.PolyPoints.resize(static_cast<std::size_t>(form.PolyCapacity + 20) / 2);
      } catch (const std::bad_alloc&) {
        DropPolyline(form);
        DragState = dsIdle;
        form.pboxLayer->Invalidate();
        return;
      }
      form.PolyCapacity += 20;
    }
    BindToLastPoint(form, shift, x, y);
    form.PolyPoints[static_cast<std::size_t>(form.PolyCount)] = DPOINT(x * s, y * s);
    ++form.PolyCount;
    SolidPen(canvas, clBlue);
    Line(canvas, form.LastPointPx, DPOINT(x, y));
  }
  DragState = dsPolyline;
  form.LastPointPx = form.RubberEndPx = DPOINT(x, y);
  RubberLine(form, form.LastPointPx, form.RubberEndPx);
}

void LinesFinish(TMainForm& form) {
  if (form.PolyCount <= 0 || form.PolyPoints.empty()) return;
  RubberLine(form, form.LastPointPx, form.RubberEndPx);
  // A single point makes no line: nothing is added and no undo step taken.
  if (form.PolyCount > 1 && ViewScale > 0) {
    TCanvas* canvas = form.pboxLayer->Canvas;
    SolidPen(canvas, clBlack);
    std::vector<TPoint> shown;
    std::vector<double> points;
    for (int i = 0; i < form.PolyCount; ++i) {
      const DPOINT& p = form.PolyPoints[static_cast<std::size_t>(i)];
      shown.push_back(Point(RoundHalfUp(p.x / ViewScale), RoundHalfUp(p.y / ViewScale)));
      points.push_back(p.x);
      points.push_back(p.y);
    }
    canvas->Polyline(shown);
    AddFigure(META_POLYLINE, form.PolyCount, points.data());
  }
  DragState = dsIdle;
  DropPolyline(form);
}

void ArcClick(TMainForm& form, int x, int y) {
  // Three clicks per arc: the first fixes the first point, the second fixes the second point, and
  // a click after a move finishes the arc.
  switch (DragState) {
    case dsIdle:
      form.LastPointPx = form.RubberEndPx = DPOINT(x, y);
      DragState = dsArcFirst;
      RubberLine(form, form.LastPointPx, form.RubberEndPx);
      break;
    case dsArcFirst:
      RubberLine(form, form.LastPointPx, form.RubberEndPx);
      form.RubberEndPx = DPOINT(x, y);
      DragState = dsArcSecond;
      // A second point within 3 pixels of the first on both axes abandons the arc, and its rubber
      // line is already erased.
      if (std::abs(TruncToInt(x - form.LastPointPx.x)) < kAbandonPixels &&
          std::abs(TruncToInt(y - form.LastPointPx.y)) < kAbandonPixels)
        DragState = dsIdle;
      break;
    case dsArcThird:
      ArcFinish(form);
      break;
    default:
      DragState = dsIdle;  // a click without a move since the second point
      break;
  }
}

namespace {

void ChooseDrawingTool(TMainForm& form, TObject* sender, const char* button, BYTE tool,
                       bool dropsPolyline) {
  // The button is pressed down even with no sender, but only a real sender switches the tool,
  // resets the drag and sets the cross cursor. Lines and arcs drop any unfinished polyline;
  // rectangles and ellipses keep it.
  form.Button(button)->SetDown(true);
  if (!sender) return;
  DragState = dsIdle;
  CurrentTool = tool;
  form.pboxLayer->SetCursor(crCross);
  if (dropsPolyline) DropPolyline(form);
}

}  // namespace

void TMainForm::spbnLinesClick(TObject* Sender) {
  ChooseDrawingTool(*this, Sender, "spbnLines", tcLines, true);
}
void TMainForm::spbnRectangleClick(TObject* Sender) {
  ChooseDrawingTool(*this, Sender, "spbnRectangle", tcRectangle, false);
}
void TMainForm::spbnCircleClick(TObject* Sender) {
  ChooseDrawingTool(*this, Sender, "spbnCircle", tcCircle, false);
}
void TMainForm::spbnArcClick(TObject* Sender) {
  ChooseDrawingTool(*this, Sender, "spbnArc", tcArc, true);
}
