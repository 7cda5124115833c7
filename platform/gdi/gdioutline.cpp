// FreeType outlines to GGO_NATIVE records, and the codecs of those records. The records
// are what Windows lays out: 16.16 fixed point, little-endian, byte-packed.
#include <algorithm>
#include <cmath>

#include "platform/gdi/gdiinternal.h"

namespace gdi {

// Rounds to the nearest 1/65536 and saturates outside the int32 range, then splits the bits. For
// example, -1.5 becomes -98304, which is raw 0xFFFE8000. That gives fract 0x8000 and value -2, and
// FromFixed reads it back as -2 + 0.5.
FIXED ToFixed(double value) {
  const double scaled = std::round(value * 65536.0);
  const double limited = std::clamp(scaled, -2147483648.0, 2147483647.0);
  const auto raw = static_cast<std::uint32_t>(static_cast<std::int32_t>(limited));
  return FIXED{static_cast<WORD>(raw & 0xFFFF), static_cast<SHORT>(raw >> 16)};
}

// fract is unsigned and always adds, so the sign sits only in value.
double FromFixed(FIXED value) { return value.value + value.fract / 65536.0; }

namespace {

// Little-endian regardless of host order, so the buffer matches the Windows layout byte for byte.
DWORD ReadU32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 |
         static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24;
}
WORD ReadU16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
void WriteU32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
void WriteU16(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
// The low word is fract and the high word is the signed integer part, the same order WriteFixed
// uses.
FIXED FixedOf(const BYTE* p) {
  return FIXED{ReadU16(p), static_cast<SHORT>(ReadU16(p + 2))};
}
void WriteFixed(BYTE* p, FIXED f) {
  WriteU16(p, f.fract);
  WriteU16(p + 2, static_cast<WORD>(f.value));
}

}  // namespace

// The size check covers all 16 bytes, so the nested ReadPointFx call cannot fail after it.
bool ReadPolygonHeader(const BYTE* data, std::size_t size, TTPOLYGONHEADER& header) {
  if (size < kPolygonHeaderSize) return false;
  header.cb = ReadU32(data);
  header.dwType = ReadU32(data + 4);
  return ReadPointFx(data + 8, size - 8, header.pfxStart);
}

bool ReadPolyCurveHeader(const BYTE* data, std::size_t size, WORD& type, WORD& count) {
  if (size < kPolyCurveHeaderSize) return false;
  type = ReadU16(data);
  count = ReadU16(data + 2);
  return true;
}

bool ReadPointFx(const BYTE* data, std::size_t size, POINTFX& point) {
  if (size < kPointFxSize) return false;
  point.x = FixedOf(data);
  point.y = FixedOf(data + 4);
  return true;
}

void WritePolygonHeader(BYTE* data, const TTPOLYGONHEADER& header) {
  WriteU32(data, header.cb);
  WriteU32(data + 4, header.dwType);
  WritePointFx(data + 8, header.pfxStart);
}

void WritePolyCurveHeader(BYTE* data, WORD type, WORD count) {
  WriteU16(data, type);
  WriteU16(data + 2, count);
}

void WritePointFx(BYTE* data, const POINTFX& point) {
  WriteFixed(data, point.x);
  WriteFixed(data + 4, point.y);
}

namespace detail {
namespace {

struct Vec {
  double x = 0, y = 0;
};
Vec Mid(Vec a, Vec b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

struct Record {
  WORD type = TT_PRIM_LINE;
  std::vector<Vec> points;
};

// Builds the records of one contour, starting from a known on-curve point.
class ContourWriter {
 public:
  explicit ContourWriter(Vec start) : current_(start) {}

  // A pending conic control, or a single cubic control, ends as one quadratic record whose points
  // are the controls followed by p. Two cubic controls are split by Cubic. Otherwise p extends the
  // current line run, except for the closing point.
  void On(Vec p, bool closing) {
    if (!conic_.empty() || cubic_.size() == 1) {
      FlushLine();
      Record r{TT_PRIM_QSPLINE, conic_.empty() ? cubic_ : conic_};
      if (!conic_.empty()) r.points.insert(r.points.end(), cubic_.begin(), cubic_.end());
      r.points.push_back(p);
      records_.push_back(std::move(r));
    } else if (cubic_.size() == 2) {
      FlushLine();
      Cubic(cubic_[0], cubic_[1], p);
    } else if (!closing) {
      line_.push_back(p);  // the line back to the start stays implicit, as in GDI
    }
    conic_.clear();
    cubic_.clear();
    current_ = p;
  }
  // A line run is flushed before any control point, so records keep the contour's order.
  void Conic(Vec p) {
    FlushLine();
    conic_.push_back(p);
  }
  void CubicControl(Vec p) {
    FlushLine();
    cubic_.push_back(p);
  }
  std::vector<Record> Finish() {
    FlushLine();
    return std::move(records_);
  }

 private:
  // line_ is cleared after the move so it is certainly empty whether or not a record was pushed.
  void FlushLine() {
    if (!line_.empty()) records_.push_back(Record{TT_PRIM_LINE, std::move(line_)});
    line_.clear();
  }
  // A cubic segment as quadratic pieces, as many as keep the error below 0.05 units.
  void Cubic(Vec c1, Vec c2, Vec p3) {
    // The term p3 - 3c2 + 3c1 - p0 measures how far the cubic is from a quadratic. The error of n
    // pieces falls as 1/n³, hence the cube root. For example, a magnitude of 100 gives an error of
    // about 4.81. Then 4.81 / 0.05 is about 96, its cube root is about 4.58, so 5 pieces.
    const Vec p0 = current_;
    const double ex = p3.x - 3 * c2.x + 3 * c1.x - p0.x;
    const double ey = p3.y - 3 * c2.y + 3 * c1.y - p0.y;
    const double error = std::sqrt(3.0) / 36.0 * std::hypot(ex, ey);
    const int pieces = std::clamp(static_cast<int>(std::ceil(std::cbrt(error / 0.05))), 1, 16);
    auto at = [&](double t) {
      const double u = 1 - t;
      return Vec{u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x,
                 u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y};
    };
    auto slope = [&](double t) {
      const double u = 1 - t;
      return Vec{3 * (u * u * (c1.x - p0.x) + 2 * u * t * (c2.x - c1.x) + t * t * (p3.x - c2.x)),
                 3 * (u * u * (c1.y - p0.y) + 2 * u * t * (c2.y - c1.y) + t * t * (p3.y - c2.y))};
    };
    for (int i = 0; i < pieces; ++i) {
      // h is a third of the sub-interval, so k1 and k2 are the cubic control points of the piece
      // [t0, t1].
      const double t0 = double(i) / pieces, t1 = double(i + 1) / pieces, h = (t1 - t0) / 3;
      // The last piece ends exactly at p3 rather than at(1), so rounding cannot open a gap before
      // the next segment.
      const Vec a = at(t0), b = i + 1 == pieces ? p3 : at(t1);
      const Vec da = slope(t0), db = slope(t1);
      const Vec k1{a.x + h * da.x, a.y + h * da.y}, k2{b.x - h * db.x, b.y - h * db.y};
      // The quadratic control blends both cubic controls, (3(k1 + k2) - (a + b)) / 4, so the
      // quadratic and the cubic agree at the piece's midpoint.
      const Vec q{(3 * (k1.x + k2.x) - (a.x + b.x)) / 4, (3 * (k1.y + k2.y) - (a.y + b.y)) / 4};
      records_.push_back(Record{TT_PRIM_QSPLINE, {q, b}});
    }
  }

  Vec current_;
  std::vector<Vec> line_, conic_, cubic_;
  std::vector<Record> records_;
};

// The header plus 4 bytes per record and 8 per point. For example, one line record of 3 points
// gives 16 + 4 + 24 = 44. The result also serves as cb, which counts the header itself.
std::size_t RecordsSize(const std::vector<Record>& records) {
  std::size_t size = kPolygonHeaderSize;
  for (const auto& r : records) size += kPolyCurveHeaderSize + kPointFxSize * r.points.size();
  return size;
}

POINTFX PointOf(Vec v) { return POINTFX{ToFixed(v.x), ToFixed(v.y)}; }

void AppendContour(std::vector<BYTE>& out, Vec start, const std::vector<Record>& records) {
  const std::size_t at = out.size();
  // The output grows once to the contour's full size, and the records are then written in place.
  out.resize(at + RecordsSize(records));
  BYTE* p = out.data() + at;
  WritePolygonHeader(p, TTPOLYGONHEADER{static_cast<DWORD>(RecordsSize(records)),
                                        TT_POLYGON_TYPE, PointOf(start)});
  p += kPolygonHeaderSize;
  for (const auto& r : records) {
    WritePolyCurveHeader(p, r.type, static_cast<WORD>(r.points.size()));
    p += kPolyCurveHeaderSize;
    for (const auto& v : r.points) {
      WritePointFx(p, PointOf(v));
      p += kPointFxSize;
    }
  }
}

}  // namespace

std::vector<BYTE> EncodeNativeOutline(const FT_Outline& outline, const Affine& m) {
  std::vector<BYTE> out;
  int first = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    const int last = outline.contours[c];
    const int n = last - first + 1;
    // first still advances past a skipped contour, so later contours keep their correct start
    // index.
    if (n < 2 || last >= outline.n_points) {
      first = last + 1;
      continue;
    }
    auto point = [&](int i) {
      const FT_Vector& v = outline.points[first + i];
      return Vec{m.X(double(v.x), double(v.y)), m.Y(double(v.x), double(v.y))};
    };
    auto tag = [&](int i) { return FT_CURVE_TAG(outline.tags[first + i]); };
    int s = 0;
    while (s < n && tag(s) != FT_CURVE_TAG_ON) ++s;
    const bool allOff = s == n;
    // A contour with no on-curve point starts at the midpoint between its last and first controls,
    // the point that TrueType implies there.
    const Vec start = allOff ? Mid(point(n - 1), point(0)) : point(s);
    ContourWriter writer(start);
    // The walk begins just after the start point and wraps, so its last step (k == n - 1) lands on
    // the start again. That closing step is flagged so a straight closing line stays implicit.
    const int from = allOff ? 0 : s + 1;
    for (int k = 0; k < n; ++k) {
      const int i = (from + k) % n;
      if (tag(i) == FT_CURVE_TAG_ON)
        writer.On(point(i), !allOff && k == n - 1);
      else if (tag(i) == FT_CURVE_TAG_CUBIC)
        writer.CubicControl(point(i));
      else
        writer.Conic(point(i));
    }
    // All controls are pending at this point, so closing on start emits them as one quadratic
    // record back to the midpoint.
    if (allOff) writer.On(start, false);
    AppendContour(out, start, writer.Finish());
    first = last + 1;
  }
  return out;
}

}  // namespace detail
}  // namespace gdi
