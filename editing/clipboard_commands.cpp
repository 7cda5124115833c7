#include "editing/clipboard_commands.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>

#include "document/field_size.h"
#include "document/lay_data.h"
#include "mainwindow/canvas_selection.h"

namespace {

void Clear(ObjectClipboard& clip) {
  clip.count = 0;
  clip.indexes.clear();
  clip.serials.clear();
  clip.held.clear();
}

// The objects the clipboard names, in its order: at the stored index when the serial still
// matches there, else wherever the object now is; gone ones are left out.
std::vector<const CObjectData*> NamedObjects(const CLayData& doc, const ObjectClipboard& clip) {
  std::vector<const CObjectData*> found;
  std::unordered_map<std::uint64_t, const CObjectData*> bySerial;
  for (std::size_t i = 0; i < clip.indexes.size() && i < clip.serials.size(); ++i) {
    const CObjectData* object = doc.ObjectAt(clip.indexes[i]);
    if (!object || object->Serial != clip.serials[i]) {
      if (bySerial.empty())
        for (const CObjectData* o = doc.Head; o; o = o->Next) bySerial.emplace(o->Serial, o);
      const auto at = bySerial.find(clip.serials[i]);
      object = at == bySerial.end() ? nullptr : at->second;
    }
    if (object) found.push_back(object);
  }
  return found;
}

}  // namespace

bool CopySelection(const CLayData& doc, ObjectClipboard clip, bool hold) {
  if (doc.SelectedCount <= 0) return false;
  Clear(clip);
  try {
    for (const CObjectData* object : SelectedObjects(doc)) {
      clip.indexes.push_back(object->Index);
      clip.serials.push_back(object->Serial);
      if (hold) clip.held.push_back(std::make_shared<const CObjectData>(*object));
    }
  } catch (const std::bad_alloc&) {
    Clear(clip);
    return true;
  }
  clip.count = static_cast<int>(clip.indexes.size());
  return true;
}

int PasteClipboard(CLayData& doc, ObjectClipboard clip) {
  if (clip.count <= 0 || clip.indexes.empty()) return -1;
  std::vector<const CObjectData*> sources;
  if (!clip.held.empty()) {
    for (const auto& copy : clip.held) sources.push_back(copy.get());
  } else {
    sources = NamedObjects(doc, clip);
  }
  doc.SaveHistory(1);
  int pasted = 0;
  for (const CObjectData* source : sources) {
    const std::int32_t index = doc.AddObjectCopy(*source);
    if (index < 0) continue;
    doc.ToggleSelect(index);
    ++pasted;
  }
  doc.SelectionBounds();
  return pasted;
}

DPOINT PasteOffset(const CLayData& doc, DPOINT target) {
  const DBOX& box = doc.SelectionBox;
  double dx = std::trunc(target.x - box.x0), dy = std::trunc(target.y - box.y0);
  if (box.x1 + dx > FieldWidthUm) dx = std::trunc(FieldWidthUm - box.x1);
  if (box.y1 + dy > FieldHeightUm) dy = std::trunc(FieldHeightUm - box.y1);
  return {dx, dy};
}

bool RotateSelection(CLayData& doc, double degrees) {
  const std::vector<CObjectData*> objects = SelectedObjects(doc);
  if (doc.SelectedCount <= 0) return false;
  doc.SaveHistory(1);
  if (objects.empty()) return true;
  DBOX box = objects.front()->Box;
  for (const CObjectData* object : objects) box.Include(object->Box);
  if (box.x1 < box.x0 || box.y1 < box.y0) return true;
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
