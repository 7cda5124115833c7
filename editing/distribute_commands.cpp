/*
 * Moves the selected objects along one axis so that a chosen reference line, or the gap between
 * neighbours, repeats at a fixed pitch, and keeps the distribute dialog's last settings.
 * DistributeSelection validates the mode and works out how far the last object reaches past the
 * last pitch step. It then adjusts the pitch or the start to the field if confirmed, takes the
 * snapshot and moves each object.
 */
#include "editing/distribute_commands.h"

#include <vector>

#include "document/edit_step.h"
#include "document/field_size.h"
#include "document/lay_data.h"
#include "document/selected_objects.h"

BYTE DistributeMode = 17;
double DistributeGap = 5.0;
bool DistributeWorkedOut = false;

const char* const kDistributeBeyondH =
    "您设定的间隔已超出了标刻范围，是否需要程序自动进行调整？";
const char* const kDistributeBeyondV =
    "您设定的间隔已超出了标刻范围，\r\n是否需要程序自动进行调整？";

int DistributeSelection(CLayData& doc, BYTE mode, double p, bool workedOut,
                        const ConfirmQuestion& confirm) {
  const int line = mode & 0x0F, axis = mode >> 4;
  if (line > 3 || axis > 1) return -1;
  const bool vertical = axis == 1;
  const std::vector<CObjectData*> objects = SelectedObjects(doc);
  const std::size_t n = objects.size();
  if (n < 2) return -1;
  const auto lo = [vertical](const DBOX& b) { return vertical ? b.y0 : b.x0; };
  const auto size = [vertical](const DBOX& b) { return vertical ? b.y1 - b.y0 : b.x1 - b.x0; };
  std::vector<double> w(n);
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += w[i] = size(objects[i]->Box);
  // How far the last object ends beyond start plus steps times pitch, by line: its own size for
  // near edges, half the first and last sizes for centres, the first size for far edges and every
  // size for gaps.
  const double reach[] = {w[n - 1], (w[0] + w[n - 1]) / 2, w[0], sum};
  const double r = reach[line];
  const double field = vertical ? FieldHeightUm : FieldWidthUm;
  const double steps = static_cast<double>(n - 1);
  double start = lo(doc.SelectionBox);
  if (workedOut) {
    // With an extent of 100, three objects, near edges and a last size of 20, the pitch is (100 -
    // 20) / 2 = 40, so the last object ends at the selection's far edge.
    p = (size(doc.SelectionBox) - r) / steps;
  } else if (start + steps * p + r > field) {
    if (!confirm(vertical ? kDistributeBeyondV : kDistributeBeyondH)) return -1;
    // Shifting the start puts the last end exactly on the field edge. When even a start of 0 would
    // be too far, the pitch shrinks instead.
    if (steps * p + r <= field) {
      start = field - r - steps * p;
    } else {
      p = (field - r) / steps;
      start = 0;
    }
  }
  CEditStep step(doc);
  step.Take();
  double next = start;  // the gap worker's left edge of the next object
  for (std::size_t i = 0; i < n; ++i) {
    const double k = static_cast<double>(i);
    double l = 0;
    switch (line) {
      case 0: l = start + k * p; break;
      case 1: l = start + w[0] / 2 + k * p - w[i] / 2; break;
      case 2: l = start + w[0] + k * p - w[i]; break;
      default: l = next; next += w[i] + p; break;
    }
    const DBOX& b = objects[i]->Box;
    // The other axis is passed as the box's own near edge, so only the distribution axis gets a
    // new value.
    objects[i]->MoveBy(vertical ? b.x0 : l, vertical ? l : b.y0, true);
  }
  doc.SelectionBounds();
  doc.UpdateBounds();
  return 0;
}
