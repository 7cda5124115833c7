// HPGL to G-code: PU and PD become rapid and feed moves, PA and PR move in the pen mode in
// force (after PR, until PA, coordinates are offsets from the pen), SP becomes a tool word. Coordinates are scaled by the context's X and Y scale. Every other
// command is passed over; the text of a label is skipped whole so its letters never act.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "plotimport/quellon/quellon_internal.h"

namespace quellon {
namespace {

// How a number or a run of coordinate pairs ended.
enum Ended { kEndOfText = 1, kSemicolon = 2, kNextCommand = 3 };
// Inside a number a comma also ends it; the pairs go on.
constexpr int kComma = 4;

constexpr char kDefaultLabelEnd = '\x03';

class PltConverter {
 public:
  PltConverter(const std::vector<char>& text, const char* outputPath, ConversionContext* context)
      : text_(text.data()), size_(text.size() - 1), out_(outputPath), context_(context) {}

  // False when the text holds a coordinate that is no finite number.
  bool Run();

 private:
  char At() const { return text_[cursor_]; }  // the buffer ends with a zero byte
  void Advance() {
    if (text_[cursor_] != '\0') ++cursor_;
  }
  // Reads a number; digits says whether it held one. value is unchanged at the end of the
  // text (a number the text ends in is not stored) and wherever no digit came.
  int Number(double& value, bool& digits);
  int Pairs(bool penDown);
  void PenDown();
  void StepOverOne() {
    Advance();
    context_->position = Clamp32(static_cast<long long>(cursor_));
    Progress(context_, kQuellonPhaseStep);
  }
  void SkipLabel();
  void LabelTerminator();

  // A feed written with a point: its word waits for the first pen-down pair, so that a pen
  // lifted before any (PD;PU..;) leaves no G01 for the next rapid move to land in.
  void Feed() {
    if (feedPending_) out_.Text("G01 ");
    feedPending_ = false;
  }
  // Scaled coordinates that are not numbers (a run of 309 digits) end the conversion.
  bool Usable(double x, double y) {
    if (std::isfinite(x) && std::isfinite(y)) return true;
    refused_ = true;
    return false;
  }

  const char* text_;
  std::size_t size_;
  std::size_t cursor_ = 0;
  GcodeWriter out_;
  ConversionContext* context_;
  MotionItem item_{};
  double x_ = 0, y_ = 0;  // the current point, unscaled
  bool penDown_ = false;
  bool relative_ = false;  // PR until PA
  char labelEnd_ = kDefaultLabelEnd;
  bool feedPending_ = false;
  bool refused_ = false;
};

int PltConverter::Number(double& value, bool& digits) {
  double sign = 1, number = 0, divisor = 0;
  digits = false;
  // A letter, a line end or a blank where a number is due is no number: it stores nothing,
  // so the pen keeps its place rather than go to 0.
  const auto end = [&](int ended) {
    if (digits) value = sign * number;
    return ended;
  };
  for (;; ++cursor_) {
    const char c = At();
    if (c >= '0' && c <= '9') {
      digits = true;
      if (divisor == 0) {
        number = number * 10 + (c - '0');
      } else {
        number += (c - '0') / divisor;
        divisor *= 10;
      }
    } else if (c == '-') {
      sign = -1;
    } else if (c == '.') {
      divisor = 10;
    } else if (c == '\0') {
      return kEndOfText;
    } else if (c == '\t' || c == '\n' || (c >= 'A' && c <= 'Z')) {
      return end(kNextCommand);
    } else if (c == ' ' || c == ';') {
      return end(kSemicolon);
    } else if (c == ',') {
      return end(kComma);
    }
  }
}

// A point is drawn only from a pair whose x and y both held a number.
int PltConverter::Pairs(bool penDown) {
  bool readingX = true;
  bool haveX = false;
  double dx = 0;  // a relative pair moves the pen only once its y is read
  for (;; Advance()) {
    if (At() == '\0') return kEndOfText;
    if (At() == ';') return kSemicolon;
    if (At() == ',' || At() == ' ') Advance();
    bool digits = false;
    if (readingX) {
      const int ended = Number(relative_ ? dx : x_, digits);
      haveX = digits && At() != '\0';
      if (ended == kNextCommand) return kNextCommand;
      if (ended == kSemicolon && At() == ';') return kSemicolon;  // an x without its y
    } else {
      double y = 0;
      const int ended = Number(y, digits);
      if (digits && At() != '\0' && (!relative_ || haveX)) y_ = relative_ ? y_ + y : y;
      if (relative_ && haveX && digits) x_ += dx;
      if (penDown && haveX && digits) {
        item_.first = item_.second;
        const double sx = x_ * context_->xScale, sy = y_ * context_->yScale;
        if (!Usable(sx, sy)) return kEndOfText;
        Feed();
        out_.Number("X", sx);
        out_.Number(" Y", sy);
        out_.Text("\n");
        item_.second.x = sx;
        item_.second.y = sy;
        Report(context_, item_);
      }
      if (ended == kSemicolon || ended == kNextCommand) return ended;
    }
    readingX = !readingX;
  }
}

void PltConverter::PenDown() {
  if (!penDown_) {
    const double x = x_ * context_->xScale, y = y_ * context_->yScale;
    if (!Usable(x, y)) return;
    out_.Number("G00 X", x);
    out_.Number(" Y", y);
    out_.Text("\n");
    feedPending_ = true;
    item_.code = 0;
    item_.second.x = x;
    item_.second.y = y;
    Report(context_, item_);
    item_.code = 1;
  }
  penDown_ = true;
}

// DT names the character that ends a label; DT; brings back ETX.
void PltConverter::LabelTerminator() {
  const char c = At();
  labelEnd_ = (c == '\0' || c == ';' || c == '\n' || c == '\x1b') ? kDefaultLabelEnd : c;
}

void PltConverter::SkipLabel() {
  while (At() != '\0' && At() != labelEnd_) ++cursor_;
}

bool PltConverter::Run() {
  SetState(context_, kQuellonRunning);
  item_.letter = 'G';
  item_.axes = 3;
  item_.first.z = 0;
  while (At() != '\0' && State(context_) != kQuellonStopped && !refused_) {
    while (At() != '\0' && !(At() >= 'A' && At() <= 'Z')) ++cursor_;
    if (At() == '\0') break;
    const char a = At(), b = text_[cursor_ + 1];
    int ended = 0;
    if (a == 'P' && (b == 'U' || b == 'D' || b == 'A' || b == 'R')) {
      if (b == 'A' || b == 'R') relative_ = b == 'R';
      if (b == 'U') penDown_ = false;
      if (b == 'D') PenDown();
      if (refused_) break;
      cursor_ += 2;
      ended = Pairs(penDown_);
      if (ended == kSemicolon) Advance();
      if (ended != kEndOfText) continue;
    } else if (a == 'S' && b == 'P') {
      cursor_ += 2;
      const std::int32_t pen = LeadingInt(std::string_view(text_ + cursor_, size_ - cursor_));
      char digits[16];
      const auto end = std::to_chars(digits, digits + sizeof digits, pen).ptr;
      out_.Text("T");
      out_.Text(std::string_view(digits, static_cast<std::size_t>(end - digits)));
      out_.Text("\n");
    } else if (a == 'L' && b == 'B') {
      cursor_ += 2;
      SkipLabel();
    } else if (a == 'D' && b == 'T') {
      cursor_ += 2;
      LabelTerminator();
    }
    StepOverOne();
  }
  Progress(context_, kQuellonPhaseEnd);
  if (refused_) {
    out_.Discard();
    return false;
  }
  out_.Text("G00");
  item_.code = 0;
  Report(context_, item_);
  return true;
}

}  // namespace
}  // namespace quellon

extern "C" std::int32_t RV_PLT2CNC_FILE(const char* pltPath, const char* outputPath,
                                         ConversionContext* context) {
  using namespace quellon;
  if (!context) return 0;
  std::FILE* input = OpenInput(pltPath, "rb", context);
  if (!input) return 0;
  std::vector<char> text;
  const bool read = ReadToEnd(input, static_cast<std::size_t>(context->total), text);
  std::fclose(input);
  if (!read) return 0;
  return PltConverter(text, outputPath, context).Run() ? 1 : 0;
}
