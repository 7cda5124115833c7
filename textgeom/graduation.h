// Graduation scales: a row of long, middle and short ticks a fixed angle apart on a
// cylindrical workpiece, laid out flat along x, with numbered labels, an optional copy of
// the ticks and a second label row. GraduationBuilder builds one tick at a time, so the
// flat generator and the tick-by-tick rotary marking share every rule.
#pragma once

#include <cstdint>
#include <vector>

#include "document/tick_labels.h"
#include "platform/win/wintypes.h"

class CObjectData;

// Larger counts are taken as these, so a broken setting cannot exhaust memory or hang.
inline constexpr std::int32_t kMaxGraduationTicks = 100000;
inline constexpr std::int32_t kMaxTickStrokes = 1000;

// The label text of a value by GradValueFormat (0-4; other codes as 0) and GradAbsValues.
AnsiString FormatGraduationNumber(const CObjectData* object, double value);

// The extension row's texts: one entry per long tick whose value is still below the
// maximum, first the long-tick text, second the text shown in the extension row.
std::vector<D2POINT> BuildExtraLabelList(const CObjectData& object);

// Builds the object's curves from its settings; returns 1.
int MakeGraduation(CObjectData* object);

// The state of one pass over the ticks. Construction takes the label scale (which clears
// the object's curves) and builds the extension label list; AddTick must then be called
// for the ticks 0, 1, 2 ... in order, each placed at x micrometres.
class GraduationBuilder {
 public:
  explicit GraduationBuilder(CObjectData& object);
  void AddTick(std::int32_t i, double x);
  // The distance of neighbouring ticks in whole micrometres.
  static std::int32_t Pitch(const CObjectData& object);
  // The number of ticks a pass builds (GradTickCount, 0 when negative, capped).
  static std::int32_t TickCount(const CObjectData& object);

 private:
  enum class TickKind { Long, Middle, Short };
  struct Strokes {
    std::int32_t count;
    std::int32_t gap;
  };
  TickKind KindOf(std::int32_t i) const;
  void AddExtensionLines(double x, double end, Strokes strokes);
  std::int32_t MiddleLength();
  void AddLines(double x, double y0, double y1, Strokes strokes);
  void AddTickLines(TickKind kind, double x);
  void AddLabels(TickKind kind, double x);
  bool NextPlainValue(double& value);
  double NextModulusValue();
  void PlaceRowLabel(const AnsiString& text, double x, double gap, double size, double pitch,
                     double angle, double shift, bool ownRow);

  CObjectData& object_;
  double sign_ = 1;
  double scale_ = 1;
  std::vector<D2POINT> extraLabels_;
  std::size_t nextExtra_ = 0;
  double value_ = 0;
  std::int64_t counter_ = 0;
  enum class Phase { First, CycleStart, Normal } phase_ = Phase::First;
  int middlePhase_ = 0;
  std::int32_t staircase_ = 0;
};

