/*
 * Holds one object per pen while an importer reads a file. Get makes an object on a pen's first
 * use, with made_ owning it and objects_ serving as the per-pen lookup. Finish hands the objects
 * that have segments to the active document and resets both containers, so the next import starts
 * empty; objects without segments are discarded along with the rest of made_.
 */
#include "document/pen_objects.h"

#include <new>

#include "document/edit_step.h"
#include "document/import_hooks.h"
#include "document/lay_data.h"
#include "document/messages.h"

PenObjects::PenObjects() = default;
PenObjects::~PenObjects() = default;

CObjectData* PenObjects::Get(std::int32_t pen) {
  pen = ImportPen(pen);
  // With no active document nothing is made, and the caller gets null.
  if (objects_[pen] || !ActiveDocument) return objects_[pen];
  try {
    made_.push_back(std::make_unique<CObjectData>());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  CObjectData* object = made_.back().get();
  object->PenIndex = pen;
  object->PenColor = ImportPenColor(pen);
  objects_[pen] = object;
  return object;
}

bool PenObjects::Finish() {
  if (!ActiveDocument) return false;
  std::int64_t filled = 0;
  for (const std::unique_ptr<CObjectData>& object : made_) filled += object->SegmentCount > 0;
  if (!AdmitObjects(*ActiveDocument, filled)) return false;
  // The import command's step, where one is open: its snapshot just before the change.
  CEditStep step(*ActiveDocument);
  // A snapshot is taken only when something will be added, so an import without curves records
  // none.
  if (filled > 0) step.Take();
  for (std::unique_ptr<CObjectData>& object : made_) {
    if (object->SegmentCount < 1) continue;
    const std::int32_t index = ActiveDocument->AddObject(std::move(object));
    if (index >= 0) ActiveDocument->ToggleSelect(index);
  }
  made_.clear();
  objects_.fill(nullptr);
  return true;
}
