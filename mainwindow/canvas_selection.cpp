/*
 * Moves or scales the selected objects of a document, then refreshes its bounds. A helper walks
 * the selection list and skips indexes that name no object. Moving shifts the stored selection box
 * by the same offset, while scaling has the document recompute that box.
 */
#include "mainwindow/canvas_selection.h"

#include <algorithm>

#include "document/lay_data.h"

namespace {

template <typename Apply>
void ForEachSelected(CLayData& doc, Apply apply) {
  // A negative count acts as 0, and a count past the end of the list stops at its end.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(doc.SelectedCount, 0)),
                                 doc.SelectedIndexes.size());
  for (std::size_t i = 0; i < n; ++i)
    if (CObjectData* object = doc.ObjectAt(doc.SelectedIndexes[i])) apply(*object);
}

}  // namespace

void MoveSelectedObjects(CLayData& doc, double dx, double dy) {
  if (doc.SelectedCount <= 0) return;
  ForEachSelected(doc, [dx, dy](CObjectData& object) { object.MoveBy(dx, dy, false); });
  DBOX& box = doc.SelectionBox;
  box = DBOX(box.x0 + dx, box.y0 + dy, box.x1 + dx, box.y1 + dy);
  doc.UpdateBounds();
}

void ScaleSelectedObjects(CLayData& doc, double anchorX, double anchorY, double factorX,
                          double factorY) {
  if (doc.SelectedCount <= 0) return;
  ForEachSelected(doc, [&](CObjectData& object) {
    object.ScaleBy(anchorX, anchorY, factorX, factorY);
  });
  doc.SelectionBounds();
  doc.UpdateBounds();
}
