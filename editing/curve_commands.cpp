#include "editing/curve_commands.h"

#include <vector>

#include "document/edit_step.h"
#include "document/lay_data.h"
#include "marking/system_parameters.h"

namespace {

// Appends an empty vector object with the pen's colour; null at the object limit.
CObjectData* AddVectorObject(CLayData& doc, std::int32_t pen, std::uint8_t fillMode) {
  CObjectData* object = doc.ObjectAt(doc.AddObject(0, 0, 1, nullptr));
  if (!object) return nullptr;
  object->Kind = okVector;
  object->PenIndex = pen;
  object->FillMode = fillMode;
  object->PenColour() = PenDisplayColour(pen);
  return object;
}

void CopyCurves(const CObjectData& from, CObjectData& to) {
  std::int32_t n = 0;
  for (const SSegmentVector* c = from.FirstSegment; c && n < from.SegmentCount; c = c->Next, ++n)
    to.AddSegment(c->Code, c->PointCount, c->Points.data(), 1);
}

template <typename Fn>
bool ForEachSelected(CLayData& doc, Fn fn) {
  if (doc.SelectedCount <= 0) return false;
  CEditStep step(doc);
  step.Take();
  for (std::int32_t index : std::vector<std::int32_t>(doc.SelectedIndexes)) {
    CObjectData* object = doc.ObjectAt(index);
    if (!object) break;
    fn(*object);
  }
  doc.UpdateBounds();
  return true;
}

}  // namespace

std::int32_t PenDisplayColour(std::int32_t pen) {
  return LayerColors[pen >= 0 && pen < 7 ? pen : 0];
}

bool ExplodeSelected(CLayData& doc) {
  if (doc.SelectedCount != 1 || doc.SelectedIndexes.size() != 1) return false;
  CObjectData* object = doc.ObjectAt(doc.SelectedIndexes[0]);
  if (!object || object->SegmentCount < 1) return false;
  if (doc.ObjectCount + object->SegmentCount > kMaxObjects) return false;
  const std::int32_t pen = object->PenIndex;
  const std::uint8_t fillMode = object->FillMode;
  CEditStep step(doc);
  step.Take();
  DeselectObjects(doc);
  std::int32_t n = 0;
  for (const SSegmentVector* c = object->FirstSegment; c && n < object->SegmentCount;
       c = c->Next, ++n) {
    CObjectData* piece = AddVectorObject(doc, pen, fillMode);
    if (!piece) break;
    piece->AddSegment(c->Code, c->PointCount, c->Points.data(), 1);
  }
  doc.DeleteObject(object->Index);
  return true;
}

std::int32_t CombineSelected(CLayData& doc, bool snapshot) {
  if (doc.SelectedCount < 2 || doc.ObjectCount >= kMaxObjects) return -1;
  std::vector<CObjectData*> parts;
  for (std::int32_t index : doc.SelectedIndexes) {
    CObjectData* object = doc.ObjectAt(index);
    if (!object) return -1;
    parts.push_back(object);
  }
  CEditStep step(doc);
  if (snapshot) step.Take();
  CObjectData* combined = AddVectorObject(doc, parts.back()->PenIndex, parts.back()->FillMode);
  if (!combined) return -1;
  for (const CObjectData* part : parts) CopyCurves(*part, *combined);
  doc.DeleteObjects(std::vector<std::int32_t>(doc.SelectedIndexes));
  doc.ClearSelection();
  return combined->Index;
}

bool WeldSelected(CLayData& doc) {
  return ForEachSelected(doc, [](CObjectData& o) { o.WeldPolylines(); });
}

bool CloseSelected(CLayData& doc) {
  return ForEachSelected(doc, [](CObjectData& o) { o.ClosePolylines(); });
}

bool OptimiseOrder(CLayData& doc) {
  if (doc.ObjectCount < 1) return false;
  CEditStep step(doc);
  step.Take();
  // The selection keeps naming the same objects at their new places.
  std::vector<CObjectData*> selected;
  for (std::int32_t index : doc.SelectedIndexes) selected.push_back(doc.ObjectAt(index));
  doc.OrderNearest();
  for (std::size_t i = 0; i < selected.size(); ++i)
    if (selected[i]) doc.SelectedIndexes[i] = selected[i]->Index;
  return true;
}
