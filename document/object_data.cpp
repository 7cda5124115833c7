#include "document/object_data.h"

#include <algorithm>
#include <atomic>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "document/alloc_failure.h"
#include "document/engine_hooks.h"
#include "document/slot_pool.h"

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
  StartAsCopy();
  std::int32_t copied = 0;
  for (const SSegmentVector* curve = source.FirstSegment;
       curve && copied < source.SegmentCount; curve = curve->Next) {
    AppendSegment(CloneSegment(*curve));
    ++copied;
  }
  SegmentCount = copied;
}

namespace {

SlotPool& Slots() {
  static auto* slots = new SlotPool(sizeof(CObjectData));  // outlives every object
  return *slots;
}
static_assert(alignof(CObjectData) <= SlotPool::kSlotAlign);

// The sanitizer sees reuse of freed objects only in memory of its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSlots = false;
#else
constexpr bool kSlots = true;
#endif

}  // namespace

void* CObjectData::operator new(std::size_t bytes) {
  return kSlots ? Slots().Allocate(bytes) : ::operator new(bytes);
}

void* CObjectData::operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return operator new(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void CObjectData::operator delete(void* place, std::size_t bytes) noexcept {
  if (kSlots)
    Slots().Free(place, bytes);
  else
    ::operator delete(place);
}

void CObjectData::operator delete(void* place, const std::nothrow_t&) noexcept {
  operator delete(place, sizeof(CObjectData));
}

void CObjectData::StartAsCopy() {
  // A copy is drawn in the default colours and starts unselected and changed.
  PenColor = 255;
  BrushColor = 0xFFFF;
  BrushStyle = 1;
  Changed = 1;
  Selected = 0;
}

CObjectData::~CObjectData() {
  ReleaseObjectStepLists(*this);  // the engine built them and frees them
  FreeSegments();
}

void CObjectData::FreeSegments() {
  // Curves whose points lie inside them or in the arena need nothing done: the walk over
  // a large fill is skipped then.
  const std::uint64_t growths = CurvePoints::HeapGrowths();
  if (heapCurves_ || growths != heapGrowthsSeen_) {
    SSegmentVector* curve = FirstSegment;
    while (curve) {
      SSegmentVector* next = curve->Next;
      curve->~SSegmentVector();
      curve = next;
    }
  }
  heapCurves_ = false;
  heapGrowthsSeen_ = growths;
  FirstSegment = LastSegment = nullptr;
  SegmentCount = 0;
  freeCurves_ = nullptr;
  curveArena_.Reset();
}

static_assert(alignof(SSegmentVector) <= CurveArena::kAlign);

namespace {
// A curve's place in the arena; its lent points, if any, follow it.
constexpr std::size_t kNodeBytes =
    (sizeof(SSegmentVector) + CurveArena::kAlign - 1) & ~(CurveArena::kAlign - 1);
}  // namespace

SSegmentVector* CObjectData::NewSegment(std::int16_t code, std::int32_t count,
                                        std::uint8_t penWidth, std::size_t doubles) {
  // Points that fit the arena are placed right after their curve when the curve is new.
  const bool lend =
      doubles > CurvePoints::kInline && doubles * sizeof(double) <= CurveArena::kLargest;
  double* points = nullptr;
  void* place = freeCurves_;
  if (place) {
    freeCurves_ = freeCurves_->Next;
  } else {
    place = curveArena_.Allocate(kNodeBytes + (lend ? doubles * sizeof(double) : 0));
    if (lend) points = reinterpret_cast<double*>(static_cast<char*>(place) + kNodeBytes);
  }
  auto* curve = new (place) SSegmentVector;
  curve->Code = code;
  curve->PointCount = count;
  curve->PenWidth = penWidth;
  curve->Index = SegmentCount;
  if (points)
    curve->Points.LendStorage(points, doubles);
  else if (doubles > CurvePoints::kInline)
    GiveRoom(*curve, doubles);
  return curve;
}

void CObjectData::GiveRoom(SSegmentVector& curve, std::size_t doubles) {
  try {
    if (doubles * sizeof(double) <= CurveArena::kLargest) {
      curve.Points.LendStorage(
          static_cast<double*>(curveArena_.Allocate(doubles * sizeof(double))), doubles);
    } else {
      heapCurves_ = true;
      curve.Points.reserve(doubles);
    }
  } catch (...) {
    DestroySegment(&curve);
    throw;
  }
}

SSegmentVector* CObjectData::CloneSegment(const SSegmentVector& source) {
  SSegmentVector* curve =
      NewSegment(source.Code, source.PointCount, source.PenWidth, source.Points.size());
  curve->Index = source.Index;
  curve->Box = source.Box;
  curve->Points = source.Points;
  return curve;
}

void CObjectData::DestroySegment(SSegmentVector* curve) noexcept {
  curve->~SSegmentVector();
  // The place is reused by the next curve; its lent points stay with the arena.
  auto* slot = reinterpret_cast<SSegmentVector*>(curve);
  new (slot) SSegmentVector;
  slot->Next = freeCurves_;
  freeCurves_ = slot;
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

}  // namespace

std::int32_t CObjectData::AddPolyline(std::int16_t code, std::int32_t count,
                                      const double* points, std::uint8_t penWidth,
                                      bool closeRing) {
  if (count == 2 && !closeRing) {
    const std::int32_t last = AddTwoPointLine(code, points, penWidth);
    NoteObjectBoxChanged();
    return last;
  }
  const std::int32_t room = count > 0 ? count : 0;
  SSegmentVector* curve =
      NewSegment(code, 0, penWidth, 2 * static_cast<std::size_t>(room + (closeRing ? 1 : 0)));
  // Repeated points are dropped as they are copied; the box is that of BoxFromPoints, taken
  // in the same walk.
  curve->Points.ResizeForOverwrite(2 * static_cast<std::size_t>(room));
  double* out = curve->Points.data();
  std::size_t n = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (room > 0) {
    x0 = x1 = out[0] = points[0];
    y0 = y1 = out[1] = points[1];
    n = 2;
  }
  for (std::int32_t i = 1; i < room; ++i) {
    const double x = points[2 * i], y = points[2 * i + 1];
    if (out[n - 2] == x && out[n - 1] == y) continue;
    out[n] = x;
    out[n + 1] = y;
    n += 2;
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  curve->Points.resize(n);
  curve->PointCount = static_cast<std::int32_t>(n / 2);
  Changed = 1;
  if (curve->PointCount < 2) {
    DestroySegment(curve);  // never kept: as if added and removed again
    return SegmentCount - 1;
  }
  if (closeRing) {
    curve->Close();
    curve->BoxFromPoints();
  } else {
    curve->Box = DBOX(x0, y0, x1, y1);
  }
  RepairBox(curve->Box);
  AppendSegment(curve);
  TakeSegmentBox(*curve);
  return SegmentCount - 1;
}

// The general path's result for two points, without its loop: fills add these by the
// hundred thousand.
std::int32_t CObjectData::AddTwoPointLine(std::int16_t code, const double* p,
                                          std::uint8_t penWidth) {
  Changed = 1;
  if (p[0] == p[2] && p[1] == p[3]) return SegmentCount - 1;  // one point: never kept
  SSegmentVector* curve = NewSegment(code, 2, penWidth, 4);
  curve->Points.ResizeForOverwrite(4);  // inline room: four doubles copied without a call
  std::copy_n(p, 4, curve->Points.data());
  curve->Box = DBOX(std::min(p[0], p[2]), std::min(p[1], p[3]), std::max(p[0], p[2]),
                    std::max(p[1], p[3]));
  AppendSegment(curve);
  if (SegmentCount < 2)
    Box = curve->Box;
  else
    Box.Include(curve->Box);
  return SegmentCount - 1;
}

std::int32_t CObjectData::AddTwoPointLines(const double* lines, std::size_t count,
                                           std::uint8_t penWidth) {
  if (count == 0) return SegmentCount - 1;
  Changed = 1;
  try {
    AddTwoPointRun(lines, count, penWidth);
  } catch (const std::bad_alloc&) {
    NoteObjectBoxChanged();
    ReportAllocationFailure();
    return kSegmentNoMemory;
  }
  NoteObjectBoxChanged();
  return SegmentCount - 1;
}

namespace {

// A box as two pairs, its low corner and its high corner, for the loop below: written as
// four std::min / std::max the running box became a chain of shuffles that cost more than
// writing the curve. Each pair operation gives what std::min / std::max give coordinate by
// coordinate, bit for bit (NaN and signed zeros too).
#if defined(__SSE2__)
struct BoxPairs {
  __m128d low, high;
  explicit BoxPairs(const DBOX& box)
      : low(_mm_loadu_pd(&box.x0)), high(_mm_loadu_pd(&box.x1)) {}
  // The box of the segment from p[0], p[1] to p[2], p[3].
  static BoxPairs OfLine(const double* p) {
    const __m128d a = _mm_loadu_pd(p), b = _mm_loadu_pd(p + 2);
    // MINPD and MAXPD give their second operand unless the first is less (greater): as
    // std::min(a, b) and std::max(a, b) give a unless b is less (greater).
    return BoxPairs(_mm_min_pd(b, a), _mm_max_pd(b, a));
  }
  void Include(const BoxPairs& other) {
    low = _mm_min_pd(other.low, low);
    high = _mm_max_pd(other.high, high);
  }
  void StoreTo(DBOX& box) const {
    _mm_storeu_pd(&box.x0, low);
    _mm_storeu_pd(&box.x1, high);
  }

 private:
  BoxPairs(__m128d l, __m128d h) : low(l), high(h) {}
};
#else
struct BoxPairs {
  DBOX box;
  explicit BoxPairs(const DBOX& b) : box(b) {}
  static BoxPairs OfLine(const double* p) {
    return BoxPairs(DBOX(std::min(p[0], p[2]), std::min(p[1], p[3]), std::max(p[0], p[2]),
                         std::max(p[1], p[3])));
  }
  void Include(const BoxPairs& other) { box.Include(other.box); }
  void StoreTo(DBOX& b) const { b = box; }
};
#endif

}  // namespace

// What AddTwoPointLine gives line by line, in one loop: each curve is written once, linked to
// the one before it, and the object's box is kept in registers; the list, the count and the
// box are stored whenever the arena is asked for room, so a failure there leaves the curves
// made before it in place.
void CObjectData::AddTwoPointRun(const double* lines, std::size_t count, std::uint8_t penWidth) {
  const double* const end = lines + 4 * count;
  SSegmentVector* last = FirstSegment ? LastSegment : nullptr;
  std::int32_t n = SegmentCount;
  BoxPairs box(Box);
  char* room = nullptr;  // arena room taken for this batch and not yet used
  std::size_t roomLeft = 0;
  const auto store = [&] {
    if (last) last->Next = nullptr;
    LastSegment = last;
    SegmentCount = n;
    box.StoreTo(Box);
  };
  for (const double* p = lines; p != end; p += 4) {
    // Read before the curve is made: the compiler then knows the curve's defaults are
    // overwritten, not read back through p, and does not write them.
    const double x0 = p[0], y0 = p[1], x1 = p[2], y1 = p[3];
    if (x0 == x1 && y0 == y1) continue;  // one point: never kept
    const BoxPairs lineBox = BoxPairs::OfLine(p);
    void* place;
    if (freeCurves_) {
      place = freeCurves_;
      freeCurves_ = freeCurves_->Next;
    } else {
      if (roomLeft == 0) {
        store();
        room = static_cast<char*>(curveArena_.AllocateRun(
            kNodeBytes, static_cast<std::size_t>(end - p) / 4, roomLeft));
      }
      place = room;
      room += kNodeBytes;
      --roomLeft;
    }
    auto* curve = new (place) SSegmentVector;
    curve->Code = META_POLYLINE;
    curve->PointCount = 2;
    curve->PenWidth = penWidth;
    curve->Index = n;
    curve->Points.ResizeForOverwrite(4);
    double* const points = curve->Points.data();
    points[0] = x0, points[1] = y0, points[2] = x1, points[3] = y1;
    lineBox.StoreTo(curve->Box);
    if (last)
      last->Next = curve;
    else
      FirstSegment = curve;
    last = curve;
    // The first line's box taken onto itself stays as it is.
    if (n++ == 0) box = lineBox;
    box.Include(lineBox);
  }
  // Lines found single after the room was taken leave its end unused.
  if (roomLeft) curveArena_.GiveBack(roomLeft * kNodeBytes);
  store();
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
    curve = NewSegment(SEG_LINE, 2, penWidth, 4);
    curve->Points.assign(points, points + 4);
    curve->BoxFromPoints();
  } else {
    if (!(x0 < x1 && y0 < y1)) return kSegmentRefused;
    if (code == META_ELLIPSE) {
      curve = NewSegment(META_ELLIPSE, 4, penWidth, 8);
      const double my = (y0 + y1) / 2;
      curve->Points = {x0, y0, x1, y1, x1, my, x1, my};
      curve->Box = DBOX(x0, y0, x1, y1);
    } else {
      curve = NewSegment(META_ARC, 5, penWidth, kArcDoubles);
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
  DestroySegment(curve);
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
