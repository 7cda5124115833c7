/*
 * Keeps the document's objects twice: as a singly linked list (Head, Tail, Next) and as the
 * objects_ table by position, where each object's Index equals its position. Every add goes
 * through Append, and every delete or reorder rebuilds links and numbers through Relink, so list
 * and table never differ. Bounds grows with each append and is refolded by UpdateBounds after
 * deletions. The selection is the SelectedIndexes array plus each object's Selected flag;
 * SelectionBox is united from the selected boxes. Hit tests and rubber bands read the cached boxes
 * from BoxIndex, and OrderNearest reorders the table through NearestGrid.
 */
#include "document/lay_data.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "document/document_view.h"
#include "document/engine_hooks.h"
#include "document/globals.h"
#include "document/nearest_grid.h"

// Starts null; nothing in this file sets it.
CLayData* ActiveDocument = nullptr;

// The selection array is emptied before the objects are freed, so no entry outlives the object it
// names.
CLayData::~CLayData() {
  ClearSelection();
  DestroyObjects();
}

// Next is read before the delete because the object goes with it. The walk follows the list, and
// the table is cleared afterwards along with the count; marking the box cache stale makes BoxIndex
// rebuild.
void CLayData::DestroyObjects() {
  CObjectData* object = Head;
  while (object) {
    CObjectData* next = object->Next;
    delete object;
    object = next;
  }
  Head = Tail = nullptr;
  objects_.clear();
  boxesValid_ = false;
  ObjectCount = 0;
}

namespace {

// Truncates toward zero, so (-1.5, 2.7, 10.9, 20.2) becomes (-1, 2, 10, 20): positive edges move
// down and negative ones move up.
DBOX WholeBox(const DBOX& box) {
  return {std::trunc(box.x0), std::trunc(box.y0), std::trunc(box.x1), std::trunc(box.y1)};
}

}  // namespace

// Appending widens Bounds by the new object alone: folding the whole list again would make
// building a large document quadratic. UpdateBounds recomputes from every object.
void CLayData::Append(CObjectData* object) {
  objects_.push_back(object);
  boxesValid_ = false;
  // The index is taken before the count grows, so the first object gets 0, its place in objects_.
  object->Index = ObjectCount;
  object->Next = nullptr;
  if (!Head)
    Head = object;
  else
    Tail->Next = object;
  Tail = object;
  ++ObjectCount;
  // The first object's own box starts Bounds. For example, Bounds (0, 0, 10, 10) with a new box
  // (5, 5, 12.6, 14.2) becomes (0, 0, 12, 14).
  Bounds = WholeBox(ObjectCount == 1 ? object->Box : UnionBox(Bounds, object->Box));
}

namespace {

constexpr double kFullPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// p is the bounding box x0, y0, x1, y1. The ellipse is sampled once per degree, 0 to 359, and
// closed by repeating the 0° point: 361 points. For p = (0, 0, 10, 4), a = 5, b = 2 and the first
// point is (10, 2).
std::vector<double> EllipsePoints(const double* p) {
  const double a = (p[2] - p[0]) / 2, b = (p[3] - p[1]) / 2;
  const double cx = (p[0] + p[2]) / 2, cy = (p[1] + p[3]) / 2;
  std::vector<double> points;
  points.reserve(2 * 361);
  points.push_back(cx + a);
  points.push_back(cy);
  for (int i = 1; i <= 359; ++i) {
    const double t = i * kFullPi / 180;
    points.push_back(cx + a * std::cos(t));
    points.push_back(cy + b * std::sin(t));
  }
  points.push_back(cx + a);
  points.push_back(cy);
  return points;
}

// p holds the box, then the start point (p[4], p[5]) and the end point (p[6], p[7]). Their angles
// around the centre are brought into [0, 2π), and the end moves one turn on when it lies before
// the start. A start at 270° and an end at 90° thus give an end of 450°, a 180-degree arc.
std::vector<double> ArcPoints(const double* p) {
  const double a = (p[2] - p[0]) / 2, b = (p[3] - p[1]) / 2;
  const double cx = (p[0] + p[2]) / 2, cy = (p[1] + p[3]) / 2;
  double ts = std::atan2(p[5] - cy, p[4] - cx);
  double te = std::atan2(p[7] - cy, p[6] - cx);
  if (ts < 0) ts += kTwoPi;
  if (te < 0) te += kTwoPi;
  if (ts > te) te += kTwoPi;
  std::vector<double> points;
  points.reserve(2 * 362);
  // Points are placed one degree apart while short of the end, then the exact end point closes the
  // run. Equal angles give just that one point, which AddPolyline does not keep.
  for (int i = 0;; ++i) {
    const double t = ts + i * kRadiansPerDegree;
    if (!(t < te)) break;
    points.push_back(cx + a * std::cos(t));
    points.push_back(cy + b * std::sin(t));
  }
  points.push_back(cx + a * std::cos(te));
  points.push_back(cy + b * std::sin(te));
  return points;
}

}  // namespace

// Returns -2 when the list is full or the allocation fails. The object is appended before its
// curves, so its index is returned even when points is null, code is 0 or AddSegment refuses.
std::int32_t CLayData::AddObject(std::int32_t code, std::int32_t count, std::uint8_t penWidth,
                                 const double* points) {
  if (ObjectCount >= kMaxObjects) return -2;  // indexes and file counts are 16-bit
  CObjectData* object = new (std::nothrow) CObjectData;
  if (!object) return -2;
  Append(object);
  if (!points) return ObjectCount - 1;
  if (code == META_ELLIPSE || code == META_ARC) {
    // An ellipse or arc becomes one polyline of sampled points with pen width 1; penWidth is not
    // used for it.
    const std::vector<double> run = code == META_ELLIPSE ? EllipsePoints(points) : ArcPoints(points);
    object->AddSegment(META_POLYLINE, static_cast<std::int32_t>(run.size() / 2), run.data(), 1);
  } else if (code != 0) {
    object->AddSegment(code, count, points, penWidth);
  }
  return ObjectCount - 1;
}

// The copy constructor resets colours through StartAsCopy and clones the curves. If it throws
// bad_alloc, nothing is appended and -1 is returned.
std::int32_t CLayData::AddObjectCopy(const CObjectData& source) {
  if (ObjectCount >= kMaxObjects) return -1;
  CObjectData* object = nullptr;
  try {
    object = new CObjectData(source);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  Append(object);
  return ObjectCount - 1;
}

std::int32_t CLayData::AddObjectAsCopy(std::unique_ptr<CObjectData> object) {
  if (ObjectCount >= kMaxObjects || !object) return -1;
  // The engine's step lists are released first, before the object is reset as a copy and appended.
  // release() hands ownership to the list only after the checks, so a refused object is freed by
  // the unique_ptr.
  ReleaseObjectStepLists(*object);
  object->StartAsCopy();
  CObjectData::SetIdentity(object->OperandMatrix);
  Append(object.release());
  return ObjectCount - 1;
}

std::int32_t CLayData::AddObject(std::unique_ptr<CObjectData> object) {
  if (ObjectCount >= kMaxObjects || !object) return -1;
  Append(object.release());
  return ObjectCount - 1;
}

// Null for a negative index or one at or past either the count or the table size.
CObjectData* CLayData::ObjectAt(std::int32_t index) const {
  if (index < 0 || index >= ObjectCount || static_cast<std::size_t>(index) >= objects_.size())
    return nullptr;
  return objects_[static_cast<std::size_t>(index)];
}

void CLayData::Relink() {
  // Positions change, so the cached boxes no longer match their indexes.
  boxesValid_ = false;
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    objects_[i]->Index = static_cast<std::int32_t>(i);
    objects_[i]->Next = i + 1 < objects_.size() ? objects_[i + 1] : nullptr;
  }
  Head = objects_.empty() ? nullptr : objects_.front();
  Tail = objects_.empty() ? nullptr : objects_.back();
  ObjectCount = static_cast<std::int32_t>(objects_.size());
}

std::int32_t CLayData::DeleteObject(std::int32_t index) {
  // The index deleted, or -1 when it names no object.
  return DeleteObjects({index}) == 1 ? index : -1;
}

// The first pass marks each valid index once; duplicates and out-of-range entries are skipped and
// not counted. {3, 3, -1, 7} in a list of five deletes one object and returns 1. The second pass
// compacts the table in place, keeping order, and Relink then shifts later indexes down.
std::int32_t CLayData::DeleteObjects(const std::vector<std::int32_t>& indexes) {
  const std::size_t n = objects_.size();
  std::vector<bool> doomed(n, false);
  std::int32_t count = 0;
  for (std::int32_t index : indexes) {
    if (index < 0 || index >= ObjectCount || static_cast<std::size_t>(index) >= n ||
        doomed[static_cast<std::size_t>(index)])
      continue;
    doomed[static_cast<std::size_t>(index)] = true;
    ++count;
  }
  // Nothing valid: the list, the bounds and the box cache stay untouched.
  if (count == 0) return 0;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (doomed[i])
      delete objects_[i];
    else
      objects_[kept++] = objects_[i];
  }
  objects_.resize(kept);
  Relink();
  UpdateBounds();
  return count;
}

std::int32_t CLayData::UpdateBounds() {
  // An empty document returns 0 and leaves Bounds as it was. Otherwise at most ObjectCount objects
  // are folded, truncating after each union.
  if (!Head || ObjectCount < 1) return 0;
  DBOX box = WholeBox(Head->Box);
  std::int32_t n = 1;
  for (const CObjectData* object = Head->Next; object && n < ObjectCount;
       object = object->Next, ++n)
    box = WholeBox(UnionBox(box, object->Box));
  Bounds = box;
  return ObjectCount;
}

// Counts only objects whose Markable is exactly 1. box receives kMarkableEmptyBox when none is,
// but is not written at all when the list is empty.
std::int32_t CLayData::MarkableBounds(DBOX& box) const {
  if (!Head) return 0;
  DBOX markable = kMarkableEmptyBox;
  std::int32_t count = 0;
  for (const CObjectData* object = Head; object; object = object->Next) {
    if (object->Markable != 1) continue;
    markable.Include(object->Box);
    ++count;
  }
  box = markable;
  return count;
}

namespace {

// One object with the ends GetEndPoints reported; hasEnds is false when it reported none.
struct Stop {
  CObjectData* object;
  bool hasEnds;
  DPOINT start, end;
};

}  // namespace

// Each object's own curves are ordered first. The leading objects without ends, and the first
// object with ends, keep their places. From that object's end, the object whose start is nearest
// comes next, then the one nearest its end, and so on.
std::int32_t CLayData::OrderNearest() {
  if (!Head || ObjectCount < 1) return -1;
  std::vector<Stop> stops;
  for (CObjectData* object : ObjectTable()) {
    object->OrderSegmentsNearest();
    Stop stop{object, false, {}, {}};
    stop.hasEnds = object->GetEndPoints(stop.start, stop.end);
    stops.push_back(stop);
  }
  std::size_t first = 0;
  while (first < stops.size() && !stops[first].hasEnds) ++first;
  // No object has ends, or only the last one does: nothing to reorder.
  if (first + 1 >= stops.size()) return -1;

  std::vector<CObjectData*> order;
  for (std::size_t i = 0; i <= first; ++i) order.push_back(stops[i].object);
  std::vector<DPOINT> starts;
  std::vector<std::size_t> ids;
  for (std::size_t i = first + 1; i < stops.size(); ++i)
    if (stops[i].hasEnds) {
      starts.push_back(stops[i].start);
      ids.push_back(i);
    }
  // Only starts go into the grid, one point per object. The stop count doubles as none(), and
  // equal distances go to the lower position.
  NearestGrid grid(std::move(starts), std::move(ids), stops.size());
  DPOINT e = stops[first].end;
  for (std::size_t place = first + 1; place < stops.size(); ++place) {
    const std::size_t best = grid.TakeNearest(e);
    // An object without ends after the first runs the grid dry: -1, the list order unchanged,
    // though its curves stay reordered.
    if (best == grid.none()) return -1;
    e = stops[best].end;
    order.push_back(stops[best].object);
  }
  // Relink, and give each object its new position as its index again.
  objects_ = std::move(order);
  Relink();
  return 0;
}

// order[i] is the old position of the object that moves to position i, so {2, 0, 1} on A, B, C
// gives C, A, B. A wrong length, an out-of-range index or a repeat returns false before anything
// moves.
bool CLayData::ReorderObjects(const std::vector<std::int32_t>& order) {
  if (order.size() != objects_.size()) return false;
  std::vector<bool> seen(order.size(), false);
  std::vector<CObjectData*> table;
  // Reserving a full list here keeps the constructor's room after the swap.
  table.reserve(kMaxObjects);
  for (std::int32_t index : order) {
    if (index < 0 || static_cast<std::size_t>(index) >= order.size() || seen[index]) return false;
    seen[index] = true;
    table.push_back(objects_[index]);
  }
  std::vector<CObjectData*> selected;
  // Selected objects are held as pointers across the swap, and their entries are then rewritten
  // with the new indexes in the same order. Entries naming no object stay as they were.
  for (std::int32_t index : SelectedIndexes) selected.push_back(ObjectAt(index));
  objects_.swap(table);
  Relink();
  for (std::size_t i = 0; i < selected.size(); ++i)
    if (selected[i]) SelectedIndexes[i] = selected[i]->Index;
  return true;
}

std::int32_t CLayData::PaintAll() {
  // -2 with no view. Objects are drawn in list order, so later ones are drawn after earlier ones.
  if (!View) return -2;
  for (CObjectData* object = Head; object; object = object->Next) object->Paint(View->Canvas(), 0);
  return 0;
}

// Returns the new count, or 0 for a bad index or when the last selected object is deselected.
// Returns -1 when the array cannot grow. SelectionBox is left to SelectionBounds.
std::int32_t CLayData::ToggleSelect(std::int32_t index) {
  CObjectData* object = ObjectAt(index);
  if (!object) return 0;
  if (object->Selected) {
    object->Selected = 0;
    if (SelectedCount <= 1) {
      ClearSelection();
      return 0;
    }
    SelectedIndexes.Remove(index);
  } else {
    object->Selected = 1;
    try {
      SelectedIndexes.push_back(index);
    } catch (const std::bad_alloc&) {
      return -1;
    }
  }
  SelectedCount = static_cast<std::int32_t>(SelectedIndexes.size());
  return SelectedCount;
}

void CLayData::ClearSelection() {
  // The objects' Selected flags stay as they are; DeselectObjects clears those.
  SelectedIndexes.clear();  // the capacity stays for the next rubber band
  SelectedCount = 0;
  SelectionBox = kSelectionEmptyBox;
}

void DeselectObjects(CLayData& doc) {
  for (std::int32_t index : doc.SelectedIndexes)
    if (CObjectData* object = doc.ObjectAt(index)) object->Selected = 0;
  doc.ClearSelection();
}

void CLayData::SelectionBounds() {
  if (SelectedCount <= 0) return;
  SelectionBoundsFrom(ObjectTable());
}

// Unites the boxes in selection order. An entry of -1 becomes 65535 as uint16, which lies past any
// table, and the walk stops at the first such entry. When the first entry is out of range,
// SelectionBox is left unchanged.
void CLayData::SelectionBoundsFrom(const std::vector<CObjectData*>& table) {
  if (SelectedCount <= 0) return;
  DBOX box = kSelectionEmptyBox;
  bool any = false;
  for (std::int32_t entry : SelectedIndexes) {
    const std::size_t index = static_cast<std::uint16_t>(entry);
    if (index >= table.size()) break;
    box = any ? UnionBox(box, table[index]->Box) : table[index]->Box;
    any = true;
  }
  if (any) SelectionBox = box;
}

std::int32_t CLayData::SelectInRect(std::int32_t px0, std::int32_t py0, std::int32_t px1,
                                    std::int32_t py1) {
  // Corners may come in either order; an object toggles only when its whole box lies inside and it
  // is not drawn in kHiddenColor.
  const double left = std::min(px0, px1) * ViewScale, right = std::max(px0, px1) * ViewScale;
  const double top = std::min(py0, py1) * ViewScale, bottom = std::max(py0, py1) * ViewScale;
  // Each object toggles at most once, so one walk gathers the toggles and they are applied
  // together: deselected entries leave the array in order, newly selected ones follow in
  // list order, as one toggle after another would leave them. The same walk unites the
  // boxes of the objects in the array, which spares a second pass over a large document.
  const std::size_t n = static_cast<std::size_t>(std::max(ObjectCount, 0));
  inSelection_.assign(n, 0);
  // Goes false when some array entry lies outside the list, so the united box would miss it.
  bool entriesInRange = true;
  for (std::int32_t entry : SelectedIndexes) {
    if (entry >= 0 && static_cast<std::size_t>(entry) < n)
      inSelection_[entry] = 1;
    else
      entriesInRange = false;
  }
  const std::size_t before = SelectedIndexes.size();
  std::int32_t toggled = 0, removed = 0;
  DBOX box = kSelectionEmptyBox;
  bool any = false;
  const std::vector<DBOX>& boxes = BoxIndex();
  const std::size_t walked = std::min(n, boxes.size());
  for (std::size_t index = 0; index < walked; ++index) {
    const DBOX& b = boxes[index];
    if (b.x0 >= left && b.x1 <= right && b.y0 >= top && b.y1 <= bottom &&
        objects_[index]->PenColor != kHiddenColor) {
      CObjectData* object = objects_[index];
      ++toggled;
      if (object->Selected) {
        object->Selected = 0;
        inSelection_[index] = 0;
        ++removed;
      } else {
        object->Selected = 1;
        inSelection_[index] = 1;
        SelectedIndexes.push_back(static_cast<std::int32_t>(index));
      }
    }
    if (inSelection_[index]) {
      box = any ? UnionBox(box, b) : b;
      any = true;
    }
  }
  // Nothing inside the rectangle: the selection and its box stay as they were.
  if (toggled == 0) return 0;
  if (removed > 0) {
    // Drops only in-range entries that this walk deselected. Only the entries before firstNew are
    // compacted, since every new one stays. Array {4, 1} with 1 and 6 inside gives {4, 6}.
    auto keep = [&](std::int32_t entry) {
      return !(entry >= 0 && static_cast<std::size_t>(entry) < n && !inSelection_[entry]);
    };
    const auto firstNew = SelectedIndexes.begin() + static_cast<std::ptrdiff_t>(before);
    const auto kept = std::remove_if(SelectedIndexes.begin(), firstNew,
                                     [&](std::int32_t entry) { return !keep(entry); });
    SelectedIndexes.erase(kept, firstNew);
  }
  SelectedCount = static_cast<std::int32_t>(SelectedIndexes.size());
  if (SelectedCount == 0)
    ClearSelection();
  else if (entriesInRange && any)
    SelectionBox = box;
  else
    SelectionBoundsFrom(ObjectTable());  // stale entries: the look-up stops at the first
  return toggled;
}

// The cache holds only while nothing invalidated it, the global box-write counter has not moved
// and the sizes match. Any object's box change anywhere bumps the counter and forces a full
// rebuild. The members are mutable so const callers can rebuild.
const std::vector<DBOX>& CLayData::BoxIndex() const {
  const std::uint64_t writes = ObjectBoxWrites();
  if (boxesValid_ && boxesAt_ == writes && boxes_.size() == objects_.size()) return boxes_;
  boxes_.resize(objects_.size());
  for (std::size_t i = 0; i < objects_.size(); ++i) boxes_[i] = objects_[i]->Box;
  boxesAt_ = writes;
  boxesValid_ = true;
  return boxes_;
}

// Edges count as inside, and hidden objects are skipped. Matching positions are written in list
// order and counted.
std::int32_t CLayData::HitTest(std::int32_t px, std::int32_t py, std::uint16_t* indexes) const {
  const double x = px * ViewScale, y = py * ViewScale;
  const std::vector<DBOX>& boxes = BoxIndex();
  const std::size_t n = std::min(boxes.size(), static_cast<std::size_t>(std::max(ObjectCount, 0)));
  std::int32_t found = 0;
  for (std::size_t index = 0; index < n; ++index) {
    const DBOX& b = boxes[index];
    if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1 &&
        objects_[index]->PenColor != kHiddenColor)
      indexes[found++] = static_cast<std::uint16_t>(index);
  }
  return found;
}

std::int32_t CLayData::HitTest(std::int32_t px, std::int32_t py,
                               std::vector<std::uint16_t>& indexes) const {
  // Room for every object first, so the pointer overload cannot run past the end, then shrunk to
  // the hits.
  indexes.resize(static_cast<std::size_t>(std::max(ObjectCount, 0)));
  const std::int32_t found = HitTest(px, py, indexes.data());
  indexes.resize(static_cast<std::size_t>(found));
  return found;
}
