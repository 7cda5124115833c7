/*
 * Fills the main window's clipboard with copies of the selected objects, and pastes, places and
 * rotates them in the document. CopySelection writes through the references held in
 * ObjectClipboard. PasteClipboard inserts the held copies under an edit step, and PasteOffset
 * works out how far to move them. RotateSelection turns the current selection under its own step.
 */
#include "editing/clipboard_commands.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "document/edit_step.h"
#include "document/field_size.h"
#include "document/lay_data.h"
#include "document/messages.h"
#include "document/selected_objects.h"

namespace {

void Clear(ObjectClipboard& clip) {
  clip.count = 0;
  clip.indexes.clear();
  clip.held.clear();
}

}  // namespace

bool CopySelection(const CLayData& doc, ObjectClipboard clip) {
  if (doc.SelectedCount <= 0) return false;
  Clear(clip);
  try {
    for (const CObjectData* object : SelectedObjects(doc)) {
      clip.indexes.push_back(object->Index);
      // Each held copy is shared_ptr-owned, so a paste does not need the source objects.
      clip.held.push_back(std::make_shared<const CObjectData>(*object));
    }
  } catch (const std::bad_alloc&) {
    // A failed allocation still returns true, but with an empty clipboard.
    Clear(clip);
    return true;
  }
  clip.count = static_cast<int>(clip.indexes.size());
  return true;
}

int PasteClipboard(CLayData& doc, ObjectClipboard clip) {
  if (clip.count <= 0 || clip.held.empty()) return -1;
  if (!AdmitObjects(doc, static_cast<std::int64_t>(clip.held.size()))) return -1;
  CEditStep step(doc);
  step.Take();
  int pasted = 0;
  for (const auto& source : clip.held) {
    const std::int32_t index = doc.AddObjectCopy(*source);
    // A negative index means no object was added; it is neither selected nor counted.
    if (index < 0) continue;
    doc.ToggleSelect(index);
    ++pasted;
  }
  doc.SelectionBounds();
  return pasted;
}

DPOINT PasteOffset(const CLayData& doc, DPOINT target) {
  const DBOX& box = doc.SelectionBox;
  // Truncation is toward zero: a target of 1234.7 with x0 100.2 gives 1134.5, and so 1134.
  double dx = std::trunc(target.x - box.x0), dy = std::trunc(target.y - box.y0);
  // Only the right and bottom edges are held back; the left and top edges are not.
  if (box.x1 + dx > FieldWidthUm) dx = std::trunc(FieldWidthUm - box.x1);
  if (box.y1 + dy > FieldHeightUm) dy = std::trunc(FieldHeightUm - box.y1);
  return {dx, dy};
}

bool RotateSelection(CLayData& doc, double degrees) {
  const std::vector<CObjectData*> objects = SelectedObjects(doc);
  if (doc.SelectedCount <= 0) return false;
  CEditStep step(doc);
  step.Take();
  if (objects.empty()) return true;
  DBOX box = objects.front()->Box;
  for (const CObjectData* object : objects) box.Include(object->Box);
  // This check comes after the snapshot, so an inverted box still leaves an undo step.
  if (box.x1 < box.x0 || box.y1 < box.y0) return true;
  // Example: a box from 0 to 1001 gives 500.5, truncated to 500.
  const double cx = std::trunc((box.x0 + box.x1) * 0.5), cy = std::trunc((box.y0 + box.y1) * 0.5);
  for (CObjectData* object : objects) {
    object->RotateBy(cx, cy, degrees);
    object->Centre = DPOINT(cx, cy);
    object->Angle += degrees;
  }
  doc.SelectionBounds();
  doc.UpdateBounds();
  return true;
}
