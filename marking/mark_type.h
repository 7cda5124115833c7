// The mark type (System.Ini "MarkType", the index of the settings dialog's list) and what
// each type means to the runs and the windows. Every question about a type is answered here:
// curved or flat, which road the mark command takes, which engine run, which motion.
#pragma once

#include <cmath>
#include <cstddef>
#include <iterator>

#include "marking/hardware_state.h"
#include "platform/win/wintypes.h"

// The types as stored. A number the list does not hold marks as flat work.
enum MarkTypeNumber : BYTE {
  kMarkTypeNone = 0,  // no type chosen yet: marks as flat work
  kMarkFlat = 1,
  kMarkIndexed = 2,     // curved surface: the axis turns each object under the lens
  kMarkContinuous = 3,  // curved surface: the axis turns while the strokes run
  kMarkSmart = 4,       // curved surface: each object by its own axis mode
  kMarkTypeEnd
};

// Where the mark command marks: from step lists in the marking-run dialog, or at once from
// the main window.
enum class MarkRoad { RunDialog, Direct };
// The engine operation of a pass: the whole document (from its curves or its step lists),
// or the indexed or smart curved-surface run.
enum class EngineRun { Document, Indexed, Smart };

struct MarkTypeRow {
  MarkTypeNumber type;
  // On the rotary axis: the curved-surface settings, ratios and axis modes apply, and the field
  // is the scan head's across the drum and the settings' work size along it. Flat work marks
  // the scan head's calibrated field.
  bool curved;
  // Every stroke goes through the continuous motion, one drawing axis on the stepper.
  bool continuous;
  MarkRoad road;
  EngineRun run;
};

inline constexpr MarkTypeRow kMarkTypeRows[] = {
    {kMarkTypeNone, false, false, MarkRoad::RunDialog, EngineRun::Document},
    {kMarkFlat, false, false, MarkRoad::RunDialog, EngineRun::Document},
    {kMarkIndexed, true, false, MarkRoad::Direct, EngineRun::Indexed},
    {kMarkContinuous, true, true, MarkRoad::Direct, EngineRun::Document},
    {kMarkSmart, true, false, MarkRoad::Direct, EngineRun::Smart},
};
static_assert(std::size(kMarkTypeRows) == kMarkTypeEnd, "a mark type without its row");
static_assert(
    [] {
      for (std::size_t i = 0; i < std::size(kMarkTypeRows); ++i)
        if (kMarkTypeRows[i].type != i) return false;
      return true;
    }(),
    "the rows go in the order of the types");

// True for a whole number the list holds.
inline bool IsKnownMarkType(double number) {
  return number >= int{kMarkTypeNone} && number < int{kMarkTypeEnd} && number == std::trunc(number);
}

// The type's row; any other number has the flat row.
inline const MarkTypeRow& MarkTypeRowOf(int number) {
  return kMarkTypeRows[number >= kMarkTypeNone && number < kMarkTypeEnd ? number : kMarkFlat];
}

// The row of the type in use (MarkType).
inline const MarkTypeRow& MarkTypeInUse() { return MarkTypeRowOf(MarkType); }
