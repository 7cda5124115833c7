// The G-code parser: walks a text block by block, keeps the modal state and reports every
// motion, dwell and machine word as a motion item. It reads no byte at or past the length
// it is given (a zero byte ends the text earlier).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "plotimport/quellon/quellon_internal.h"

namespace quellon {
namespace {

// Sentinel for "no R word in this block": BlockEnd treats only r_ > kNoRadius as a radius, so an R
// of -1000 or less counts as none.
constexpr double kNoRadius = -1000;

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

MotionPoint Motion(const Vec3& v) { return {v.x, v.y, v.z}; }

// A paused parse waits for another thread (or a callback) to write the state word; it
// sleeps between looks instead of spinning a core.
void PauseBriefly() {
  RV_PROCESS_MSG();
  // One millisecond (0 s, 1,000,000 ns) per look at the state word.
  const timespec wait{0, 1000000};
  nanosleep(&wait, nullptr);
}

// Holds one pass over the text: Run reads letter-number words with ReadNumber, Word updates the
// modal state or reports at once, and a line end calls BlockEnd, which reports the block's motion.
class GcodeParser {
 public:
  GcodeParser(const char* text, std::size_t length, ConversionContext* context)
      : text_(text), length_(length), end_(Length(text, length)), context_(context) {}

  std::int32_t Run();

 private:
  // For example, "G1\0X5" with length 5 gives an end of 2, so nothing after the zero byte is
  // parsed.
  static std::size_t Length(const char* text, std::size_t length) {
    const void* zero = std::memchr(text, '\0', length);
    return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : length;
  }
  char At() const { return cursor_ < end_ ? text_[cursor_] : '\0'; }
  bool ReadNumber(double& value);
  void Comment(bool& ended);
  void Word(char letter, double value, bool& reportProgress);
  void BlockEnd();
  void Report(std::int32_t letter, std::int32_t code) {
    item_.letter = letter;
    item_.code = code;
    quellon::Report(context_, item_);
  }
  Vec3 CentreFromRadius(int direction) const;

  const char* text_;
  std::size_t length_;
  std::size_t end_;
  std::size_t cursor_ = 0;
  ConversionContext* context_;
  MotionItem item_{};
  // G90 sets this and G91 clears it.
  bool absolute_ = true;
  int modal_ = 0;
  int previousBlock_ = 0;
  Vec3 current_, target_;
  // X, Y and Z words seen in the current block, as bits 1, 2 and 4.
  int axes_ = 0;
  // Set by I, J, R/A and G2/G3; an arc is reported only while this is set.
  bool arc_ = false;
  double i_ = 0, j_ = 0, r_ = kNoRadius;
};

bool GcodeParser::ReadNumber(double& value) {
  while (At() == ' ') ++cursor_;
  const char first = At();
  // A letter followed by anything else carries no number. Its word is dropped, and the character
  // stays under the cursor to be read as the next letter.
  if (!(first == '\0' || (first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.'))
    return false;
  double sign = 1, number = 0, divisor = 0;
  for (;; ++cursor_) {
    const char c = At();
    if (c == '-') {
      sign = -1;
    } else if (c == '.') {
      divisor = 10;
    } else if (c >= '0' && c <= '9') {
      if (divisor == 0) {
        number = number * 10 + (c - '0');
      } else {
        number += (c - '0') / divisor;
        divisor *= 10;
      }
    } else {
      break;  // '+', any other character and the end are not consumed
    }
  }
  value = sign * number;
  return true;
}

// A ";" or "/" runs to the line end. With an axis word pending the line end still ends the
// block; without one it is passed over too.
void GcodeParser::Comment(bool& ended) {
  // With no line end left, the rest of the text is comment and the parse ends.
  const void* lf = std::memchr(text_ + cursor_, '\n', end_ - cursor_);
  if (!lf) {
    ended = true;
    return;
  }
  cursor_ = static_cast<std::size_t>(static_cast<const char*>(lf) - text_);
  // The '\n' is left under the cursor so Run reads it as a word and BlockEnd reports the pending
  // axes.
  if (axes_ == 0) ++cursor_;
}

// Truncated towards zero; values beyond the int range are clamped.
std::int32_t Truncated(double value) {
  // NaN fails this test too and maps to 0; anything at or below INT32_MIN maps to INT32_MIN.
  if (!(value > -2147483648.0)) return value != value ? 0 : INT32_MIN;
  if (value >= 2147483647.0) return INT32_MAX;
  return static_cast<std::int32_t>(value);
}

void GcodeParser::Word(char letter, double value, bool& reportProgress) {
  switch (letter) {
    case '\n': BlockEnd(); break;
    case 'X': case 'Y': case 'Z': {
      double& coordinate = letter == 'X' ? target_.x : letter == 'Y' ? target_.y : target_.z;
      // In G91, the value is added to the target left by earlier blocks. Under modal 93 the value
      // is always absolute.
      coordinate = absolute_ || modal_ == 93 ? value : coordinate + value;
      axes_ |= letter == 'X' ? 1 : letter == 'Y' ? 2 : 4;
      break;
    }
    case 'A': case 'R':
      if (modal_ == 2 || modal_ == 3) {
        r_ = value;
        arc_ = true;
      }
      break;
    case 'I': i_ = value; arc_ = true; break;
    case 'J': j_ = value; arc_ = true; break;
    case 'G': {
      // G4 is reported at once with no progress step. G90 and G91 leave the motion mode alone. Any
      // other number becomes the modal code, though BlockEnd reports only 0, 1, 2, 3 and 93.
      const std::int32_t n = Truncated(value);
      if (n == 2 || n == 3) {
        modal_ = n;
        arc_ = true;
      } else if (n == 4) {
        Report('G', 4);
        reportProgress = false;
      } else if (n == 90) {
        absolute_ = true;
      } else if (n == 91) {
        absolute_ = false;
      } else {
        modal_ = n;
      }
      break;
    }
    case 'D': case 'F': case 'M': case 'S': Report(letter, Truncated(value)); break;
    case 'C':
      // The item's code and points stay as the last report left them.
      item_.cValue = value;
      item_.letter = 'C';
      quellon::Report(context_, item_);
      break;
    default: break;
  }
}

// Only the minor arc through the two points is found.
Vec3 GcodeParser::CentreFromRadius(int direction) const {
  const ArcPoint s{current_.x, current_.y}, e{target_.x, target_.y};
  const double chord = PointDistance(s, e);
  // The angle at the centre facing the chord. Each base angle is then (π − t)/2, turned from the
  // chord's direction. Example: a chord from (0,0) to (2,0) with r = √2 gives t = π/2, so G3 gives
  // angle π/4 and a centre of (1, 1), while G2 gives (1, −1).
  const double t = TriangleAngle(r_, r_, chord);
  const double angle = DirectionAngle(s, e) + direction * (kPi - t) / 2;
  return {current_.x + r_ * std::cos(angle), current_.y + r_ * std::sin(angle), current_.z};
}

void GcodeParser::BlockEnd() {
  item_.axes = axes_;
  if (modal_ == 0) {
    if (axes_) {
      item_.first = Motion(target_);
      Report('G', 0);
    }
  } else if (modal_ == 1) {
    if (axes_) {
      item_.first = Motion(current_);
      item_.second = Motion(target_);
      Report('G', 1);
    }
  } else if (modal_ == 2 || modal_ == 3) {
    if (arc_) {
      Vec3 centre = current_;
      // An R word takes precedence over I/J; the I/J offsets are kept for a later block.
      if (r_ > kNoRadius) {
        centre = CentreFromRadius(modal_ == 2 ? -1 : 1);
      } else {
        centre.x += i_;  // offsets from the current point in either coordinate mode
        centre.y += j_;
        i_ = j_ = 0;
      }
      item_.first = Motion(current_);
      item_.second = Motion(target_);
      item_.centre = Motion(centre);
      Report('G', modal_);
      arc_ = false;
    }
  } else if (modal_ == 93) {
    // G93 is reported even without axis words. The mode then falls back to the previous block's
    // mode, so it lasts for one block only.
    item_.first = Motion(target_);
    Report('G', 93);
    modal_ = previousBlock_;
  }
  // Without axis words, the next motion starts where the last one with axes ended.
  if (axes_) current_ = target_;
  previousBlock_ = modal_;
  axes_ = 0;
  r_ = kNoRadius;
}

std::int32_t GcodeParser::Run() {
  // The total is the given length, even when a zero byte ends the text sooner.
  context_->total = Clamp32(static_cast<long long>(length_));
  context_->position = 0;
  Progress(context_, kQuellonPhaseStart);
  item_.code = -1;
  SetState(context_, kQuellonRunning);
  bool ended = false;
  while (!ended && At() != '\0') {
    const std::int32_t state = State(context_);
    // Stopping still sends the end item and end phase below.
    if (state == kQuellonStopped) break;
    if (state == kQuellonPause) {
      PauseBriefly();
      continue;
    }
    if (state == kQuellonResume) SetState(context_, kQuellonRunning);
    if (At() == ';' || At() == '/') {
      Comment(ended);
      continue;
    }
    const char letter = At();
    ++cursor_;
    bool reportProgress = true;
    double value = 0;
    // Blanks are passed over, and a '\n' needs no number.
    if (letter != ' ' && (letter == '\n' || ReadNumber(value))) Word(letter, value, reportProgress);
    if (reportProgress) {
      context_->position = Clamp32(static_cast<long long>(cursor_));
      Progress(context_, kQuellonPhaseStep);
    }
  }
  // The item with letter 0 and code -1 tells the callback the run is over.
  Report(0, -1);
  Progress(context_, kQuellonPhaseEnd);
  return State(context_);
}

}  // namespace
}  // namespace quellon

extern "C" {

std::int32_t RV_ASSAY_CNC_BUFFER(const char* text, std::int32_t length, ConversionContext* context) {
  // Nothing is reported for rejected arguments.
  if (!text || length < 1 || !context) return 0;
  return quellon::GcodeParser(text, static_cast<std::size_t>(length), context).Run();
}

std::int32_t RV_ASSAY_CNC_FILE(const char* path, ConversionContext* context) {
  using namespace quellon;
  if (!context) return 0;
  std::FILE* file = OpenInput(path, "r", context);
  if (!file) return 0;
  std::vector<char> text;
  const bool read = ReadToEnd(file, static_cast<std::size_t>(context->total), text);
  std::fclose(file);
  if (!read) return 0;
  // The trailing zero byte that ReadToEnd appends is not counted in the length.
  return RV_ASSAY_CNC_BUFFER(text.data(), Clamp32(static_cast<long long>(text.size() - 1)), context);
}

}  // extern "C"
