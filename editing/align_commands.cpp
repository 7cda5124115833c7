/*
 * Works out and applies the whole-pixel move that centres the selection box on the marking field.
 */
#include "editing/align_commands.h"

#include <cstdint>

#include "document/field_size.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/selected_objects.h"

PixelMove CentringMove(const CLayData& doc) {
  // A scale of zero, below zero or NaN gives no move instead of a division by it.
  if (!(ViewScale > 0)) return {};
  const DBOX& b = doc.SelectionBox;
  // Whole micrometres first, halves by integer division, as the status bar measures them.
  const std::int64_t cx = (static_cast<std::int64_t>(TruncToInt(b.x0)) + TruncToInt(b.x1)) / 2;
  const std::int64_t cy = (static_cast<std::int64_t>(TruncToInt(b.y0)) + TruncToInt(b.y1)) / 2;
  return {TruncToInt((FieldWidthUm / 2 - cx) / ViewScale),
          TruncToInt((FieldHeightUm / 2 - cy) / ViewScale)};
}

bool CenterSelection(CLayData& doc, CentreAxes axes) {
  if (doc.SelectedCount <= 0) return false;
  const PixelMove m = CentringMove(doc);
  // Scaling the pixel move back keeps the step a whole number of pixels.
  const double dx = axes == CentreAxes::YOnly ? 0 : m.dx * ViewScale;
  const double dy = axes == CentreAxes::XOnly ? 0 : m.dy * ViewScale;
  MoveSelectedObjects(doc, dx, dy);
  return true;
}
