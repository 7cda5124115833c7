#include "editing/size_pos_commands.h"

#include <algorithm>
#include <cmath>

#include "document/edit_step.h"
#include "document/lay_data.h"
#include "document/selected_objects.h"

SizePosFields SizePosFieldsOf(const DBOX& b, double fieldMmX, double fieldMmY) {
  return {(b.x1 - b.x0) / kUmPerMm, (b.y1 - b.y0) / kUmPerMm, b.x0 / kUmPerMm - fieldMmX / 2,
          fieldMmY / 2 - b.y0 / kUmPerMm};
}

namespace {

// The near edge of a span of the given size, pulled back inside a field of that size.
double KeepInside(double start, double size, double field) {
  if (start + size > field) start = std::max(field - size, 0.0);
  if (start + size < 0) start = 0;
  return start;
}

}  // namespace

DBOX RequestedBox(const SizePosFields& t, double fieldMmX, double fieldMmY) {
  const double l = KeepInside(t.x + fieldMmX / 2, t.width, fieldMmX);
  const double top = KeepInside(fieldMmY / 2 - t.y, t.height, fieldMmY);
  return {l * kUmPerMm, top * kUmPerMm, (l + t.width) * kUmPerMm, (top + t.height) * kUmPerMm};
}

namespace {

// The typed size held to the field (0.01 for a negative one), the other derived from the
// selection's extents; a selection without extent along the typed size gives no ratio, and
// the other size then stays as typed.
void DeriveOther(double& typed, double& other, double extTyped, double extOther,
                 double fieldTyped, double fieldOther) {
  constexpr double kTiny = 0.00001;
  typed = std::min(typed < 0 ? 0.01 : typed, fieldTyped);
  if (std::abs(extTyped) <= kTiny) return;
  other = typed * extOther / extTyped;
  if (other > fieldOther) {
    other = fieldOther;
    typed = fieldOther * extTyped / extOther;
  }
}

}  // namespace

SizePosFields SameRatio(const SizePosFields& t, bool widthLast, double w, double h,
                        double fieldMmX, double fieldMmY) {
  double width = t.width, height = t.height;
  if (widthLast) DeriveOther(width, height, w, h, fieldMmX, fieldMmY);
  else DeriveOther(height, width, h, w, fieldMmY, fieldMmX);
  const double l = KeepInside(std::max(t.x + fieldMmX / 2, 0.0), width, fieldMmX);
  const double top = KeepInside(std::max(fieldMmY / 2 - t.y, 0.0), height, fieldMmY);
  return {width, height, l - fieldMmX / 2, fieldMmY / 2 - top};
}

bool ResizeSelection(CLayData& doc, const DBOX& n) {
  if (doc.SelectedCount <= 0) return false;
  const DBOX o = doc.SelectionBox;
  const double sx = o.x1 != o.x0 ? (n.x1 - n.x0) / (o.x1 - o.x0) : 1.0;
  const double sy = o.y1 != o.y0 ? (n.y1 - n.y0) / (o.y1 - o.y0) : 1.0;
  CEditStep step(doc);
  step.Take();
  ScaleSelectedObjects(doc, n.x0, n.y0, sx, sy);
  const DBOX& s = doc.SelectionBox;
  MoveSelectedObjects(doc, TruncToInt(n.x0) - s.x0, TruncToInt(n.y0) - s.y0);
  return true;
}
