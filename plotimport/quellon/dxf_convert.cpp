// DXF to G-code: LINE, LWPOLYLINE, CIRCLE and ARC entities with subclass markers, of the
// ENTITIES section only (names of sections and entities in either case), become
// G00/G01/G02/G03 lines and motion items; a bulged polyline segment is an arc, as an ARC is.
// The file is read as group-code and value pairs, so only a group code 0 starts an entity
// and no entity reads into the next one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "plotimport/quellon/quellon_internal.h"

namespace quellon {
namespace {

// Blanks and the carriage return of CRLF files around a value.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A section's or an entity's name against one of the upper-case names, in either case.
bool NameIs(std::string_view value, std::string_view upper) {
  const auto same = [](char c, char u) { return (c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c) == u; };
  return value.size() == upper.size() && std::equal(value.begin(), value.end(), upper.begin(), same);
}

// Whole lines of any length, and the byte offset reached. A line stays valid until the next.
class LineReader {
 public:
  explicit LineReader(std::FILE* file) : file_(file), buffer_(kChunk) {}

  bool Next(std::string_view& line) {
    for (;;) {
      const char* first = buffer_.data() + begin_;
      if (const void* lf = std::memchr(first, '\n', end_ - begin_)) {
        const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - first) + 1;
        return Take(line, length);
      }
      if (atEnd_) return begin_ < end_ && Take(line, end_ - begin_);
      Refill();
    }
  }
  long long Offset() const { return offset_; }

 private:
  static constexpr std::size_t kChunk = 1 << 16;

  bool Take(std::string_view& line, std::size_t length) {
    line = std::string_view(buffer_.data() + begin_, length);
    begin_ += length;
    offset_ += static_cast<long long>(length);
    return true;
  }
  // Keeps the unfinished line at the front; a line longer than the buffer doubles it.
  void Refill() {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    const std::size_t read = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    end_ += read;
    if (read == 0) atEnd_ = true;
  }

  std::FILE* file_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool atEnd_ = false;
  long long offset_ = 0;
};

struct Point3 {
  double x = 0, y = 0, z = 0;
};

class DxfConverter {
 public:
  DxfConverter(std::FILE* input, const char* outputPath, ConversionContext* context)
      : lines_(input), out_(outputPath), context_(context) {}

  // False when the file holds a coordinate that is no finite number.
  bool Run();

 private:
  // One group: its code and its value line (trimmed). False at the end of the file.
  bool NextPair();
  // The pair just read is handed back to the main loop (it starts the next entity).
  void Unread() { unread_ = true; }
  bool Running() const { return State(context_) != kQuellonStopped && !refused_; }
  // Values about to be written: one that is no finite number (nan, inf, 1e400, or a sum that
  // overflows) refuses the file.
  bool Usable(std::initializer_list<double> values) {
    for (double v : values)
      if (!std::isfinite(v)) refused_ = true;
    return !refused_;
  }
  void Step() {
    context_->position = Clamp32(lines_.Offset());
    Progress(context_, kQuellonPhaseStep);
  }
  // Reads up to the subclass marker of the entity; false when the entity has none.
  bool SkipToMarker(std::string_view marker);

  bool Away(const Point3& p) const {
    const double dx = p.x - current_.x, dy = p.y - current_.y, dz = p.z - current_.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) > 0.001;
  }
  void Xyz(std::string_view prefix, const Point3& p) {
    out_.Number(prefix, p.x);
    out_.Number(" Y", p.y);
    out_.Number(" Z", p.z);
  }
  void Report(std::int32_t code) {
    item_.letter = 'G';
    item_.code = code;
    quellon::Report(context_, item_);
  }
  void ReportRapid(const Point3& to, std::int32_t axes) {
    item_.axes = axes;
    item_.second = Motion(to);
    Report(0);
  }
  // From the current point; the axes stay as the last item left them.
  void ReportFeed(const Point3& to) {
    item_.first = Motion(current_);
    item_.second = Motion(to);
    Report(1);
  }
  static MotionPoint Motion(const Point3& p) { return {p.x, p.y, p.z}; }

  void Line();
  void Circle();
  void Arc();
  void Polyline();
  // The segment from the current point to p as the arc of the bulge, like an ARC; false,
  // writing nothing, when it is straight (or refuses the file).
  bool BulgeArcTo(const Point3& p, double bulge);

  LineReader lines_;
  GcodeWriter out_;
  ConversionContext* context_;
  MotionItem item_{};
  Point3 current_{-100, -100, -100};
  int code_ = 0;
  std::string_view value_;
  bool unread_ = false;
  bool refused_ = false;
};

bool DxfConverter::NextPair() {
  if (unread_) {
    unread_ = false;
    return true;
  }
  std::string_view line;
  if (!lines_.Next(line)) return false;
  code_ = LeadingInt(line);
  if (!lines_.Next(line)) return false;
  value_ = Trimmed(line);
  return true;
}

bool DxfConverter::SkipToMarker(std::string_view marker) {
  while (NextPair()) {
    if (code_ == 0) {
      Unread();
      return false;
    }
    if (code_ == 100 && value_ == marker) return true;
  }
  return false;
}

// A LINE of a two-dimensional file has no z codes: its start is complete at the first end
// code and its end at the group code 0 that follows the entity. A LINE without both x and y
// of both points is damaged and writes nothing, rather than a move to 0.
void DxfConverter::Line() {
  if (!SkipToMarker("AcDbLine")) return;
  enum : unsigned { kStartX = 1, kStartY = 2, kEndX = 4, kEndY = 8, kAll = 15 };
  Point3 start, end, begun;
  unsigned seen = 0;
  bool started = false;
  const auto begin = [&] {
    started = true;
    begun = start;  // the start as it stood when its move was due
  };
  const auto finish = [&] {
    if (!started) begin();
    if (seen != kAll) return;
    if (!Usable({begun.x, begun.y, begun.z, end.x, end.y, end.z})) return;
    if (Away(begun)) {
      Xyz("G00 X", begun);
      out_.Text("\n");
      ReportRapid(begun, 7);
      current_ = begun;
    }
    Xyz("G01 X", end);
    out_.Text("\n");
    ReportFeed(end);
    current_ = end;
  };
  while (NextPair()) {
    const double value = LeadingDouble(value_);
    switch (code_) {
      case 0:
        Unread();
        finish();
        return;
      case 10: start.x = value, seen |= kStartX; break;
      case 20: start.y = value, seen |= kStartY; break;
      case 30:
        start.z = value;
        begin();
        break;
      case 11: case 21: case 31:
        if (!started) begin();
        if (code_ == 11) end.x = value, seen |= kEndX;
        if (code_ == 21) end.y = value, seen |= kEndY;
        if (code_ == 31) {
          end.z = value;
          finish();
          return;
        }
        break;
      default: break;
    }
  }
}

void DxfConverter::Circle() {
  if (!SkipToMarker("AcDbCircle")) return;
  Point3 centre;
  while (NextPair()) {
    const double value = LeadingDouble(value_);
    switch (code_) {
      case 0: Unread(); return;
      case 10: centre.x = value; break;
      case 20: centre.y = value; break;
      case 30: centre.z = value; break;
      case 40: {
        if (!Usable({centre.x + value, centre.y, centre.z, value})) return;
        current_.x = centre.x + value;
        current_.y = centre.y;
        out_.Number("G00 X", current_.x);
        out_.Number(" Y", current_.y);
        out_.Number("\nG02 X", current_.x);
        out_.Number(" Y", current_.y);
        out_.Number(" R", value);
        out_.Text("\n");
        ReportRapid(current_, 3);
        item_.first = item_.second;
        item_.centre = Motion(centre);
        Report(2);
        return;
      }
      default: break;
    }
  }
}

void DxfConverter::Arc() {
  if (!SkipToMarker("AcDbCircle")) return;
  Point3 centre;
  double radius = 0, startAngle = 0;
  bool arcData = false;  // the angles count only after the marker "AcDbArc"
  while (NextPair()) {
    const double value = LeadingDouble(value_);
    if (code_ == 0) {
      Unread();
      return;
    }
    if (code_ == 100 && value_ == "AcDbArc") arcData = true;
    else if (code_ == 10) centre.x = value;
    else if (code_ == 20) centre.y = value;
    else if (code_ == 30) centre.z = value;
    else if (code_ == 40) radius = value;
    else if (code_ == 50 && arcData) startAngle = value;
    else if (code_ == 51 && arcData) {
      const double a = startAngle * kRadiansPerDegree, b = value * kRadiansPerDegree;
      const Point3 pa{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), 0};
      const Point3 pb{centre.x + radius * std::cos(b), centre.y + radius * std::sin(b), 0};
      // The DXF arc runs counter-clockwise from a to b; below a the same arc is traced
      // clockwise from b back to a.
      const bool counterClockwise = value >= startAngle;
      const Point3 first = counterClockwise ? pa : pb;
      const Point3 last = counterClockwise ? pb : pa;
      if (!Usable({first.x, first.y, last.x, last.y, centre.x - first.x, centre.y - first.y,
                   centre.z}))
        return;
      if (Away(first)) {
        Xyz("G00 X", first);
        out_.Text("\n");
        ReportRapid(first, 7);
      }
      out_.Text(counterClockwise ? "G03" : "G02");
      out_.Number(" X", last.x);
      out_.Number(" Y", last.y);
      out_.Number(" I", centre.x - first.x);
      out_.Number(" J", centre.y - first.y);
      out_.Text("\n");
      current_ = {last.x, last.y, centre.z};
      item_.first = {first.x, first.y, centre.z};
      item_.second = Motion(current_);
      item_.centre = {centre.x, centre.y, centre.z};
      Report(counterClockwise ? 3 : 2);
      return;
    }
  }
}

void DxfConverter::Polyline() {
  if (!SkipToMarker("AcDbPolyline")) return;
  const double z = current_.z;  // every vertex keeps the z in force at the entity's start
  long long outstanding = 0;
  bool closed = false, haveFirst = false;
  // A straight segment names its G01 after a rapid or an arc: after the rapid to the first
  // vertex it waits for the next vertex, so a polyline that ends there leaves no G01 for the
  // next rapid move to land in.
  bool feedPending = false;
  double bulge = 0;  // of the last vertex read: the segment after it is an arc
  Point3 first, vertex;
  // The segment from the current point to p. False when it cannot be written.
  const auto segmentTo = [&](const Point3& p) {
    if (!BulgeArcTo(p, bulge)) {
      if (refused_) return false;
      Xyz(feedPending ? "G01 X" : "X", p);
      out_.Text("\n");
      feedPending = false;
      ReportFeed(p);
    } else {
      feedPending = true;
    }
    current_ = p;
    return true;
  };
  const auto close = [&] {
    if (closed && haveFirst) segmentTo(first);
  };
  // The vertices the count promised are read; a closed polyline reads on to the entity's
  // end for the last vertex's bulge, the closing segment's.
  bool allRead = false;
  while (NextPair()) {
    switch (code_) {
      case 0:
        Unread();
        close();
        return;
      case 42: bulge = LeadingDouble(value_); break;
      case 90:
        if (allRead) break;
        outstanding = LeadingInt(value_);
        if (outstanding < 2) return;
        break;
      case 70:  // bit 1; 128 is no closing
        if (!allRead) closed = (LeadingInt(value_) & 1) != 0;
        break;
      case 10: vertex.x = LeadingDouble(value_); break;
      case 20: {
        if (allRead) break;
        vertex.y = LeadingDouble(value_);
        vertex.z = z;
        if (!Usable({vertex.x, vertex.y})) return;
        if (haveFirst) {
          if (!segmentTo(vertex)) return;
        } else if (Away(vertex)) {
          Xyz("G00 X", vertex);
          out_.Text("\n");
          feedPending = true;
          ReportRapid(vertex, 7);
        } else {
          Xyz("G01 X", vertex);
          out_.Text("\n");
          ReportFeed(vertex);
        }
        if (!haveFirst) first = vertex;
        haveFirst = true;
        current_ = vertex;
        bulge = 0;
        if (--outstanding == 0) {
          if (!closed) return;
          allRead = true;
        }
        break;
      }
      default: break;
    }
  }
  if (allRead) close();
}

bool DxfConverter::BulgeArcTo(const Point3& p, double bulge) {
  // The arc of a bulge this small strays from its chord by less than a hundred-thousandth of
  // the chord: a straight segment. A chord of no length has no arc.
  if (!Usable({bulge}) || std::fabs(bulge) < 0.00001) return false;
  const double dx = p.x - current_.x, dy = p.y - current_.y;
  if (dx == 0 && dy == 0) return false;
  // The arc of included angle 4 arctan(bulge), counter-clockwise for a positive bulge: its
  // centre lies off the chord's midpoint along the chord's left normal.
  const double f = (1 - bulge * bulge) / (4 * bulge);
  const Point3 centre{(current_.x + p.x) / 2 - f * dy, (current_.y + p.y) / 2 + f * dx, p.z};
  const double i = centre.x - current_.x, j = centre.y - current_.y;
  if (!Usable({f, i, j})) return false;
  const bool counterClockwise = bulge > 0;
  out_.Text(counterClockwise ? "G03" : "G02");
  out_.Number(" X", p.x);
  out_.Number(" Y", p.y);
  out_.Number(" I", i);
  out_.Number(" J", j);
  out_.Text("\n");
  item_.first = Motion(current_);
  item_.second = Motion(p);
  item_.centre = Motion(centre);
  Report(counterClockwise ? 3 : 2);
  return true;
}

bool DxfConverter::Run() {
  SetState(context_, kQuellonRunning);
  // The entities of a block definition (BLOCKS) are drawn only where an INSERT places them,
  // and INSERT is not read: they are passed over with every section but ENTITIES.
  bool inEntities = false;
  while (Running() && NextPair()) {
    if (code_ == 0 && NameIs(value_, "SECTION")) {
      const bool named = NextPair();
      inEntities = named && code_ == 2 && NameIs(value_, "ENTITIES");
      if (named && code_ == 0) Unread();  // a section without its name
    } else if (code_ == 0 && NameIs(value_, "ENDSEC")) {
      inEntities = false;
    } else if (code_ == 0 && inEntities) {
      if (NameIs(value_, "LINE")) Line();
      else if (NameIs(value_, "LWPOLYLINE")) Polyline();
      else if (NameIs(value_, "CIRCLE")) Circle();
      else if (NameIs(value_, "ARC")) Arc();
    }
    if (refused_) break;
    Step();
  }
  if (refused_) out_.Discard();
  return !refused_;
}

}  // namespace
}  // namespace quellon

extern "C" std::int32_t RV_DXF2CNC_FILE(const char* dxfPath, const char* outputPath,
                                         ConversionContext* context) {
  using namespace quellon;
  if (!context) return 0;
  std::FILE* input = OpenInput(dxfPath, "r", context);
  if (!input) return 0;
  bool converted = false;
  {
    DxfConverter converter(input, outputPath, context);
    converted = converter.Run();
    Progress(context, kQuellonPhaseEnd);
  }
  std::fclose(input);
  return converted ? 1 : 0;
}
