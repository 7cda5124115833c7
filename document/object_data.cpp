#include "document/object_data.h"

#include <atomic>
#include <new>

#include "document/alloc_failure.h"
#include "document/engine_hooks.h"

namespace {
std::atomic<std::uint64_t> boxWrites{0};
}  // namespace

std::uint64_t ObjectBoxWrites() { return boxWrites.load(std::memory_order_relaxed); }
// Called for every curve added, so no locked add: writes racing on two threads may count
// once, which still moves the counter on.
void NoteObjectBoxChanged() {
  boxWrites.store(boxWrites.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

CObjectData::CObjectData(const CObjectData& source) : ObjectAttributes(source) {
  // A copy is drawn in the default colours and starts unselected and changed.
  PenColor = 255;
  BrushColor = 0xFFFF;
  BrushStyle = 1;
  Changed = 1;
  Selected = 0;
  std::int32_t copied = 0;
  for (const SSegmentVector* curve = source.FirstSegment;
       curve && copied < source.SegmentCount; curve = curve->Next) {
    AppendSegment(new SSegmentVector(*curve));
    ++copied;
  }
  SegmentCount = copied;
}

CObjectData::~CObjectData() {
  ReleaseObjectStepLists(*this);  // the engine built them and frees them
  FreeSegments();
}

void CObjectData::FreeSegments() {
  SSegmentVector* curve = FirstSegment;
  while (curve) {
    SSegmentVector* next = curve->Next;
    delete curve;
    curve = next;
  }
  FirstSegment = LastSegment = nullptr;
  SegmentCount = 0;
}

void CObjectData::AppendSegment(SSegmentVector* curve) {
  curve->Next = nullptr;
  if (!FirstSegment)
    FirstSegment = curve;
  else
    LastSegment->Next = curve;
  LastSegment = curve;
  ++SegmentCount;
}

void CObjectData::TakeSegmentBox(const SSegmentVector& curve) {
  if (SegmentCount < 2)
    Box = curve.Box;
  else
    Box.Include(curve.Box);
  NoteObjectBoxChanged();
}

namespace {

// A wrong box edge (left beyond right) is repaired to a width or height of one.
void RepairBox(DBOX& box) {
  if (box.x0 - 0.001 > box.x1) box.x1 = box.x0 + 1;
  if (box.y0 - 0.001 > box.y1) box.y1 = box.y0 + 1;
}

SSegmentVector* NewSegment(std::int16_t code, std::int32_t count, std::uint8_t penWidth,
                           std::int32_t index) {
  auto* curve = new SSegmentVector;
  curve->Code = code;
  curve->PointCount = count;
  curve->PenWidth = penWidth;
  curve->Index = index;
  return curve;
}

}  // namespace

std::int32_t CObjectData::AddPolyline(std::int16_t code, std::int32_t count,
                                      const double* points, std::uint8_t penWidth,
                                      bool closeRing) {
  const std::int32_t room = count > 0 ? count : 0;
  SSegmentVector* curve = NewSegment(code, 0, penWidth, SegmentCount);
  curve->Points.reserve(2 * static_cast<std::size_t>(room + (closeRing ? 1 : 0)));
  for (std::int32_t i = 0; i < room; ++i) {
    const double x = points[2 * i], y = points[2 * i + 1];
    const std::size_t n = curve->Points.size();
    if (n >= 2 && curve->Points[n - 2] == x && curve->Points[n - 1] == y) continue;
    curve->Points.push_back(x);
    curve->Points.push_back(y);
  }
  curve->PointCount = static_cast<std::int32_t>(curve->Points.size() / 2);
  Changed = 1;
  if (curve->PointCount < 2) {
    delete curve;  // never kept: as if added and removed again
    return SegmentCount - 1;
  }
  if (closeRing) curve->Close();
  curve->BoxFromPoints();
  RepairBox(curve->Box);
  AppendSegment(curve);
  TakeSegmentBox(*curve);
  return SegmentCount - 1;
}

std::int32_t CObjectData::AddPolyPolygon(std::int32_t rings, const double* data,
                                         std::uint8_t penWidth) {
  if (rings <= 0) return kSegmentRefused;
  const double* points = data + rings;
  for (std::int32_t r = 0; r < rings; ++r) {
    const std::int32_t count = RoundHalfUp(data[r]);
    AddPolyline(META_POLYLINE, count, points, penWidth, true);
    if (count > 0) points += 2 * static_cast<std::ptrdiff_t>(count);
  }
  return SegmentCount - 1;
}

std::int32_t CObjectData::AddShape(std::int16_t code, const double* points,
                                   std::uint8_t penWidth) {
  const double x0 = points[0], y0 = points[1], x1 = points[2], y1 = points[3];
  SSegmentVector* curve = nullptr;
  if (code == SEG_LINE) {
    if (x0 == x1 && y0 == y1) return 0;
    curve = NewSegment(SEG_LINE, 2, penWidth, SegmentCount);
    curve->Points.assign(points, points + 4);
    curve->BoxFromPoints();
  } else {
    if (!(x0 < x1 && y0 < y1)) return kSegmentRefused;
    if (code == META_ELLIPSE) {
      curve = NewSegment(META_ELLIPSE, 4, penWidth, SegmentCount);
      const double my = (y0 + y1) / 2;
      curve->Points = {x0, y0, x1, y1, x1, my, x1, my};
      curve->Box = DBOX(x0, y0, x1, y1);
    } else {
      curve = NewSegment(META_ARC, 5, penWidth, SegmentCount);
      curve->Points.assign(points, points + 9);
      curve->Points.push_back(0.0);
      curve->Points.push_back(0.0);
      curve->Box = ArcSegmentBox(curve->Points);
    }
  }
  Changed = 1;
  RepairBox(curve->Box);
  AppendSegment(curve);
  TakeSegmentBox(*curve);
  return SegmentCount - 1;
}

std::int32_t CObjectData::AddSegment(std::int32_t code, std::int32_t count, const double* points,
                                     std::uint8_t penWidth) {
  const bool run = code == META_POLYGON || code == META_POLYLINE;
  if (!points && (count > 0 || !run)) return kSegmentRefused;
  try {
    switch (code) {
      case META_POLYGON:
      case META_POLYLINE:
        return AddPolyline(static_cast<std::int16_t>(code), count, points, penWidth, false);
      case META_ELLIPSE:
      case META_ARC:
      case SEG_LINE:
        return AddShape(static_cast<std::int16_t>(code), points, penWidth);
      case META_POLYPOLYGON:
        return AddPolyPolygon(count, points, penWidth);
      default:
        return kSegmentRefused;
    }
  } catch (const std::bad_alloc&) {
    ReportAllocationFailure();
    return kSegmentNoMemory;
  }
}

std::int32_t CObjectData::DeleteSegment(std::int32_t index) {
  if (index < 0 || index >= SegmentCount) return -1;
  Changed = 1;
  SSegmentVector* previous = nullptr;
  SSegmentVector* curve = FirstSegment;
  for (std::int32_t i = 0; i < index && curve; ++i) {
    previous = curve;
    curve = curve->Next;
  }
  if (!curve) return -1;
  if (previous)
    previous->Next = curve->Next;
  else
    FirstSegment = curve->Next;
  if (curve == LastSegment) LastSegment = previous;
  delete curve;
  --SegmentCount;
  return index;
}

std::int32_t CObjectData::ClearSegments() {
  FreeSegments();
  Changed = 1;
  Box = kSegmentEmptyBox;
  NoteObjectBoxChanged();
  Selected = 0;
  return 0;
}

CObjectData* CObjectData::UpdateBounds() {
  if (!FirstSegment || SegmentCount < 1) return this;
  Box = FirstSegment->Box;
  std::int32_t n = 1;
  for (const SSegmentVector* curve = FirstSegment->Next; curve && n < SegmentCount;
       curve = curve->Next, ++n)
    Box.Include(curve->Box);
  NoteObjectBoxChanged();
  Centre = DPOINT((Box.x0 + Box.x1) / 2, (Box.y0 + Box.y1) / 2);
  return this;
}

SSegmentVector* CObjectData::SegmentAt(std::int32_t index) const {
  if (index < 0 || index >= SegmentCount) return nullptr;
  SSegmentVector* curve = FirstSegment;
  for (std::int32_t i = 0; i < index && curve; ++i) curve = curve->Next;
  return curve;
}
