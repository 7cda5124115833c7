// The six alignments of the selection: a reference edge or centre from the first selected
// object, pulled back object by object so that none leaves the field, then every selected
// object moved onto it.
#include <new>

#include "document/alloc_failure.h"
#include "document/field_size.h"
#include "document/lay_data.h"

namespace {

// Truncates toward zero but keeps a double; five of the six alignments pass their values through
// it, so those moves come in whole micrometres.
double T(double v) { return TruncToInt(v); }
double Width(const DBOX& b) { return b.x1 - b.x0; }
double Height(const DBOX& b) { return b.y1 - b.y0; }

}  // namespace

// Maps each selected index to its object, skipping indexes outside the table, so the result can be
// shorter than SelectedIndexes.
std::vector<CObjectData*> CLayData::SelectedObjects() const {
  const std::vector<CObjectData*>& table = ObjectTable();
  std::vector<CObjectData*> selected;
  selected.reserve(SelectedIndexes.size());
  for (std::int32_t entry : SelectedIndexes)
    if (entry >= 0 && static_cast<std::size_t>(entry) < table.size())
      selected.push_back(table[entry]);
  return selected;
}

template <typename Reference, typename Adjust, typename Delta>
bool CLayData::AlignSelection(Reference reference, Adjust adjust, Delta delta, bool horizontal) {
  // Fewer than two selected or valid objects, or a failed allocation, which is reported, moves
  // nothing and returns false.
  if (SelectedCount < 2) return false;
  std::vector<CObjectData*> selected;
  try {
    selected = SelectedObjects();
  } catch (const std::bad_alloc&) {
    ReportAlignmentAllocationFailure();
    return false;
  }
  if (selected.size() < 2) return false;
  // The first object sets the reference and each later one may pull it back so that, once moved,
  // it stays in the field. Moving waits for the whole pass, so every object lands on the same
  // final reference.
  double r = reference(selected.front()->Box);
  for (std::size_t i = 1; i < selected.size(); ++i) r = adjust(r, selected[i]->Box);
  for (CObjectData* object : selected) {
    const double d = delta(r, object->Box);
    object->MoveBy(horizontal ? d : 0.0, horizontal ? 0.0 : d, false, nullptr);
  }
  // The selection's box is recomputed before the document's bounds.
  SelectionBounds();
  UpdateBounds();
  return true;
}

bool CLayData::AlignHorLeft() {
  const double fw = FieldWidthUm;
  // Example: a field of 110000, a first left edge at 100000 and an object 20000 wide: 120000
  // exceeds the field, so all objects start at 90000.
  return AlignSelection(
      [](const DBOX& b) { return b.x0; },
      [fw](double r, const DBOX& b) { return r + Width(b) > fw ? fw - Width(b) : r; },
      [](double r, const DBOX& b) { return r - b.x0; }, true);
}

bool CLayData::AlignHorCenter() {
  const double fw = FieldWidthUm;
  return AlignSelection(
      [](const DBOX& b) { return T((b.x0 + b.x1) / 2); },
      [fw](double r, const DBOX& b) {
        const double w = Width(b);
        // Example: field 110000, r = 100000, w = 30000: 115001 exceeds the field, so r becomes
        // 94999; the second test keeps the left half above zero.
        if (T(r + w / 2 + 1) > fw) r = T(fw - w / 2 - 1);
        if (T(r - w / 2) <= 0) r = T(w / 2);
        return r;
      },
      [](double r, const DBOX& b) { return T(r - (b.x0 + b.x1) / 2); }, true);
}

bool CLayData::AlignHorRight() {
  return AlignSelection(
      [](const DBOX& b) { return T(b.x1); },
      [](double r, const DBOX& b) { return T(r - Width(b)) <= 0 ? T(Width(b)) : r; },
      [](double r, const DBOX& b) { return T(r - b.x1); }, true);
}

bool CLayData::AlignVerTop() {
  const double fh = FieldHeightUm;
  return AlignSelection(
      [](const DBOX& b) { return T(b.y0); },
      [fh](double r, const DBOX& b) { return T(r + Height(b)) > fh ? T(fh - Height(b)) : r; },
      [](double r, const DBOX& b) { return T(r - b.y0); }, false);
}

bool CLayData::AlignVerCenter() {
  const double fh = FieldHeightUm;
  return AlignSelection(
      [](const DBOX& b) { return T((b.y0 + b.y1) / 2); },
      [fh](double r, const DBOX& b) {
        const double h = Height(b);
        if (T(r + h / 2) >= fh) r = T(fh - h / 2);
        if (T(r - h / 2) <= 0) r = T(h / 2 + 1);
        return r;
      },
      [](double r, const DBOX& b) { return T(r - (b.y0 + b.y1) / 2); }, false);
}

bool CLayData::AlignVerBottom() {
  return AlignSelection(
      [](const DBOX& b) { return T(b.y1); },
      [](double r, const DBOX& b) { return T(r - Height(b)) <= 0 ? T(Height(b) + 1) : r; },
      [](double r, const DBOX& b) { return T(r - b.y1); }, false);
}
