#include "document/pen_objects.h"

#include "document/import_hooks.h"
#include "document/lay_data.h"
#include "document/messages.h"

CObjectData* PenObjects::Get(std::int32_t pen) {
  pen = ImportPen(pen);
  if (objects_[pen] || !ActiveDocument) return objects_[pen];
  if (!AdmitObjects(*ActiveDocument, 1)) return nullptr;
  const std::int32_t index = ActiveDocument->AddObject(0, 0, 0, nullptr);
  CObjectData* object = index >= 0 ? ActiveDocument->ObjectAt(index) : nullptr;
  if (!object) return nullptr;
  object->PenIndex = pen;
  object->PenColor = ImportPenColor(pen);
  objects_[pen] = object;
  return object;
}

void PenObjects::Finish() {
  if (!ActiveDocument) return;
  for (CObjectData*& object : objects_)
    if (object && object->SegmentCount < 1) {
      ActiveDocument->DeleteObject(object->Index);
      object = nullptr;
    }
  for (CObjectData* object : objects_)
    if (object && !object->Selected) ActiveDocument->ToggleSelect(object->Index);
}
