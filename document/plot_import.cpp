#include "document/plot_import.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "document/object_data.h"
#include "document/pen_objects.h"
#include "document/segment.h"
#include "platform/vcl/vcl_system.h"
#include "platform/win/winpath.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

struct SFNode {
  double x, y;
  bool down;
};

// Adds the strokes of the list: each run of pen-down points with the point the pen came
// down at (a run at the head of the list starts at its first pen-down point).
void FlushStrokes(const std::vector<SFNode>& list, CObjectData& object) {
  std::vector<double> points;
  std::size_t run = 1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const bool last = i + 1 == list.size();
    if (list[i].down && !last) {
      ++run;
      continue;
    }
    if (last && list[i].down) ++run;
    const std::size_t end = list[i].down ? i : i - 1;  // i > 0 here unless i is pen-down
    if (run > 1) {
      const std::size_t first = run > end + 1 ? 0 : end + 1 - run;
      const std::size_t n = end + 1 - first;
      if (n > 1) {
        points.clear();
        for (std::size_t k = first; k <= end; ++k) {
          points.push_back(10.0 * list[k].x);
          points.push_back(-10.0 * list[k].y);
        }
        object.AddSegment(n == 2 ? SEG_LINE : META_POLYLINE, static_cast<std::int32_t>(n),
                          points.data(), 1);
      }
    }
    run = 1;
  }
}

// A list of pairs may go on on the next line: line ends around a number count as blanks.
void DropLineEnds(std::string& text) {
  const auto lineEnd = [](char c) { return c == '\r' || c == '\n'; };
  while (!text.empty() && lineEnd(text.back())) text.pop_back();
  std::size_t lead = 0;
  while (lead < text.size() && lineEnd(text[lead])) ++lead;
  text.erase(0, lead);
}

// Coordinate pairs of PA, PR, PD and PU with the pen-down flag in force; relative pairs
// (after PR, until PA) are offsets from the pen's position, which pen tracks.
void ReadPairs(PlotStream& stream, bool down, bool relative, SFNode& pen, std::vector<SFNode>& list) {
  std::string x, y;
  for (;;) {
    x.clear();
    const bool xMore = ReadPlotParameter(stream, x);
    DropLineEnds(x);
    int xi = 0, yi = 0;
    if (x.empty() || !TryStrToInt(x, xi) || !xMore) return;
    y.clear();
    const bool yMore = ReadPlotParameter(stream, y);
    DropLineEnds(y);
    if (y.empty()) return;
    const bool yOk = TryStrToInt(y, yi);
    const double px = static_cast<double>(xi), py = yOk ? static_cast<double>(yi) : 0.0;
    pen = relative ? SFNode{pen.x + px, pen.y + py, down} : SFNode{px, py, down};
    list.push_back(pen);
    if (!yOk || !yMore) return;
  }
}

void SkipParameters(PlotStream& stream) {
  std::string text;
  while (ReadPlotParameter(stream, text)) text.clear();
}

bool ReadFile(const AnsiString& path, std::string& data) {
  return win::ReadWholeFile(win::ResolvePath(path), data);
}

}  // namespace

bool ReadPlotCommand(PlotStream& stream, std::string& command) {
  const std::string& d = stream.data;
  while (stream.at < d.size()) {
    const char c = d[stream.at++];
    if (!IsLetter(c)) continue;
    if (stream.at >= d.size()) return false;
    const char next = d[stream.at++];
    if (IsLetter(next)) {
      command.assign({c, next});
      return true;
    }
  }
  return false;
}

bool ReadPlotParameter(PlotStream& stream, std::string& text) {
  const std::string& d = stream.data;
  const std::size_t start = stream.at;
  for (std::size_t i = start; i < d.size(); ++i) {
    if (d[i] != ',' && d[i] != ';') continue;
    text.assign(d, start, i - start);
    stream.at = i + 1;
    return d[i] == ',';
  }
  stream.at = d.size();
  return false;
}

namespace {

void ReadEsc(const std::string& data) {
  PlotStream stream{data};
  PenObjects pens;
  std::int32_t pen = 0;
  bool down = false;
  bool relative = false;
  SFNode at{0, 0, false};  // the pen's position, kept across pen changes
  std::vector<SFNode> list;
  std::size_t carried = 0;  // 1 when the list begins with the position the last pen left
  std::string command, text;
  // Strokes go to the current pen at each pen change and at the end of the file. The next
  // pen's list begins where this pen stood, so that a PD without coordinates and a PA after
  // the change draw from there, as plotting programs write it after every pen change.
  auto flush = [&] {
    if (list.size() == carried) return true;
    CObjectData* object = pens.Get(pen);
    if (!object) return false;
    FlushStrokes(list, *object);
    list.assign(1, SFNode{at.x, at.y, false});
    carried = 1;
    down = false;
    return true;
  };
  bool reading = true;
  while (reading && ReadPlotCommand(stream, command)) {
    const char a = Upper(command[0]), b = Upper(command[1]);
    if (a == 'P' && (b == 'A' || b == 'R' || b == 'D' || b == 'U')) {
      if (b == 'A' || b == 'R') relative = b == 'R';
      else down = b == 'D';
      ReadPairs(stream, down, relative, at, list);
    } else if (a == 'S' && b == 'P') {
      reading = flush();
      text.clear();
      ReadPlotParameter(stream, text);
      int value = 0;
      pen = text.empty() || !TryStrToInt(text, value) ? 0 : ImportPen(value);
    } else {
      SkipParameters(stream);
    }
  }
  if (reading) flush();
  pens.Finish();
}

constexpr char kDefaultLabelEnd = '\x03';

bool IsNumberSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n'; }

// The text of a label, up to and with its terminator: its letters are no commands.
std::size_t SkipLabel(const std::string& data, std::size_t at, char labelEnd) {
  while (at < data.size() && data[at] != labelEnd) ++at;
  return at < data.size() ? at + 1 : at;
}

// DT names the character that ends a label; DT; (or nothing) brings back ETX.
char LabelTerminator(const std::string& data, std::size_t at) {
  const char c = at < data.size() ? data[at] : ';';
  return c == ';' || c == '\r' || c == '\n' || c == '\x1b' ? kDefaultLabelEnd : c;
}

void ReadIn(CObjectData* object, const std::string& data) {
  std::vector<double> list;  // file units, y negated
  auto flush = [&] {
    const std::size_t n = list.size() / 2;
    if (n > 1) {
      std::vector<double> points(list.size());
      for (std::size_t i = 0; i < list.size(); ++i) points[i] = list[i] * 2.8;
      object->AddSegment(META_POLYLINE, static_cast<std::int32_t>(n), points.data(), 1);
    }
  };
  // Commands one after the other, several to a line or one per line, with or without a
  // terminator; the numbers after PU, PD, PA and PR are x y pairs. PU and PD set the pen,
  // PA and PR move with the pen as it stands; IN leaves the pen up at the origin. After PR,
  // until PA, the pairs are offsets from the pen's position.
  bool down = false;
  bool relative = false;
  double atX = 0, atY = 0;
  char labelEnd = kDefaultLabelEnd;
  std::size_t at = 0;
  std::vector<double> numbers;
  while (at < data.size()) {
    if (!IsLetter(data[at]) || at + 1 >= data.size() || !IsLetter(data[at + 1])) {
      ++at;
      continue;
    }
    const char a = Upper(data[at]), b = Upper(data[at + 1]);
    at += 2;
    if (a == 'L' && b == 'B') {
      at = SkipLabel(data, at, labelEnd);
      continue;
    }
    if (a == 'D' && b == 'T') labelEnd = LabelTerminator(data, at);
    numbers.clear();
    for (;;) {
      while (at < data.size() && IsNumberSeparator(data[at])) ++at;
      if (at < data.size() && data[at] == '+') ++at;
      double v = 0.0;
      const char* begin = data.data() + at;
      const auto [end, error] = std::from_chars(begin, data.data() + data.size(), v);
      // nan, inf and what overflows at the scaling end the list as text that is no number.
      if (end == begin || error != std::errc() || !std::isfinite(v * 2.8)) break;
      at += static_cast<std::size_t>(end - begin);
      numbers.push_back(v);
    }
    if (a != 'P' || (b != 'U' && b != 'D' && b != 'A' && b != 'R')) continue;
    if (b == 'A' || b == 'R') relative = b == 'R';
    else down = b == 'D';
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
      const double x = relative ? atX + numbers[i] : numbers[i];
      const double y = relative ? atY - numbers[i + 1] : -numbers[i + 1];
      // Offsets that add up beyond what the scaling holds end the list, as such a number does.
      if (!std::isfinite(x * 2.8) || !std::isfinite(y * 2.8)) break;
      atX = x, atY = y;
      if (!down) {
        flush();
        list.assign({atX, atY});
      } else if (!list.empty() && (list[list.size() - 2] != atX || list.back() != atY)) {
        list.push_back(atX);
        list.push_back(atY);
      }
    }
    // A pen-up without coordinates lifts the pen where it stands; the next PD draws on from
    // there (from the origin when no point came before).
    if (b == 'U' && numbers.size() < 2) {
      flush();
      list.assign({atX, atY});
    }
  }
  flush();
}

}  // namespace

void ReadPlotFileEsc(const AnsiString& path) {
  std::string data;
  if (ReadFile(path, data)) ReadEsc(data);
}

void ReadPlotFileIn(CObjectData* object, const AnsiString& path) {
  std::string data;
  if (ReadFile(path, data)) ReadIn(object, data);
}

std::int32_t ReadPlotFile(CObjectData* object, const AnsiString& path) {
  std::string data;
  if (!ReadFile(path, data) || data.size() < 2) return 0;
  if (data[0] == 'I' && data[1] == 'N')
    ReadIn(object, data);
  else if (data[0] == 0x1B && data[1] == '.')
    ReadEsc(data);
  return object->SegmentCount;
}
