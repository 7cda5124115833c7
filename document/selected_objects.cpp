/*
 * Turns the document's selection indexes into object pointers through SelectedObjects. The move
 * and scale operations then transform each of those objects and refresh the selection box and the
 * document's bounds.
 */
#include "document/selected_objects.h"

#include <algorithm>

#include "document/lay_data.h"

std::vector<CObjectData*> SelectedObjects(const CLayData& doc) {
  std::vector<CObjectData*> objects;
  // SelectedCount is clamped at zero and at the length of SelectedIndexes, so a count that runs
  // ahead of the list reads no further.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(doc.SelectedCount, 0)),
                                 doc.SelectedIndexes.size());
  objects.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (CObjectData* object = doc.ObjectAt(doc.SelectedIndexes[i])) objects.push_back(object);
  return objects;
}

void MoveSelectedObjects(CLayData& doc, double dx, double dy) {
  if (doc.SelectedCount <= 0) return;
  // Gathered first: a refused allocation then stops the move before any object has moved.
  for (CObjectData* object : SelectedObjects(doc)) object->MoveBy(dx, dy, false);
  // The move shifts the stored selection box by the same offset instead of recomputing it, as the
  // scale does.
  DBOX& box = doc.SelectionBox;
  box = DBOX(box.x0 + dx, box.y0 + dy, box.x1 + dx, box.y1 + dy);
  doc.UpdateBounds();
}

void ScaleSelectedObjects(CLayData& doc, double anchorX, double anchorY, double factorX,
                          double factorY) {
  if (doc.SelectedCount <= 0) return;
  for (CObjectData* object : SelectedObjects(doc))
    object->ScaleBy(anchorX, anchorY, factorX, factorY);
  doc.SelectionBounds();
  doc.UpdateBounds();
}
