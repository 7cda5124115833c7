/*
 * Explode, combine, weld, close and nearest-order commands that work on a CLayData and its
 * selection with no window involved. The input checks come before a CEditStep takes its snapshot,
 * so a call refused by them leaves no undo step. New objects are built as free-standing
 * CObjectData by NewVectorObject and are appended only after the objects they replace are deleted.
 * CopyCurves copies curves between objects, and ForEachSelected runs one per-object operation over
 * the selection inside a single snapshot.
 */
#include "editing/curve_commands.h"

#include <memory>
#include <vector>

#include "document/edit_step.h"
#include "document/lay_data.h"
#include "document/messages.h"
#include "marking/system_parameters.h"

namespace {

// An empty vector object with the pen's colour, built outside the list: a command that
// removes objects too appends it only after they have gone, so a full list still takes it.
std::unique_ptr<CObjectData> NewVectorObject(std::int32_t pen, std::uint8_t fillMode) {
  auto object = std::make_unique<CObjectData>();
  object->Kind = okVector;
  object->PenIndex = pen;
  object->FillMode = fillMode;
  object->PenColour() = PenDisplayColour(pen);
  return object;
}

// Walks the source's linked curve list and stops at SegmentCount curves or at a null Next,
// whichever comes first. Each curve is appended to the target in the same order.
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
  // Iterates over a copy of the index list, so changes fn makes to the selection cannot disturb
  // the loop. A missing object ends the loop early, but the objects already changed stay changed
  // and the bounds are still updated.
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
  // Pens 0 to 6 index the layer colour table directly; any other pen, such as -1 or 9, takes entry
  // 0.
  return LayerColors[pen >= 0 && pen < 7 ? pen : 0];
}

bool ExplodeSelected(CLayData& doc) {
  if (doc.SelectedCount != 1 || doc.SelectedIndexes.size() != 1) return false;
  CObjectData* object = doc.ObjectAt(doc.SelectedIndexes[0]);
  if (!object || object->SegmentCount < 1) return false;
  // The room check comes before anything is built or snapshotted, so a refusal changes nothing.
  if (!AdmitObjects(doc, object->SegmentCount, 1)) return false;
  std::vector<std::unique_ptr<CObjectData>> pieces;
  std::int32_t n = 0;
  for (const SSegmentVector* c = object->FirstSegment; c && n < object->SegmentCount;
       c = c->Next, ++n) {
    pieces.push_back(NewVectorObject(object->PenIndex, object->FillMode));
    pieces.back()->AddSegment(c->Code, c->PointCount, c->Points.data(), 1);
  }
  // The pieces are complete before the snapshot. The source is deselected and deleted before they
  // are appended, so they land at the end in curve order.
  CEditStep step(doc);
  step.Take();
  DeselectObjects(doc);
  doc.DeleteObject(object->Index);
  for (std::unique_ptr<CObjectData>& piece : pieces) doc.AddObject(std::move(piece));
  return true;
}

std::int32_t CombineObjects(CLayData& doc, const std::vector<CObjectData*>& parts) {
  if (parts.empty()) return -1;
  std::vector<std::int32_t> listed;
  for (const CObjectData* part : parts)
    if (doc.ObjectAt(part->Index) == part) listed.push_back(part->Index);
  if (!AdmitObjects(doc, 1, static_cast<std::int64_t>(listed.size()))) return -1;
  std::unique_ptr<CObjectData> combined =
      NewVectorObject(parts.back()->PenIndex, parts.back()->FillMode);
  // The curves are copied before DeleteObjects runs, because the listed parts are gone afterwards.
  for (const CObjectData* part : parts) CopyCurves(*part, *combined);
  doc.DeleteObjects(listed);
  doc.ClearSelection();
  return doc.AddObject(std::move(combined));
}

std::int32_t CombineSelected(CLayData& doc, bool snapshot) {
  if (doc.SelectedCount < 2) return -1;
  std::vector<CObjectData*> parts;
  for (std::int32_t index : doc.SelectedIndexes) {
    CObjectData* object = doc.ObjectAt(index);
    // Every entry is resolved before the snapshot, so a missing one returns -1 with nothing
    // combined.
    if (!object) return -1;
    parts.push_back(object);
  }
  CEditStep step(doc);
  if (snapshot) step.Take();
  return CombineObjects(doc, parts);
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
  // A missing entry stores null here, and that selection slot keeps its old index below.
  for (std::int32_t index : doc.SelectedIndexes) selected.push_back(doc.ObjectAt(index));
  doc.OrderNearest();
  for (std::size_t i = 0; i < selected.size(); ++i)
    if (selected[i]) doc.SelectedIndexes[i] = selected[i]->Index;
  return true;
}
