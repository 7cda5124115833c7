#include "document/dxf_import.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "document/curve_arena.h"
#include "document/field_size.h"
#include "document/geometry.h"
#include "document/import_hooks.h"
#include "document/messages.h"
#include "document/object_data.h"
#include "document/segment.h"
#include "platform/vcl/vcl_system.h"
#include "platform/win/winpath.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A group's name against one of the upper-case names, in either case. Named apart from the
// class library's SameText, which it would hide from the files after it in a unity batch.
bool SameDxfName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != b[i]) return false;
  }
  return true;
}

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Every power of ten a double holds exactly.
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The plain decimals drawings are full of ([-]digits[.digits]): when the digits make an
// integer a double holds exactly and the fraction has at most 22 of them, the value is one
// correctly rounded division of two exact doubles, the very value from_chars gives. False
// for anything else, which from_chars then reads.
bool PlainDecimal(std::string_view s, double& value) {
  const char* p = s.data();
  const char* const end = p + s.size();
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  std::uint64_t m = 0;
  int digits = 0, fraction = 0;
  for (; p < end && IsDigit(*p); ++p, ++digits) {
    if (digits == 19) return false;
    m = 10 * m + static_cast<unsigned>(*p - '0');
  }
  if (p < end && *p == '.') {
    for (++p; p < end && IsDigit(*p); ++p, ++digits, ++fraction) {
      if (digits == 19) return false;
      m = 10 * m + static_cast<unsigned>(*p - '0');
    }
  }
  if (p != end || digits == 0 || m > (std::uint64_t{1} << 53) || fraction > 22) return false;
  const double v = static_cast<double>(m) / kExactTens[fraction];
  value = negative ? -v : v;
  return true;
}

// Whether a number that from_chars found out of range is too small for a double rather than
// too large: its first significant digit lies below the point by more than its exponent
// lifts it.
bool Underflows(std::string_view number) {
  std::size_t i = number.empty() || number[0] != '-' ? 0 : 1;
  long long magnitude = 0;  // whole digits from the first significant one, or minus the zeros after the point
  bool significant = false, fraction = false;
  for (; i < number.size() && (IsDigit(number[i]) || number[i] == '.'); ++i) {
    if (number[i] == '.') {
      fraction = true;
      continue;
    }
    significant = significant || number[i] != '0';
    if (significant && !fraction) ++magnitude;
    if (!significant && fraction) --magnitude;
  }
  long long exponent = 0;
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    const bool negative = i + 1 < number.size() && number[i + 1] == '-';
    for (i += i + 1 < number.size() && (number[i + 1] == '-' || number[i + 1] == '+') ? 2 : 1;
         i < number.size() && IsDigit(number[i]); ++i)
      if (exponent < 1000000) exponent = 10 * exponent + (number[i] - '0');
    if (negative) exponent = -exponent;
  }
  return magnitude + exponent < 0;
}

// A DXF value as a decimal number, whatever the locale; anything else, and a number beyond
// the range of a double, is the class library's conversion error. One too small reads as 0.
double DxfNumber(std::string_view text) {
  std::string_view s = TrimBlanks(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0.0;
  if (PlainDecimal(s, value)) return value;
  if (!s.empty() && (s.front() == '-' || s.front() == '.' || IsDigit(s.front()))) {
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (end == s.data() + s.size()) {
      if (error == std::errc() && std::isfinite(value)) return value;
      if (error == std::errc::result_out_of_range && Underflows(s)) return s.front() == '-' ? -0.0 : 0.0;
    }
  }
  throw EConvertError("'" + std::string(TrimBlanks(text)) + "' is not a valid floating point value");
}

// The file as pairs of lines: a group code and its value. Lines of any length are read
// whole; a carriage return before the line feed is dropped.
class DxfPairs {
 public:
  explicit DxfPairs(std::FILE* stream) : stream_(stream), buffer_(kBuffer + kWord) {}

  // The next pair; false at the end of the stream.
  bool Next() {
    std::string_view codeLine;
    if (!ReadLine(codeLine)) return false;
    const std::string_view raw = StripCr(codeLine);
    // Inside a vertex, code 70 written in four characters drops the vertex.
    wideSeventy = raw == "  70";
    code = GroupCode(TrimBlanks(raw));
    std::string_view valueLine;
    if (!ReadLine(valueLine, true)) return false;
    value = StripCr(valueLine);
    return true;
  }

  bool NameIs(const char* name) const { return code == 0 && SameDxfName(TrimBlanks(value), name); }
  double Number() const { return DxfNumber(value); }

  int code = -1;
  bool wideSeventy = false;
  std::string_view value;

 private:
  // The code as an int; -1 when the line holds anything else.
  static int GroupCode(std::string_view digits) {
    if (!digits.empty() && digits.size() <= 4 &&
        std::all_of(digits.begin(), digits.end(), IsDigit)) {
      int value = 0;
      for (char c : digits) value = 10 * value + (c - '0');
      return value;
    }
    int value = -1;
    if (digits.empty() ||
        std::from_chars(digits.data(), digits.data() + digits.size(), value).ptr !=
            digits.data() + digits.size())
      return -1;
    return value;
  }

  static constexpr std::size_t kBuffer = 1 << 16;
  static constexpr std::size_t kWord = sizeof(std::uint64_t);  // readable past the data

  // The first line feed in [p, stop), or stop. Lines are a few characters long: a word at a
  // time beats a call to memchr, and the buffer may be read a word past its data.
  static const char* LineEnd(const char* p, const char* stop) {
    if constexpr (std::endian::native == std::endian::little) {
      constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
      for (; p < stop; p += kWord) {
        std::uint64_t word;
        std::memcpy(&word, p, kWord);
        const std::uint64_t x = word ^ (kOnes * '\n');
        // The lowest flagged byte is the first line feed; any above it may be false.
        if (const std::uint64_t found = (x - kOnes) & ~x & kHighs)
          return std::min(p + std::countr_zero(found) / 8, stop);
      }
      return stop;
    } else {
      while (p < stop && *p != '\n') ++p;
      return p;
    }
  }

  static std::string_view StripCr(std::string_view s) {
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    return s;
  }

  // The code line is parsed before the value line is read, so a line only needs copying
  // when it runs across a refill of the buffer; each of the two keeps its own copy.
  bool ReadLine(std::string_view& line, bool second = false) {
    std::string& carry = second ? valueCarry_ : codeCarry_;
    bool carried = false;
    for (;;) {
      if (begin_ < end_) {
        const char* start = buffer_.data() + begin_;
        const char* const stop = buffer_.data() + end_;
        const char* nl = LineEnd(start, stop);
        if (nl < stop) {
          const std::size_t n = static_cast<std::size_t>(nl - start);
          begin_ += n + 1;
          if (!carried) {
            line = std::string_view(start, n);
          } else {
            carry.append(start, n);
            line = carry;
          }
          return true;
        }
        if (!carried) carry.clear();
        carry.append(start, end_ - begin_);
        carried = true;
        begin_ = end_;
      }
      if (eof_ || !Fill()) {
        if (carried) {
          line = carry;
          return true;
        }
        return false;
      }
    }
  }

  bool Fill() {
    begin_ = 0;
    end_ = std::fread(buffer_.data(), 1, kBuffer, stream_);
    if (end_ == 0) eof_ = true;
    return end_ > 0;
  }

  std::FILE* stream_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  std::string codeCarry_;
  std::string valueCarry_;
};

struct RawPoint {
  double x, y;
};

// The values an entity's pairs give (which of them, ReadEntity says).
struct EntityValues {
  double v[8] = {};
  unsigned seen = 0;
  // Slots: 10, 20, 11, 21, 40, 50, 51, 42.
  static int Slot(int code) {
    switch (code) {
      case 10: return 0;
      case 20: return 1;
      case 11: return 2;
      case 21: return 3;
      case 40: return 4;
      case 50: return 5;
      case 51: return 6;
      case 42: return 7;
      default: return -1;
    }
  }
  bool Has(int slot) const { return seen & (1u << slot); }
  // True when every slot of the mask was given; an entity without them is skipped.
  bool HasMask(unsigned slots) const { return (seen & slots) == slots; }
};

// Only bit 1 of a POLYLINE's flags closes it (8 marks a 3-D polyline, 128 a line type run).
bool ClosedFlag(std::string_view value) {
  const std::string_view digits = TrimBlanks(value);
  int flags = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), flags);
  return (flags & 1) != 0;
}

// The slots an entity waits for, as masks.
constexpr unsigned kLineSlots = 0b1111, kCircleSlots = 0b10011, kArcSlots = 0b1110011,
                   kVertexSlots = 0b11, kBulgeSlot = 0b10000000;

// Reads the pairs of one entity up to the next group code 0 (which stays current). False
// when the stream ends first. Only the slots the entity uses are read, so a value it has no
// use for (a LINE's 40, a vertex's width) need not be a number. Until all the needed slots
// are given a repeated one takes the later value, unless firstWins (an ARC); after that,
// and for the other slots, the first value stands. In a vertex, code 70 in four characters
// after its x and y and before its bulge drops it.
bool ReadEntity(DxfPairs& pairs, EntityValues& values, unsigned uses, unsigned needed,
                bool firstWins = false, bool* wideSeventy = nullptr, bool* flagSet = nullptr) {
  while (pairs.Next()) {
    if (pairs.code == 0) return true;
    // Only the scan for a bulge, after x and y and before a bulge, meets the wide 70.
    if (wideSeventy && pairs.wideSeventy && values.HasMask(kVertexSlots) && !values.Has(7))
      *wideSeventy = true;
    if (flagSet && pairs.code == 70) *flagSet = ClosedFlag(pairs.value);
    const int slot = EntityValues::Slot(pairs.code);
    if (slot < 0 || !(uses & (1u << slot))) continue;
    const unsigned bit = 1u << slot;
    if ((values.seen & bit) && (firstWins || !(needed & bit) || values.HasMask(needed))) continue;
    values.v[slot] = pairs.Number();
    values.seen |= bit;
  }
  return false;
}

// How a walk of the entities ended: no ENTITIES section, at the end of the drawing, or
// inside an entity that still lacked values when "EOF", the end or "ENDSEC" came (or a
// POLYLINE its SEQEND when "EOF" or the end came).
enum class Walk { kNoEntities, kEnded, kCut };

// After an entity that read up to the next code 0: whether the drawing or the ENTITIES
// section ends there. An entity still lacking values at either is cut.
bool AtEntitiesEnd(const DxfPairs& pairs, bool more) {
  return !more || pairs.NameIs("EOF") || pairs.NameIs("ENDSEC");
}

// The vertices of a POLYLINE as straight runs and bulge segments, in file coordinates.
template <typename Sink>
class PolylineWalk {
 public:
  PolylineWalk(Sink& sink, bool closed) : sink_(sink), closed_(closed) {}

  void Vertex(RawPoint p, bool hasBulge, double bulge) {
    sink_.Vertex(p);
    if (!any_) first_ = p;
    any_ = true;
    run_.push_back(p);
    if (hasBulge && !bulgeMode_) {
      if (run_.size() >= 2) sink_.Run(run_, false);
      bulgeMode_ = true;
      Restart(p);
      prev_ = p;
      prevBulge_ = bulge;
    } else if (hasBulge) {
      sink_.Bulge(prev_, p, prevBulge_);
      prev_ = p;
      prevBulge_ = bulge;
      Restart(p);
    } else if (bulgeMode_) {
      sink_.Bulge(prev_, p, prevBulge_);
      Restart(p);
      bulgeMode_ = false;
    }
  }

  void Finish() {
    if (closed_ && any_) run_.push_back(first_);
    if (run_.size() < 2) return;
    if (bulgeMode_)
      sink_.Bulge(prev_, first_, prevBulge_);
    else
      sink_.Run(run_, closed_);
  }

 private:
  void Restart(RawPoint p) {
    run_.clear();
    run_.push_back(p);
  }

  Sink& sink_;
  bool closed_;
  std::vector<RawPoint> run_;
  bool bulgeMode_ = false;
  bool any_ = false;
  RawPoint prev_{0, 0};
  RawPoint first_{0, 0};
  double prevBulge_ = 0.0;
};

// A POLYLINE from its header to its SEQEND, or, when that is missing, to the next entity or
// the end of the section (some writers put a SEQEND only before another polyline). False
// when the stream ends; cut when the drawing ends before its SEQEND or the section inside a
// vertex still lacking values, and then the polyline is not finished (the curves of its
// bulges so far stay).
template <typename Sink>
bool ReadPolyline(DxfPairs& pairs, Sink& sink, bool& cut) {
  EntityValues header;
  bool closed = false;
  bool more = ReadEntity(pairs, header, 0, 0, false, nullptr, &closed);
  PolylineWalk<Sink> walk(sink, closed);
  bool lacking = false;  // the last vertex still lacks its x or y
  while (more && pairs.NameIs("VERTEX")) {
    EntityValues vertex;
    bool dropped = false;
    more = ReadEntity(pairs, vertex, kVertexSlots | kBulgeSlot, kVertexSlots, false, &dropped);
    lacking = !vertex.HasMask(kVertexSlots);
    if (!dropped && !lacking) walk.Vertex({vertex.v[0], vertex.v[1]}, vertex.Has(7), vertex.v[7]);
  }
  cut = !more || pairs.NameIs("EOF") || (lacking && pairs.NameIs("ENDSEC"));
  if (cut) return more;
  walk.Finish();
  if (pairs.NameIs("SEQEND")) more = pairs.Next();
  return more;
}

// Walks the entities of the ENTITIES section into the sink, up to "EOF" or the end of the
// stream.
template <typename Sink>
Walk WalkEntities(DxfPairs& pairs, Sink& sink) {
  for (;;) {
    if (!pairs.Next()) return Walk::kNoEntities;
    if (pairs.NameIs("EOF")) return Walk::kNoEntities;
    if (pairs.code == 2 && SameDxfName(TrimBlanks(pairs.value), "ENTITIES")) break;
  }
  bool more = pairs.Next();
  while (more) {
    if (pairs.code != 0) {
      more = pairs.Next();
      continue;
    }
    if (pairs.NameIs("EOF")) break;
    EntityValues e;
    // An entity without its coordinates is skipped rather than drawn to the origin; when
    // the drawing ends inside it the walk ends cut.
    unsigned needed = 0;
    if (pairs.NameIs("LINE")) {
      more = ReadEntity(pairs, e, kLineSlots, needed = kLineSlots);
      if (e.HasMask(needed)) sink.Line(e.v[0], e.v[1], e.v[2], e.v[3]);
    } else if (pairs.NameIs("CIRCLE")) {
      more = ReadEntity(pairs, e, kCircleSlots, needed = kCircleSlots);
      if (e.HasMask(needed)) sink.Circle(e.v[0], e.v[1], e.v[4]);
    } else if (pairs.NameIs("ARC")) {
      more = ReadEntity(pairs, e, kArcSlots, needed = kArcSlots, true);
      if (e.HasMask(needed)) sink.Arc(e.v[0], e.v[1], e.v[4], e.v[5], e.v[6]);
    } else if (pairs.NameIs("POLYLINE")) {
      bool cut = false;
      more = ReadPolyline(pairs, sink, cut);
      if (cut) return Walk::kCut;
    } else {
      more = pairs.Next();
    }
    if (!e.HasMask(needed) && AtEntitiesEnd(pairs, more)) return Walk::kCut;
  }
  return Walk::kEnded;
}

double Normalise360(double a) {
  if (a < 0.0) a += 360.0;
  if (a >= 360.0) a -= 360.0;
  return a;
}

constexpr double kDegree = std::numbers::pi / 180.0;

// cos and sin of every whole degree, k * kDegree as the circle's points take them.
struct DegreeTable {
  double cos[360], sin[360];
};

const DegreeTable& Degrees() {
  static const DegreeTable table = [] {
    DegreeTable t{};
    for (int k = 0; k < 360; ++k) {
      t.cos[k] = std::cos(k * kDegree);
      t.sin[k] = std::sin(k * kDegree);
    }
    return t;
  }();
  return table;
}

// Pass 1: the box in x and negated y.
class ExtentSink {
 public:
  void Line(double x1, double y1, double x2, double y2) {
    Take(x1, -y1, x1, -y1);
    Take(x2, -y2, x2, -y2);
  }
  void Circle(double cx, double cy, double r) { Take(cx - r, -cy - r, cx + r, -cy + r); }
  void Arc(double cx, double cy, double r, double start, double end) {
    const double s = Normalise360(360.0 - start) * kDegree;
    const double e = Normalise360(360.0 - end) * kDegree;
    double x0, y0, x1, y1;
    ArcBounds(cx - r, -cy - r, cx + r, -cy + r, cx + r * std::cos(s), -cy + r * std::sin(s),
              cx + r * std::cos(e), -cy + r * std::sin(e), x0, y0, x1, y1);
    Take(x0, y0, x1, y1);
  }
  void Vertex(RawPoint p) { Take(p.x, -p.y, p.x, -p.y); }
  void Run(const std::vector<RawPoint>&, bool) {}
  void Bulge(RawPoint a, RawPoint b, double bulge) {
    DxfArcRecord arc;
    if (BulgeArc(a.x, a.y, b.x, b.y, bulge, arc) != 1) return;
    double x0, y0, x1, y1;
    ArcBounds(arc.x0, -arc.y1, arc.x1, -arc.y0, arc.sx, -arc.sy, arc.ex, -arc.ey, x0, y0, x1,
              y1);
    Take(x0, y0, x1, y1);
  }

  std::int64_t count = 0;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;

 private:
  void Take(double x0, double y0, double x1, double y1) {
    if (count++ == 0) {
      minX = x0, minY = y0, maxX = x1, maxY = y1;
      return;
    }
    minX = std::min(minX, x0);
    minY = std::min(minY, y0);
    maxX = std::max(maxX, x1);
    maxY = std::max(maxY, y1);
  }
};

// Pass 2: the curves, in document micrometres.
class CurveSink {
 public:
  CurveSink(CObjectData& object, double minX, double minY, double unitsPerMm)
      : object_(object), minX_(minX), minY_(minY), scale_(1000.0 / unitsPerMm) {}

  void Line(double x1, double y1, double x2, double y2) {
    const double p[4] = {X(x1), Y(y1), X(x2), Y(y2)};
    Add(SEG_LINE, 2, p);
  }
  void Circle(double cx, double cy, double r) {
    const double x = X(cx), y = Y(cy), rr = r * scale_;
    const DegreeTable& turn = Degrees();
    points_.resize(2 * 361);
    points_[0] = x + rr;
    points_[1] = y;
    for (int k = 1; k < 360; ++k) {
      points_[2 * k] = x + rr * turn.cos[k];
      points_[2 * k + 1] = y + rr * turn.sin[k];
    }
    points_[720] = points_[0];
    points_[721] = points_[1];
    Add(META_POLYLINE, 361, points_.data());
  }
  void Arc(double cx, double cy, double r, double start, double end) {
    const double x = X(cx), y = Y(cy), rr = r * scale_;
    const double s = Normalise360(360.0 - start) * kDegree;
    const double e = Normalise360(360.0 - end) * kDegree;
    Trace(x, y, rr, rr, {x + rr * std::cos(e), y + rr * std::sin(e)},
          {x + rr * std::cos(s), y + rr * std::sin(s)});
  }
  void Vertex(RawPoint) {}
  void Run(const std::vector<RawPoint>& run, bool closing) {
    points_.resize(2 * run.size());
    for (std::size_t i = 0; i < run.size(); ++i) {
      points_[2 * i] = X(run[i].x);
      points_[2 * i + 1] = Y(run[i].y);
    }
    if (closing) {
      double& lx = points_[points_.size() - 2];
      double& ly = points_[points_.size() - 1];
      lx = WholeMicrometres(lx);
      ly = WholeMicrometres(ly);
    }
    Add(META_POLYLINE, static_cast<std::int32_t>(run.size()), points_.data());
  }
  void Bulge(RawPoint a, RawPoint b, double bulge) {
    DxfArcRecord arc;
    if (BulgeArc(a.x, a.y, b.x, b.y, bulge, arc) != 1) {
      const double p[4] = {X(a.x), Y(a.y), X(b.x), Y(b.y)};
      Add(META_POLYLINE, 2, p);
      return;
    }
    // The box's y values trade places so that the smaller stays first after the negation.
    const double x0 = X(arc.x0), x1 = X(arc.x1), y0 = Y(arc.y1), y1 = Y(arc.y0);
    Trace((x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, {X(arc.ex), Y(arc.ey)},
          {X(arc.sx), Y(arc.sy)});
  }

  std::int64_t count = 0;

 private:
  // minX and minY are the drawing's smallest file coordinates; the y axis turns downwards.
  double X(double x) const { return (x - minX_) * scale_; }
  double Y(double y) const { return (-y - minY_) * scale_; }

  // The system's rounding; beyond its 32-bit range (a drawing far from the origin maps far
  // from 0 in y) the same rule in doubles, never a point clamped to that range.
  static double WholeMicrometres(double v) {
    if (std::fabs(v) < 2147483647.0) return RoundHalfUp(v);
    const double n = std::floor(v);
    return (v - n) * 10.0 >= 5.0 ? n + 1 : n;
  }

  // From first to last toward increasing angle, a point every degree.
  void Trace(double cx, double cy, double a, double b, RawPoint first, RawPoint last) {
    double t0 = std::atan2(first.y - cy, first.x - cx);
    double t1 = std::atan2(last.y - cy, last.x - cx);
    if (t0 < 0) t0 += 2 * std::numbers::pi;
    if (t1 < 0) t1 += 2 * std::numbers::pi;
    if (t0 > t1) t1 += 2 * std::numbers::pi;
    double* p = arc_.data();
    const std::size_t n = TraceDegreeArc(cx, cy, a, b, t0, t1, p);
    p[2 * n] = last.x;
    p[2 * n + 1] = last.y;
    Add(META_POLYLINE, static_cast<std::int32_t>(n + 1), p);
  }

  void Add(std::int32_t code, std::int32_t n, const double* p) {
    ++count;
    object_.AddSegment(code, n, p, 1);
  }

  CObjectData& object_;
  double minX_, minY_, scale_;
  std::vector<double> points_;
  std::vector<double> arc_ = std::vector<double>(kDegreeArcDoubles + 2);  // and the end
};

// What pass 1 hands its sink, kept for pass 2, so that the file is read and parsed once: a
// stream of doubles (each call's kind, then its values). Kept in chunks from an arena, not
// in a growing array: every page of fresh memory costs, and a copy touches each twice.
class EntityTape {
 public:
  enum Call { kLine, kCircle, kArc, kRun, kClosingRun, kBulge };

  void Put(Call call, std::initializer_list<double> values) {
    Push(call);
    for (double v : values) Push(v);
  }
  void PutRun(const std::vector<RawPoint>& run, bool closing) {
    Push(closing ? kClosingRun : kRun);
    Push(static_cast<double>(run.size()));
    for (const RawPoint& p : run) Push(p.x), Push(p.y);
  }

  // The calls again, in their order, into sink.
  template <typename Sink>
  void Replay(Sink& sink) const {
    Reader in(*this);
    std::vector<RawPoint> run;
    while (!in.AtEnd()) {
      const auto call = static_cast<Call>(in.Pop());
      switch (call) {
        case kLine: {
          const double x1 = in.Pop(), y1 = in.Pop(), x2 = in.Pop(), y2 = in.Pop();
          sink.Line(x1, y1, x2, y2);
          break;
        }
        case kCircle: {
          const double cx = in.Pop(), cy = in.Pop(), r = in.Pop();
          sink.Circle(cx, cy, r);
          break;
        }
        case kArc: {
          const double cx = in.Pop(), cy = in.Pop(), r = in.Pop(), start = in.Pop(),
                       end = in.Pop();
          sink.Arc(cx, cy, r, start, end);
          break;
        }
        case kRun:
        case kClosingRun: {
          run.resize(static_cast<std::size_t>(in.Pop()));
          for (RawPoint& p : run) p.x = in.Pop(), p.y = in.Pop();
          sink.Run(run, call == kClosingRun);
          break;
        }
        case kBulge: {
          const RawPoint a{in.Pop(), in.Pop()}, b{in.Pop(), in.Pop()};
          const double bulge = in.Pop();
          sink.Bulge(a, b, bulge);
          break;
        }
      }
    }
  }

 private:
  static constexpr std::size_t kChunk = 8192;  // doubles

  void Push(double v) {
    if (cursor_ == limit_) {
      cursor_ = static_cast<double*>(chunks_.Allocate(kChunk * sizeof(double)));
      limit_ = cursor_ + kChunk;
      starts_.push_back(cursor_);
    }
    *cursor_++ = v;
  }

  class Reader {
   public:
    explicit Reader(const EntityTape& tape) : tape_(tape) {}
    bool AtEnd() {
      if (at_ == limit_) {
        if (chunk_ == tape_.starts_.size()) return true;
        at_ = tape_.starts_[chunk_++];
        limit_ = chunk_ == tape_.starts_.size() ? tape_.cursor_ : at_ + kChunk;
        return at_ == limit_;
      }
      return false;
    }
    double Pop() {
      AtEnd();
      return *at_++;
    }

   private:
    const EntityTape& tape_;
    std::size_t chunk_ = 0;
    const double* at_ = nullptr;
    const double* limit_ = nullptr;
  };

  CurveArena chunks_;
  std::vector<double*> starts_;
  double* cursor_ = nullptr;
  double* limit_ = nullptr;
};

// Pass 1's sink: the box, and the tape for pass 2.
class TapingSink : public ExtentSink {
 public:
  explicit TapingSink(EntityTape& tape) : tape_(tape) {}
  void Line(double x1, double y1, double x2, double y2) {
    ExtentSink::Line(x1, y1, x2, y2);
    tape_.Put(EntityTape::kLine, {x1, y1, x2, y2});
  }
  void Circle(double cx, double cy, double r) {
    ExtentSink::Circle(cx, cy, r);
    tape_.Put(EntityTape::kCircle, {cx, cy, r});
  }
  void Arc(double cx, double cy, double r, double start, double end) {
    ExtentSink::Arc(cx, cy, r, start, end);
    tape_.Put(EntityTape::kArc, {cx, cy, r, start, end});
  }
  void Run(const std::vector<RawPoint>& run, bool closing) { tape_.PutRun(run, closing); }
  void Bulge(RawPoint a, RawPoint b, double bulge) {
    ExtentSink::Bulge(a, b, bulge);
    tape_.Put(EntityTape::kBulge, {a.x, a.y, b.x, b.y, bulge});
  }

 private:
  EntityTape& tape_;
};

// A drawing that cannot be read (it ends inside an entity, or its box cannot be had): the
// operator is told, and the result is 0.
std::int32_t ReadFailure() {
  AskUser("Error", "Read Dxf file Error!", MB_OK);
  return 0;
}

// Beyond this many units a double holds no tenth of a unit, and the mapping to micrometres
// could overflow.
constexpr double kLargestCoordinate = 1e15;

// A box that is not inverted, finite, and within the coordinates the mapping can carry.
bool UsableBox(double minX, double minY, double maxX, double maxY) {
  for (double v : {minX, minY, maxX, maxY})
    if (!(std::fabs(v) <= kLargestCoordinate)) return false;
  return minX <= maxX && minY <= maxY;
}

}  // namespace

// A sine and cosine per point made the import's time: between exact points every
// kExactEvery degrees, the angle turns on by whole degrees from the last exact one. The
// turned value differs from the direct one by a few units in the last place of 1, so a
// radius up to kTurnedRadius keeps every point within 1e-9 of it; a larger one takes every
// point directly.
std::size_t TraceDegreeArc(double cx, double cy, double a, double b, double t0, double t1,
                           double* p) {
  constexpr int kExactEvery = 16;
  constexpr double kTurnedRadius = 2e5;
  const DegreeTable& turn = Degrees();
  const int every = std::fabs(a) <= kTurnedRadius && std::fabs(b) <= kTurnedRadius ? kExactEvery : 1;
  int k = 0;
  const auto within = [&](int n) { return n <= 361 && t0 + n * kDegree < t1 - 1e-9; };
  while (within(k)) {
    const double t = t0 + k * kDegree;
    const double c0 = std::cos(t), s0 = std::sin(t);
    p[2 * k] = cx + a * c0;
    p[2 * k + 1] = cy + b * s0;
    ++k;
    for (int j = 1; j < every && within(k); ++j, ++k) {
      p[2 * k] = cx + a * (c0 * turn.cos[j] - s0 * turn.sin[j]);
      p[2 * k + 1] = cy + b * (s0 * turn.cos[j] + c0 * turn.sin[j]);
    }
  }
  return static_cast<std::size_t>(k);
}

std::int32_t BulgeArc(double ax, double ay, double bx, double by, double bulge,
                      DxfArcRecord& arc) {
  if (!(std::fabs(bulge) >= 0.00001)) return kBulgeStraight;
  double direction = 1.0;
  if (bulge < 0) {
    std::swap(ax, bx);
    std::swap(ay, by);
    bulge = -bulge;
    direction = -1.0;
  }
  const double c = std::hypot(bx - ax, by - ay);
  if (!(c > 0.0)) return kBulgeStraight;
  const double h = c / 2;
  const double r = std::fabs((1 / bulge + bulge) * h / 2);
  const double d = std::fabs(r - h * bulge);
  // Left of the chord seen from a toward b for less than a half circle, right for more.
  const double side = bulge < 1 ? 1.0 : -1.0;
  const double nx = -(by - ay) / c, ny = (bx - ax) / c;
  const double cx = (ax + bx) / 2 + side * d * nx;
  const double cy = (ay + by) / 2 + side * d * ny;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) return kBulgeStraight;
  arc = {cx - r, cy - r, cx + r, cy + r, ax, ay, bx, by, direction};
  return 1;
}

std::int64_t ScanDxfExtents(std::FILE* stream, double& minX, double& minY, double& maxX,
                            double& maxY) {
  DxfPairs pairs(stream);
  ExtentSink sink;
  if (WalkEntities(pairs, sink) == Walk::kNoEntities) return 0;
  if (sink.count > 0) {
    minX = sink.minX, minY = sink.minY, maxX = sink.maxX, maxY = sink.maxY;
  }
  return sink.count;
}

std::int32_t ReadDxfFile(CObjectData* object, const AnsiString& path) {
  FileHandle file(std::fopen(win::ResolvePath(path).c_str(), "rb"));
  if (!file) {
    AskUser("", "Load DXF File Error(2)", MB_OK);
    return 0;
  }
  try {
    EntityTape tape;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    Walk walk = Walk::kNoEntities;
    {
      DxfPairs pairs(file.get());
      TapingSink scan(tape);
      walk = WalkEntities(pairs, scan);
      if (walk == Walk::kCut && scan.count == 0) return ReadFailure();
      if (walk == Walk::kNoEntities || scan.count == 0) return 0;
      minX = scan.minX, minY = scan.minY, maxX = scan.maxX, maxY = scan.maxY;
    }
    file.reset();
    const double negMinY = minY;
    minY = -maxY;
    maxY = -negMinY;
    if (!UsableBox(minX, minY, maxX, maxY)) return ReadFailure();
    const double w = maxX - minX, h = maxY - minY;
    if (std::fabs(w) < 0.00001 && std::fabs(h) < 0.00001 &&
        AskUser("Read Dxf file warning",
            "The graph is too small to convert.\n Please redraw it in it's original editor.",
            MB_YESNO) == IDYES)
      return kDxfRefused;
    double u = ImportDxfUnitsPerMm();
    double fieldX = 0, fieldY = 0;
    ImportFieldLimitsMm(fieldX, fieldY);
    if (fieldX < w / u || fieldY < h / u) {
      if (AskUser("Read Dxf file warning",
              "The graph is too larger than the system is able to cover.\n Do you want to "
              "convert it within the valid size?",
              MB_YESNO) != IDYES)
        return kDxfRefused;
      double chosen = 0;
      if (!AskDxfScale(w, h, chosen) || !(chosen > 0.0)) return kDxfRefused;
      u = chosen;
    }
    // Pass 2 maps y' = -y - minY, and the centring below moves the result into the field.
    CurveSink sink(*object, minX, minY, u);
    tape.Replay(sink);
    // Cut inside an entity: what was added stays, unmoved, and the import failed.
    if (walk == Walk::kCut) return ReadFailure();
    // Each curve added widened the object's box already; the move walks the curves once.
    if (object->SegmentCount > 0) {
      double width = object->Box.x1 - object->Box.x0;
      double height = object->Box.y1 - object->Box.y0;
      if (!(width > 1e-10)) width = 1.0;
      if (!(height > 1e-10)) height = 1.0;
      object->MoveBy((FieldWidthUm - width) / 2, (FieldHeightUm - height) / 2, true);
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(sink.count, INT32_MAX));
  } catch (const std::bad_alloc&) {
    AskUser("Error", "Malloc memory Error!", MB_OK);
    return 0;
  }
}
