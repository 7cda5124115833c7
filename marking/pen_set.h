// A pen's settings as the engine uses them: the defaults of a new pen set, the one loader
// with its fallback to "Pass0", programming the laser source for a pen, and how each
// marking path reads the pen's steps and waits. The key names and the pen file are named in
// document/pen_keys.h, where the drawing files' pen block can see them.
#pragma once

#include <cmath>
#include <cstdint>

#include "document/pen_keys.h"

class CParameterArray;
struct DBOX;

// The pen keys with their defaults, in the order a new pen set holds them.
struct PenKeyDefault {
  const char* key;
  std::int32_t value;
};
extern const PenKeyDefault kPenDefaults[kPenKeyCount];

// Appends the keys with their defaults (a new engine's set).
void AddPenDefaults(CParameterArray& pens);
// Writes the defaults into the keys the set holds; POnStepLong as the number 5.0.
void PutBackPenDefaults(CParameterArray& pens);

// The bitmap mode's defaults of a new set, set with SetInt: a key the set lacks stays absent.
void PutBackBitmapDefaults(CParameterArray& pens);

// A pen outside 0 to 6 is pen 0.
std::int32_t PenOrFirst(std::int32_t pen);
// The one loader of a pen: section "Pass<pen>" of the pen file and, when the file lacks
// that section, section "Pass0". False when the file lacks both; the set then holds "0" for
// every key. Every call reads the file anew.
bool LoadPen(CParameterArray& pens, std::int32_t pen);
// One section of the pen file as it stands, without the fallback (LoadPenFileSection).
bool LoadPenSection(CParameterArray& pens, const char* section);
// Loads one section of a pen file (bitmap: a set of the bitmap parameter file) and holds it
// to the pen limits of ActiveDeviceType (a bitmap set: its waits, steps and speeds only, its
// laser values are the bitmap mode's own). In a section the file holds, each key it lacks,
// leaves empty or gives a text that is no number takes its own default alone (a bitmap set's
// from the bitmap defaults first), every other key keeps what the file gives, and the load is
// whole. A section the file lacks
// (or one holding none of the set's keys) loads as CParameterArray::LoadFromIni does, not
// whole: the "0" of each key is the loader's, not the file's, and is left alone. One box
// tells which pen, key and value took a default or was held; a value of 0 or at its new-set
// default (a percent power on a YAG source) is held without a word, as programming the source
// always did, and each line is told once, not at every load of a run.
bool LoadPenFileSection(CParameterArray& pens, const char* file, const char* section, bool bitmap);
// Forgets which replaced values were told (a new program folder in the tests).
void ForgetToldPenValues();

// Programs the laser source of ActiveDeviceType for the pen. Out-of-range values are
// replaced; for YAG and fibre the replacement is stored back into the set.
void ProgramSourceForPen(CParameterArray& pens);

// The angle between interpolated points of an ellipse or arc with this box.
double PenArcStepAngle(const CParameterArray& pens, const DBOX& box);

namespace engine {

// ---- How each path reads the pen ----------------------------------------------------------
// The arc angle above takes POnStepLong with its fraction; the walks truncate it; the red
// light rounds its jump step. Each path reads the pen as its marks were made.

// A step key read as a number, truncated, at least 1 (and at most 65535).
std::int32_t StepOf(const CParameterArray& pens, const char* key);

// Steps in galvo codes and waits in counter ticks (each at least 1): the direct walks and
// the step lists, built and marked.
struct PenTiming {
  std::int32_t markStep = 1;
  std::int32_t jumpStep = 1;
  std::int64_t markWait = 1;      // POnDelayMid
  std::int64_t jumpWait = 1;      // POffDelayMid
  std::int64_t endWait = 1;       // POnDelayEnd
  std::int64_t onWait = 1;        // POnDelayBef
  std::int64_t longJumpWait = 1;  // PLongJumpDelay
  std::int64_t bigAngleWait = 1;  // BigAngleDelay
};
PenTiming ReadPenTiming(const CParameterArray& pens);

// The step lists build each object with the steps of the pen it will be marked with: that
// pen loaded by LoadPen into a copy of the current set, the source left as it is.
struct PenSteps {
  std::int32_t mark = 1;
  std::int32_t jump = 1;
};
PenSteps LoadPenSteps(const CParameterArray& current, std::int32_t pen);

// Step-list marking waits this long after the laser comes on, for the first pulse at a low
// QFrequency (below 1 counts as 200): (1000000 / f - 200) µs in ticks below 5000 Hz, else 0.
std::int64_t FirstPulseWait(const CParameterArray& pens);

// The red light's jumps: POffStepLong rounded (below 1 counts as 1) and POffDelayMid in µs
// (negative counts as 0), for JumpStepped.
struct RedLightJump {
  std::int32_t step = 1;
  std::int32_t waitUs = 0;
};
RedLightJump ReadRedLightJump(const CParameterArray& pens);

// ---- The three stepped walks --------------------------------------------------------------
// Each walk spaces the points of a segment and breaks Bresenham's ties its own way. They
// differ on purpose and stay apart: a rule changed to match another path's moves points of
// every job marked on this one.

// Direct walk (StepSegment): the move before it wrote the start, so its first point lies a
// spacing past it; the spacing is trunc(step × major / length), at least 1.
inline std::int64_t DirectWalkSpacing(std::int64_t step, std::int64_t major, double length) {
  const auto s = static_cast<std::int64_t>(step * major / length);
  return s < 1 ? 1 : s;
}
// Direct walk: the minor axis moves past a tie only (e > 0), where direct jobs have it.
inline bool DirectWalkMinorMoves(std::int64_t e) { return e > 0; }
// One code of the direct walk along the major axis (the error starts at 2 × minor − major);
// the check of a job's points before a run steps the same way.
inline void DirectWalkStep(bool xDominant, std::int64_t major, std::int64_t minor, int sx,
                           int sy, std::int64_t& e, std::int64_t& x, std::int64_t& y) {
  const bool minorStep = DirectWalkMinorMoves(e);
  e += minorStep ? 2 * (minor - major) : 2 * minor;
  if (xDominant) {
    x += sx;
    if (minorStep) y += sy;
  } else {
    y += sy;
    if (minorStep) x += sx;
  }
}

// The codes a direct stroke from (x1, y1) to (x2, y2) writes after its start: a stroke shorter
// than one mark step its end alone, a longer one a code of its walk and then each spacing-th
// further, and its end. StepSegment writes them and the check before a run tests them.
class DirectStroke {
 public:
  DirectStroke(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
               std::int32_t step)
      : DirectStroke(x1, y1, x2, y2) {
    const std::int64_t s = step < 1 ? 1 : step;
    short_ = s > major_ && major_ > 0;
    if (major_ > 0) spacing_ = DirectWalkSpacing(s, major_, length_);
  }
  // Every code of the walk, for a check that has no pen to step by.
  static DirectStroke EveryCode(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                std::int32_t y2) {
    return DirectStroke(x1, y1, x2, y2);
  }
  // Equal ends: nothing is written.
  bool Empty() const { return major_ == 0; }
  // Shorter than one step: the end alone.
  bool Short() const { return short_; }
  // The next code the walk writes before the end; false once only the end is left.
  bool Next(std::int64_t& x, std::int64_t& y) {
    if (short_) return false;
    while (i_ < major_) {
      ++i_;
      DirectWalkStep(xDominant_, major_, minor_, sx_, sy_, e_, x_, y_);
      if (countdown_ != 0) {
        --countdown_;
        continue;
      }
      countdown_ = spacing_;
      x = x_, y = y_;
      return true;
    }
    return false;
  }

 private:
  DirectStroke(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
      : x_(x1), y_(y1) {
    const std::int64_t dx = std::int64_t{x2} - x1, dy = std::int64_t{y2} - y1;
    const std::int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    xDominant_ = ay < ax;
    major_ = xDominant_ ? ax : ay;
    minor_ = xDominant_ ? ay : ax;
    sx_ = dx >= 0 ? 1 : -1;
    sy_ = dy >= 0 ? 1 : -1;
    e_ = 2 * minor_ - major_;
    length_ = std::sqrt(double(dx * dx + dy * dy));
  }

  std::int64_t x_, y_, major_ = 0, minor_ = 0, e_ = 0, i_ = 0, spacing_ = 0, countdown_ = 0;
  double length_ = 0;
  int sx_ = 1, sy_ = 1;
  bool xDominant_ = false, short_ = false;
};

// Step lists (SegmentStepPoints, LineStepPoints): a stored run holds its own start first
// (marking spends a jump run's first point on the laser switch), so the countdown counts
// one code more: trunc(major × step / length) + 1, a point taken before its code's move.
inline std::int64_t StepListSpacing(std::int64_t step, std::int64_t major, double length) {
  return static_cast<std::int64_t>(major * double(step) / length) + 1;
}
// Step lists: the minor axis moves on a tie too (e >= 0), where stored runs have it.
inline bool StepListMinorMoves(std::int64_t e) { return e >= 0; }

// Red light and parking (JumpStepped): whole steps on a lattice with the error counted in
// steps, so every round of the red light lands on the same points; past a tie only (e > 0).
inline bool LatticeMinorMoves(std::int64_t e) { return e > 0; }

}  // namespace engine
