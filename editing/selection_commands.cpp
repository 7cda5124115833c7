// Select all, delete, choosing from a list and the context menu's state, on the document's
// selection (indexes in selection order, each object's selected flag, the selection box).
#include "editing/selection_commands.h"

#include <algorithm>
#include <vector>

#include "document/edit_step.h"
#include "document/lay_data.h"
#include "document/object_data.h"
#include "platform/vcl/vcl_system.h"

namespace {

// The selection entries in selection order (never more than the selected count).
std::vector<std::int32_t> SelectionEntries(const CLayData& doc) {
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(doc.SelectedCount, 0)),
                                 doc.SelectedIndexes.size());
  return {doc.SelectedIndexes.begin(), doc.SelectedIndexes.begin() + n};
}

template <typename Test>
bool AnySelected(const CLayData& doc, Test test) {
  for (std::int32_t index : SelectionEntries(doc))
    if (const CObjectData* object = doc.ObjectAt(index); object && test(*object)) return true;
  return false;
}

template <typename Test>
bool AllSelected(const CLayData& doc, Test test) {
  return !AnySelected(doc, [&test](const CObjectData& o) { return !test(o); });
}

void ClearArrayFlags(CLayData& doc) {
  for (CObjectData* object = doc.Head; object; object = object->Next) object->ArrayFlag() = 0;
}

// Deletes the objects the entries name; a repeated entry deletes nothing else in its place.
void DeleteEntries(CLayData& doc, const std::vector<std::int32_t>& entries) {
  doc.DeleteObjects(entries);
}

}  // namespace

void SelectAllObjects(CLayData& doc) {
  if (doc.SelectedCount > 0) DeselectObjects(doc);
  for (std::int32_t i = 0; i < doc.ObjectCount; ++i)
    if (doc.ToggleSelect(i) <= 0) break;
  doc.SelectionBounds();
}

bool DeleteSelectedObjects(CLayData& doc) {
  if (doc.SelectedCount <= 0) return false;
  CEditStep step(doc);
  step.Take();
  if (AnySelected(doc, [](const CObjectData& o) { return o.ArrayFlag() != 0; }))
    ClearArrayFlags(doc);
  DeleteEntries(doc, SelectionEntries(doc));
  doc.ClearSelection();
  return true;
}

bool ChooseObjects(CLayData& doc, const ChooseLines& choose) {
  std::vector<std::int32_t> candidates = SelectionEntries(doc);
  if (candidates.empty()) {
    for (std::int32_t i = 0; i < doc.ObjectCount; ++i) candidates.push_back(i);
  } else {
    DeselectObjects(doc);
  }
  std::vector<AnsiString> lines;
  for (std::int32_t index : candidates) lines.push_back("对象 " + IntToStr(index + 1));
  const std::optional<std::vector<int>> chosen = choose(lines);
  if (!chosen) return false;
  // In list order, each line once, whatever order the answer gives.
  std::vector<bool> taken(candidates.size(), false);
  for (int line : *chosen)
    if (line >= 0 && static_cast<std::size_t>(line) < taken.size()) taken[line] = true;
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (taken[i]) doc.ToggleSelect(candidates[i]);
  doc.SelectionBounds();
  return true;
}

GraphPopupState GraphPopupStateOf(const CLayData& doc) {
  const std::int32_t selected = doc.SelectedCount;
  const std::vector<std::int32_t> entries = SelectionEntries(doc);
  const CObjectData* first = entries.empty() ? nullptr : doc.ObjectAt(entries.front());
  const CObjectData* only = selected == 1 ? first : nullptr;
  GraphPopupState state{};
  state.order = doc.ObjectCount > 1;
  state.selection = selected > 0;
  state.edit = first && first->Kind != okVector;
  state.single = selected == 1;
  state.explode = only && only->SegmentCount > 1;
  state.combine = selected > 1;
  state.choose = doc.ObjectCount > 0;
  state.array =
      selected > 0 && AllSelected(doc, [](const CObjectData& o) { return o.ArrayFlag() != 0; });
  return state;
}
