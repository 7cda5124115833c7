#include "document/plot_handover.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/object_data.h"
#include "document/pen_objects.h"
#include "document/segment.h"
#include "platform/win/winpath.h"

namespace {

// Blank-separated tokens of a hand-over file.
class Tokens {
 public:
  explicit Tokens(const std::string& text) : text_(text) {}
  bool Next(std::string_view& token) {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
    if (at_ >= text_.size()) return false;
    const std::size_t start = at_;
    while (at_ < text_.size() && !IsBlank(text_[at_])) ++at_;
    token = std::string_view(text_).substr(start, at_ - start);
    return true;
  }
  // The next integer as scanf reads one; false when none follows.
  bool Integer(long long& value) {
    std::string_view token;
    const std::size_t before = at_;
    if (!Next(token) || !LeadingInteger(token, value)) {
      at_ = before;
      return false;
    }
    return true;
  }
  // Its leading sign and digits; false when there are no digits.
  static bool LeadingInteger(std::string_view token, long long& value) {
    std::size_t i = 0;
    const bool negative = !token.empty() && token[0] == '-';
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) i = 1;
    if (i >= token.size() || token[i] < '0' || token[i] > '9') return false;
    long long v = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
      if (v < 1000000000000LL) v = v * 10 + (token[i] - '0');
    value = negative ? -v : v;
    return true;
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
  const std::string& text_;
  std::size_t at_ = 0;
};

// The writer's numbers are ints: one beyond their range is damaged data, never a coordinate.
bool FitsInt(long long v) { return v >= INT32_MIN && v <= INT32_MAX; }

struct Header {
  long long maxX = 0, maxY = 0, minX = 0, minY = 0, count = 0;
};

bool ReadHeader(const std::string& folder, Header& header) {
  std::string text;
  if (!win::ReadWholeFile(folder + "temp.get", text)) return false;
  Tokens tokens(text);
  std::string_view kind;
  if (!tokens.Next(kind)) return false;
  // A kind letter written against the first number ("P100") still leaves five numbers.
  long long* fields[] = {&header.maxX, &header.maxY, &header.minX, &header.minY, &header.count};
  std::size_t n = 0;
  if (kind.size() > 1 && Tokens::LeadingInteger(kind.substr(1), *fields[0])) n = 1;
  for (; n < 5; ++n)
    if (!tokens.Integer(*fields[n])) return false;
  for (const long long* field : fields)
    if (!FitsInt(*field)) return false;
  return true;
}

}  // namespace

void ReadPlotLibraryOutput() {
  // The folder the plot library writes to: its own program folder.
  const std::string folder = win::ProgramFolder();
  Header header;
  if (!ReadHeader(folder, header)) return;
  std::string text;
  if (!win::ReadWholeFile(folder + "temp.bin", text)) return;
  const std::size_t capacity = header.count > 0 ? static_cast<std::size_t>(header.count) : 0;

  PenObjects pens;
  std::int32_t pen = 0;
  std::vector<double> stroke;
  auto flush = [&] {
    if (stroke.empty()) return true;
    CObjectData* object = pens.Get(pen);
    if (!object) return false;
    object->AddSegment(META_POLYLINE, static_cast<std::int32_t>(stroke.size() / 2), stroke.data(), 1);
    stroke.clear();
    return true;
  };
  Tokens tokens(text);
  std::string_view token;
  while (tokens.Next(token)) {
    // The plot library ends with the last point and "end", without a closing "next".
    if (token == "end") {
      if (!flush()) return;
      break;
    }
    if (token == "layer") {
      if (!flush()) return;
      long long value = 0;
      pen = tokens.Integer(value) ? ImportPen(value) : 0;
      if (!pens.Get(pen)) return;
    } else if (token == "next") {
      if (!flush()) return;
    } else {
      long long x = 0, y = 0;
      if (!Tokens::LeadingInteger(token, x)) x = 0;
      tokens.Integer(y);
      if (!FitsInt(x) || !FitsInt(y)) break;  // read as far as the data is sound
      // A stroke longer than the header's count is damaged data: its excess is dropped.
      if (stroke.size() / 2 < capacity) {
        stroke.push_back(static_cast<double>(x - header.minX) * 25.4);
        stroke.push_back(static_cast<double>(header.maxY - (y - header.minY)) * 25.4);
      }
    }
  }
  pens.Finish();
}

std::int32_t ImportPlotLibraryOutput(CObjectData* placeholder) {
  ReadPlotLibraryOutput();
  return placeholder ? placeholder->SegmentCount : 0;
}
