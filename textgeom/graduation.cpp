/*
 * Turns a graduation object's settings into tick lines and number labels laid flat along x, one
 * tick per pitch of arc on the cylinder. MakeGraduation creates one GraduationBuilder and calls
 * AddTick for ticks 0 up to TickCount - 1 in order. Each tick adds its lines first and then its
 * labels, because the builder carries state from tick to tick: the middle-length cycle and the
 * short-tick staircase, which longer ticks reset, and the running label value or modulus counter.
 * Labels are formatted by FormatGraduationNumber and drawn through AddLabelText, with a row's own
 * settings swapped into the object by LabelRowScope.
 */
#include "textgeom/graduation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "document/generators.h"
#include "document/geometry.h"
#include "document/object_data.h"
#include "textgeom/arc_text.h"
#include "textgeom/font_files.h"
#include "textgeom/graduation_label.h"

namespace {

// Millimetres to whole micrometres, as every tick length and gap is taken.
std::int32_t Um(double mm) { return TruncToInt(mm / 0.001); }

// An interval of 0 or less marks no tick: it cannot divide.
bool EveryNth(std::int32_t i, std::int32_t every) { return every > 0 && i % every == 0; }

// Tick 0 is long whatever GradLongEvery says, so every scale opens with a long tick.
bool IsLongTick(const CObjectData& object, std::int32_t i) {
  return i == 0 || EveryNth(i, object.GradLongEvery);
}

// value × scale rounded, the first dropped decimal deciding; 0 for what is no number.
std::int64_t RoundScaled(double x) {
  // Inside the 32-bit range RoundHalfUp does the rounding; beyond it the value is clamped to
  // ±9e18, which fits an int64, before floor(x + 0.5), so the conversion stays in range.
  if (!std::isfinite(x)) return 0;
  if (std::fabs(x) < 2147483648.0) return RoundHalfUp(x);
  const double limit = 9e18;
  return static_cast<std::int64_t>(std::floor(std::clamp(x, -limit, limit) + 0.5));
}

// The decimals of a label: frac in hundredths or tenths as the format asks.
std::string Decimals(int format, std::int64_t frac) {
  const auto digit = [](std::int64_t d) { return static_cast<char>('0' + d); };
  std::string two{digit(frac / 10), digit(frac % 10)};
  // frac is in tenths for formats 0 and 1 and in hundredths for 2 to 4. With frac 50, format 2
  // strips it to ".5" and format 4 keeps ".50". With frac 0, format 3 gives ".0" and format 2
  // gives nothing. With format 0, frac 5 gives ".5" and frac 0 gives nothing.
  switch (format) {
    case 1:
      return std::string(".") + digit(frac);
    case 2:
    case 3:
      while (!two.empty() && two.back() == '0') two.pop_back();
      if (two.empty()) return format == 3 ? ".0" : "";
      return "." + two;
    case 4:
      return "." + two;
    default:
      return frac ? std::string(".") + digit(frac) : "";
  }
}

// Puts a label row's size, pitch, angle and shift into the fields the label operations
// read, and gives the object its own values back afterwards.
class LabelRowScope {
 public:
  // The constructor saves the four fields before overwriting them, and the destructor writes them
  // back at scope exit, also during unwinding. Copying is deleted so that the restore happens
  // once.
  LabelRowScope(CObjectData& object, double size, double pitch, double angle, double shift)
      : object_(object),
        size_(object.TextHeight),
        pitch_(object.CharSpacing),
        angle_(object.GradLongLabelAngle),
        shift_(object.GradLongLabelShift) {
    object.TextHeight = size;
    object.CharSpacing = pitch;
    object.GradLongLabelAngle = angle;
    object.GradLongLabelShift = shift;
  }
  ~LabelRowScope() {
    object_.TextHeight = size_;
    object_.CharSpacing = pitch_;
    object_.GradLongLabelAngle = angle_;
    object_.GradLongLabelShift = shift_;
  }
  LabelRowScope(const LabelRowScope&) = delete;
  LabelRowScope& operator=(const LabelRowScope&) = delete;

 private:
  CObjectData& object_;
  double size_, pitch_, angle_, shift_;
};

}  // namespace

AnsiString FormatGraduationNumber(const CObjectData* object, double value) {
  const int format = object ? object->GradValueFormat : 0;
  if (object && object->GradAbsValues) value = std::fabs(value);
  // Formats 2 to 4 keep hundredths and the others keep tenths: 2.5 at format 4 gives r = 250, so
  // "2" then ".50"; at format 0 it gives r = 25, so "2" then ".5".
  const std::int64_t scale = format >= 2 && format <= 4 ? 100 : 10;
  const std::int64_t r = RoundScaled(value * scale);
  // A value that rounds to nothing is written as 0 is.
  if (value == 0 || r == 0) return format == 3 ? "0.0" : "0";
  // The magnitude is taken unsigned so that the quotient and the remainder are both non-negative:
  // -2.5 at format 0 gives r = -25, a = 25, and the text "-2" followed by ".5". A value such as
  // -0.004 at format 2 rounds to r = 0 and prints "0", not "-0".
  const std::uint64_t a = r < 0 ? 0 - static_cast<std::uint64_t>(r) : r;
  std::string text = r < 0 ? "-" : "";
  text += std::to_string(a / scale);
  return text + Decimals(format, static_cast<std::int64_t>(a % scale));
}

// Runs the value sequence the way a plain pass does: GradValueStart, stepping by GradValueStep,
// with a value taken only at long ticks and only while it is still below GradValueMax.
std::vector<D2POINT> BuildExtraLabelList(const CObjectData& object) {
  std::vector<D2POINT> list;
  double w = object.GradValueStart;
  const std::int32_t ticks = GraduationBuilder::TickCount(object);
  for (std::int32_t i = 0; i < ticks; ++i) {
    if (!IsLongTick(object, i) || !(w < object.GradValueMax)) continue;
    const AnsiString text = FormatGraduationNumber(&object, w);
    list.emplace_back(text, text);
    w += object.GradValueStep;
  }
  // Pairs each entry with the text mirrored from the end: texts 0, 10, 20 get second texts 20, 10,
  // 0, while first stays in tick order.
  if (object.GradExtraDescending) {
    for (std::size_t k = 0; k < list.size(); ++k) list[k].second = list[list.size() - 1 - k].first;
  }
  return list;
}

std::int32_t GraduationBuilder::Pitch(const CObjectData& object) {
  // The arc length of GradTickAngle degrees at GradRadius millimetres: 1° at 50 mm gives 2π·50/360
  // = 0.8727 mm, truncated to 872 µm.
  return Um(object.GradTickAngle * 2 * std::numbers::pi * object.GradRadius / 360);
}

std::int32_t GraduationBuilder::TickCount(const CObjectData& object) {
  return std::clamp(object.GradTickCount, 0, kMaxGraduationTicks);
}

GraduationBuilder::GraduationBuilder(CObjectData& object)
    : object_(object),
      sign_(object.GradReversed ? -1 : 1),
      scale_(MeasureLabelScale(&object)),
      value_(object.GradValueStart),
      counter_(object.GradModulusStart) {
  if (object.GradExtraLabelsOn) extraLabels_ = BuildExtraLabelList(object);
}

GraduationBuilder::TickKind GraduationBuilder::KindOf(std::int32_t i) const {
  if (IsLongTick(object_, i)) return TickKind::Long;
  // A tick that is both a long and a middle multiple counts as long, and middle ticks need
  // GradMiddleOn.
  if (object_.GradMiddleOn && EveryNth(i, object_.GradMiddleEvery)) return TickKind::Middle;
  return TickKind::Short;
}

std::int32_t GraduationBuilder::MiddleLength() {
  const double m = object_.GradMiddleLength, s = object_.GradMiddleStep;
  const std::int32_t rule = object_.GradMiddleRule;
  // Rules 0 and 1 give a constant m. Rule 2 alternates m and m + s. Rule 3 and above cycle through
  // m+s, m+2s, m+s, m+4s, so m = 2 mm and s = 0.5 mm give 2500, 3000, 2500, 4000 µm. Each long
  // tick restarts the cycle.
  if (rule < 2) return Um(m);
  if (rule == 2) {
    const double length = middlePhase_ == 0 ? m : m + s;
    middlePhase_ = 1 - middlePhase_;
    return Um(length);
  }
  static constexpr double kSteps[4] = {1, 2, 1, 4};
  const double length = m + kSteps[middlePhase_] * s;
  middlePhase_ = (middlePhase_ + 1) % 4;
  return Um(length);
}

void GraduationBuilder::AddLines(double x, double y0, double y1, Strokes strokes) {
  // The strokes are spread gap apart starting at index -w: 3 strokes with gap g sit at x-g, x and
  // x+g, while 4 sit from x-g to x+2g. A count of 0 or less adds nothing.
  const std::int32_t n = std::min(strokes.count, kMaxTickStrokes);
  const std::int32_t w = (n - 1) / 2;
  for (std::int32_t c = 0; c < n; ++c) {
    const double xc = x + static_cast<double>(c - w) * strokes.gap;
    const double line[4] = {xc, y0, xc, y1};
    object_.AddSegment(SEG_LINE, 2, line, 1);
  }
}

void GraduationBuilder::AddExtensionLines(double x, double end, Strokes strokes) {
  if (!object_.GradExtraLinesOn) return;
  // e flips both offsets and the direction. sign_ × end cancels the reversal, so an unstepped 3 mm
  // tick gives a copy from dy to dy + 3000 µm, or from -dy to -dy - 3000 when e is -1, whatever
  // GradReversed is.
  const double e = object_.GradExtraLinesReversed ? -1 : 1;
  const double dx = TruncToInt(e * object_.GradExtraLinesX / 0.001);
  const double dy = TruncToInt(e * object_.GradExtraLinesY / 0.001);
  AddLines(x + dx, dy, dy + e * sign_ * end, strokes);
}

void GraduationBuilder::AddTickLines(TickKind kind, double x) {
  const CObjectData& o = object_;
  double start = 0, length = 0;
  Strokes strokes{};
  if (kind == TickKind::Long) {
    length = Um(o.GradLongLength);
    strokes = {o.GradLongStrokes, Um(o.GradLongStrokeGap)};
    // A long tick restarts both the middle cycle and the staircase, and a middle tick restarts
    // only the staircase.
    middlePhase_ = 0;
    staircase_ = 0;
  } else if (kind == TickKind::Middle) {
    length = MiddleLength();
    strokes = {o.GradMiddleStrokes, Um(o.GradMiddleStrokeGap)};
    staircase_ = 0;
  } else {
    length = Um(o.GradShortLength);
    strokes = {o.GradShortStrokes, Um(o.GradShortStrokeGap)};
    if (o.GradShortStepped) start = staircase_;
  }
  const double end = start + sign_ * length;
  AddLines(x, start, end, strokes);
  AddExtensionLines(x, end, strokes);
  // With a 1 mm short length and a 0.5 mm step, stepped short ticks run 0 to 1000, 1500 to 2500,
  // 3000 to 4000 µm, until a longer tick resets the staircase.
  if (kind == TickKind::Short && o.GradShortStepped) {
    const double step = sign_ * Um(o.GradShortLength + o.GradShortStep);
    staircase_ = TruncToInt(staircase_ + step);
  }
}

void GraduationBuilder::PlaceRowLabel(const AnsiString& text, double x, double gap, double size,
                                      double pitch, double angle, double shift, bool ownRow) {
  // gap is in millimetres, and sign_ keeps the label on the same side as the ticks. A row of its
  // own draws with the object's current fields.
  const double y = sign_ * gap * 1000;
  if (ownRow) {
    AddLabelText(&object_, text, x, y, 0, scale_);
    return;
  }
  LabelRowScope row(object_, size, pitch, angle, shift);
  AddLabelText(&object_, text, x, y, 0, scale_);
}

bool GraduationBuilder::NextPlainValue(double& value) {
  // Written as a negated comparison so that a NaN value or maximum also ends the sequence. Once it
  // fails it keeps failing, so labelling stops while the ticks go on.
  if (!(value_ < object_.GradValueMax)) return false;
  value = value_;
  value_ += object_.GradValueStep;
  return true;
}

double GraduationBuilder::NextModulusValue() {
  // The sequence wraps at the maximum instead of stopping, and the first value of each cycle is
  // the counter. With start 0, step 1, max 3, modulus start 10 and modulus step 10, the labels run
  // 10, 1, 2, 20, 1, 2, 30 …
  if (value_ >= object_.GradValueMax) {
    counter_ += object_.GradModulusStep;
    value_ = static_cast<double>(counter_);
    phase_ = Phase::CycleStart;
  } else if (phase_ == Phase::First) {
    value_ = static_cast<double>(counter_);
  }
  const double value = value_;
  if (phase_ == Phase::Normal) {
    value_ += object_.GradValueStep;
  } else {
    phase_ = Phase::Normal;
    value_ = object_.GradValueStart + object_.GradValueStep;
  }
  return value;
}

void GraduationBuilder::AddLabels(TickKind kind, double x) {
  const CObjectData& o = object_;
  const bool middle = kind == TickKind::Middle;
  // Short ticks never carry labels, and middle ticks carry them only with GradMiddleLabelsOn.
  if (kind == TickKind::Short || (middle && !o.GradMiddleLabelsOn)) return;
  double value = 0;
  if (o.GradModulusOn) {
    value = NextModulusValue();
  } else {
    if (!NextPlainValue(value)) return;
    // Extension texts are used one per labelled tick in list order, only on the plain path. Once
    // the list is used up, no more are placed.
    if (o.GradExtraLabelsOn && nextExtra_ < extraLabels_.size()) {
      PlaceRowLabel(extraLabels_[nextExtra_++].second, x, o.GradExtraLabelGap,
                    o.GradExtraLabelSize, o.GradExtraLabelPitch, o.GradExtraLabelAngle,
                    o.GradExtraLabelShift, false);
    }
  }
  const AnsiString text = FormatGraduationNumber(&o, value);
  if (middle) {
    PlaceRowLabel(text, x, o.GradMiddleLabelGap, o.GradMiddleLabelSize, o.GradMiddleLabelPitch,
                  o.GradMiddleLabelAngle, o.GradMiddleLabelShift, false);
  } else {
    // ownRow keeps the object's own long-label settings, so the zeros passed are not read.
    PlaceRowLabel(text, x, o.GradLongLabelGap, 0, 0, 0, 0, true);
  }
}

void GraduationBuilder::AddTick(std::int32_t i, double x) {
  // Lines come before labels because both steps advance builder state that the next tick reads.
  const TickKind kind = KindOf(i);
  AddTickLines(kind, x);
  AddLabels(kind, x);
}

int MakeGraduation(CObjectData* object) {
  // A null object also returns 1. FontFileScope is held for the whole pass.
  if (!object) return 1;
  FontFileScope scope;
  GraduationBuilder builder(*object);
  const std::int32_t ticks = GraduationBuilder::TickCount(*object);
  const double pitch = GraduationBuilder::Pitch(*object);
  // x is i times an integer pitch, so positions do not drift: tick 360 at a pitch of 872 µm sits
  // at 313920 µm.
  for (std::int32_t i = 0; i < ticks; ++i) builder.AddTick(i, i * pitch);
  return 1;
}
