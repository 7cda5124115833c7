// Reading Quellon's G-code back: only the words the converters write matter. A G00 starts
// a polyline, G01 and bare X words add points, a T word changes the pen. Arcs and circles
// are not drawn: one ends the polyline, and the next starts at the arc's end. Numbers are read as the C runtime's scan would, but locale-free.
#include "plotimport/tralux/handover_files.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/win/winpath.h"
#include "plotimport/quellon/decimal_exponent.h"

namespace tralux {
namespace {

class GcodeReader {
 public:
  explicit GcodeReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  // The next character, or 0 at the end.
  char Get() { return AtEnd() ? '\0' : text_[pos_++]; }
  // Moves past the next c; false at the end of the text.
  bool SkipTo(char c) {
    while (!AtEnd())
      if (text_[pos_++] == c) return true;
    return false;
  }
  // Moves past the next X of a feed; false at the end of the text, or on a G or T word
  // first, which stays to be read: a G01 with no point of its own is no move, so the rapid
  // after it is not drawn.
  bool SkipToFeedX() {
    while (!AtEnd()) {
      const char c = text_[pos_];
      if (c == 'G' || c == 'T') return false;
      ++pos_;
      if (c == 'X') return true;
    }
    return false;
  }
  // "%lf": leading white space, then the longest number; value unchanged when there is none.
  // A number too large for a double reads as infinite, one too small as 0.
  bool Number(double& value) {
    SkipSpace();
    std::size_t start = pos_;
    if (start < text_.size() && text_[start] == '+') ++start;
    double read = 0;
    const auto result = std::from_chars(text_.data() + start, text_.data() + text_.size(), read);
    if (result.ec == std::errc::invalid_argument) return false;
    const std::string_view number = text_.substr(start, static_cast<std::size_t>(result.ptr - text_.data()) - start);
    pos_ = static_cast<std::size_t>(result.ptr - text_.data());
    if (result.ec != std::errc()) {
      const double sign = number.front() == '-' ? -1.0 : 1.0;
      read = quellon::DecimalExponent(number) < 0 ? sign * 0.0 : sign * HUGE_VAL;
    }
    value = read;
    return true;
  }
  // "%d"; value unchanged when there is none.
  bool Integer(int& value) {
    SkipSpace();
    std::size_t start = pos_;
    if (start < text_.size() && text_[start] == '+') ++start;
    const auto result = std::from_chars(text_.data() + start, text_.data() + text_.size(), value);
    if (result.ec == std::errc::invalid_argument) return false;
    pos_ = static_cast<std::size_t>(result.ptr - text_.data());
    return result.ec == std::errc();
  }

 private:
  void SkipSpace() {
    while (!AtEnd() && (text_[pos_] == ' ' || (text_[pos_] >= '\t' && text_[pos_] <= '\r'))) ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Times 10, truncated towards zero; false when that is no number or beyond the int range.
bool HandOverUnits(double value, int& units) {
  const double scaled = std::trunc(value * 10);
  if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0)) return false;
  units = static_cast<int>(scaled);
  return true;
}

class PointWriter {
 public:
  void Line(std::string_view text) {
    bin_.append(text);
    bin_ += '\n';
  }
  void Number(int value) {
    char digits[16];
    bin_.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
  }
  void Point(double x, double y) {
    int ix = 0, iy = 0;
    if (!HandOverUnits(x, ix) || !HandOverUnits(y, iy)) {
      refused_ = true;
      return;
    }
    Number(ix);
    bin_ += "\t\t";
    Number(iy);
    bin_ += '\n';
    if (count_ == 0) {
      maxX_ = minX_ = ix;
      maxY_ = minY_ = iy;
    }
    maxX_ = std::max(maxX_, ix);
    maxY_ = std::max(maxY_, iy);
    minX_ = std::min(minX_, ix);
    minY_ = std::min(minY_, iy);
    ++count_;
  }
  bool Refused() const { return refused_; }
  HandOverFiles Finish() {
    Line("end");
    HandOverFiles files;
    files.refused = refused_;
    files.bin = std::move(bin_);
    // With no point the box is all 0.
    files.get = "P";
    for (int value : {maxX_, maxY_, minX_, minY_, count_}) {
      char digits[16];
      files.get += "   ";
      files.get.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
    }
    files.get += '\n';
    return files;
  }

 private:
  std::string bin_;
  int maxX_ = 0, maxY_ = 0, minX_ = 0, minY_ = 0, count_ = 0;
  bool refused_ = false;
};

}  // namespace

HandOverFiles PointFilesOfGcode(std::string_view gcode) {
  GcodeReader in(gcode);
  PointWriter out;
  double x = 0, y = 0, z = 0;  // z is read over, never used
  int pen = 0;
  // X (the cursor just past its letter) and Y; false when the text ends first.
  const auto coordinates = [&] {
    in.Number(x);
    if (!in.SkipTo('Y')) return false;
    in.Number(y);
    return true;
  };
  // After a point: a blank means a Z word follows.
  const auto optionalZ = [&] {
    if (in.Get() == ' ' && in.SkipTo('Z')) in.Number(z);
  };
  while (!in.AtEnd() && !out.Refused()) {
    const char c = in.Get();
    if (c == 'G') {
      int code = -1;
      if (!in.Integer(code)) continue;
      if (code == 0) {
        if (in.AtEnd()) continue;
        if (in.Get() != 'X' && !in.SkipTo('X')) break;
        if (!coordinates()) break;
        optionalZ();
        out.Line("next");
        out.Point(x, y);
      } else if (code == 1) {
        if (!in.SkipToFeedX()) {
          if (in.AtEnd()) break;
          continue;
        }
        if (!coordinates()) break;
        optionalZ();
        out.Point(x, y);
      } else if (code == 2 || code == 3) {
        if (!in.SkipTo('X') || !coordinates()) break;
        // The polyline ends at the arc: a feed after it starts at the arc's end, never at the
        // point before the arc (a chord the drawing does not hold).
        out.Line("next");
        out.Point(x, y);
        // The arc's offsets or radius are read over.
        char word = '\0';
        while (!in.AtEnd() && word != 'I' && word != 'R') word = in.Get();
        double ignored = 0;
        if (word == 'I') {
          in.Number(ignored);
          if (!in.SkipTo('J')) break;
          in.Number(ignored);
          in.Number(ignored);
        } else if (word == 'R') {
          in.Number(ignored);
        }
      }
    } else if (c == 'T') {
      in.Integer(pen);
      // Reading on from here keeps the pen-down points that follow a pen change.
      out.Line("layer");
      out.Number(pen);
      out.Line("");
    } else if (c == 'X') {
      if (!coordinates()) break;
      out.Point(x, y);
      optionalZ();
    }
  }
  return out.Finish();
}

bool RemoveGcode(const std::string& folder) {
  return ::unlink(win::ResolvePath(folder + "temp.tg").c_str()) == 0 || errno == ENOENT;
}

int ConvertGcodeToPointFiles(const std::string& folder) {
  std::string gcode;
  if (!win::ReadWholeFile(folder + "temp.tg", gcode)) return 0;
  const HandOverFiles files = PointFilesOfGcode(gcode);
  if (files.refused) return kRefusedGcode;
  if (!win::WriteFileAtomic(folder + "temp.bin", files.bin)) return 0;
  if (!win::WriteFileAtomic(folder + "temp.get", files.get)) return 0;
  return 1;
}

}  // namespace tralux
