/*
 * Plans, fits and builds grids of the selected objects, and makes offset copies from the
 * clipboard. PlanArray puts the grid's first cell on the selection box and reports whether the far
 * end leaves the field. FitArrayPlan can then shift or squeeze the grid, and ArrayCopies counts
 * what BuildArray will add. BuildArray and OffsetCopy each run inside a CEditStep, and the globals
 * keep the last values between uses.
 */
#include "editing/array_commands.h"

#include <algorithm>
#include <cmath>

#include "document/edit_step.h"
#include "document/field_size.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/messages.h"
#include "document/selected_objects.h"
#include "editing/clipboard_commands.h"

std::int32_t ArrayRowCount = 2;
std::int32_t ArrayColCount = 2;
double ArrayRowPitchUm = 2000.0;
double ArrayColPitchUm = 2000.0;
BYTE DuplicateAbsolute = 0;

ArrayPlan PlanArray(const CLayData& doc, std::int32_t rows, std::int32_t cols, double rowPitch,
                    double colPitch, bool& beyond) {
  const DBOX& s = doc.SelectionBox;
  ArrayPlan plan{rows, cols, rowPitch, colPitch, s.x0, s.y0};
  // The right edge of the last column. Example: x0 1000, width 500 and 3 columns at 2000 give 1000
  // + 500 + 4000 = 5500.
  const double endX = s.x0 + (s.x1 - s.x0) + (cols - 1) * colPitch;
  const double endY = s.y0 + (s.y1 - s.y0) + (rows - 1) * rowPitch;
  beyond = endX > FieldWidthUm || endY > FieldHeightUm;
  return plan;
}

namespace {

// One axis of FitArrayPlan.
bool FitAxis(double start, double size, double field, std::int32_t count, double& pitch,
             double& newStart) {
  // Example with field 10000, size 1000 and 3 cells at pitch 2000 from 8000: 13000 overflows, but
  // 4000 + 1000 fits, so the start becomes 5000. At pitch 6000 the pitch shrinks to (10000 - 1000)
  // / 2 = 4500 from 0.
  if (start + size + (count - 1) * pitch <= field || count <= 1) return true;
  if ((count - 1) * pitch + size <= field) {
    newStart = field - size - (count - 1) * pitch;
    return true;
  }
  if (size > field) return false;
  pitch = (field - size) / (count - 1);
  newStart = 0;
  return true;
}

}  // namespace

bool FitArrayPlan(const CLayData& doc, ArrayPlan& plan) {
  const DBOX& s = doc.SelectionBox;
  // Fitting works on a copy, so if the y axis fails, even a fitted x axis is not applied.
  ArrayPlan fitted = plan;
  if (!FitAxis(s.x0, (s.x1 - s.x0), FieldWidthUm, plan.cols, fitted.colPitch, fitted.startX) ||
      !FitAxis(s.y0, (s.y1 - s.y0), FieldHeightUm, plan.rows, fitted.rowPitch, fitted.startY))
    return false;
  plan = fitted;
  return true;
}

std::int64_t ArrayCopies(const CLayData& doc, std::int32_t rows, std::int32_t cols) {
  // Every cell but the first, once per selected object: 2 rows by 2 columns with 3 selected add 3
  // × 3 = 9.
  return (static_cast<std::int64_t>(rows) * cols - 1) * std::max(doc.SelectedCount, 0);
}

void BuildArray(CLayData& doc, const std::vector<CObjectData*>& sources, const ArrayPlan& plan) {
  CEditStep step(doc);
  step.Take();
  const DBOX s = doc.SelectionBox;
  std::vector<DPOINT> rel;
  // The offsets within the selection box are taken before the deselection below can change that
  // box.
  for (const CObjectData* o : sources) rel.emplace_back(o->Box.x0 - s.x0, o->Box.y0 - s.y0);
  DeselectObjects(doc);
  for (CObjectData* o : sources) {
    // The settings go on the sources before any copy is made, so every copy carries them; pitches
    // are stored divided by UmPerMm.
    o->ArrayFlag() = 0;
    o->ArraySourceFlag() = 0;
    o->ArrayRows = plan.rows;
    o->ArrayCols() = plan.cols;
    o->ArrayRowPitch() = plan.rowPitch / UmPerMm;
    o->ArrayColPitch() = plan.colPitch / UmPerMm;
  }
  for (std::int32_t c = 0; c < plan.cols; ++c) {
    for (std::int32_t r = 0; r < plan.rows; ++r) {
      for (std::size_t i = 0; i < sources.size(); ++i) {
        CObjectData* object = sources[i];
        // The first cell keeps the source objects themselves; a copy that cannot be added leaves
        // its place empty.
        if (c != 0 || r != 0) {
          object = doc.ObjectAt(doc.AddObjectCopy(*sources[i]));
          if (!object) continue;
        }
        object->ArraySourceFlag() = c == 0 && r == 0 ? 1 : 0;
        object->MoveBy(c * plan.colPitch + plan.startX + rel[i].x,
                       r * plan.rowPitch + plan.startY + rel[i].y, true);
        doc.ToggleSelect(object->Index);
      }
    }
  }
  doc.SelectionBounds();
  doc.UpdateBounds();
}

int OffsetCopy(CLayData& doc, ObjectClipboard clip, bool absolute, double x, double y) {
  // The paste takes the snapshot; the move that follows belongs to its step.
  if (!AdmitObjects(doc, static_cast<std::int64_t>(clip.held.size()))) return 0;
  CEditStep step(doc);
  DeselectObjects(doc);
  const int copies = PasteClipboard(doc, clip);
  if (copies <= 0) return 0;
  const DBOX s = doc.SelectionBox;
  // y is entered upward while the document's y grows downward.
  double dx = x, dy = -y;
  if (absolute) {
    dx = std::floor(FieldWidthUm / 2) + x - s.x0;
    dy = std::floor(FieldHeightUm / 2) - y - s.y0;
  }
  // Right and bottom are clamped before left and top, so a box larger than the field ends at the
  // left or top edge.
  if (s.x1 + dx > FieldWidthUm) dx = FieldWidthUm - s.x1;
  if (s.y1 + dy > FieldHeightUm) dy = FieldHeightUm - s.y1;
  if (s.x0 + dx < 0) dx = -s.x0;
  if (s.y0 + dy < 0) dy = -s.y0;
  MoveSelectedObjects(doc, dx, dy);
  doc.SelectionBounds();
  return copies;
}
