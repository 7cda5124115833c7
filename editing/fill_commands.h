// Hatch fill, clear fill and approximate copy on the document alone (see
// selection_commands.h for how the editing commands are split). A vector object keeps its
// fill spacings in micrometres and its angles in degrees; hatch lines are its two-point
// curves.
#pragma once

#include <cstdint>

class CLayData;
class CObjectData;

struct HatchSettings {
  double spacing1 = 0, angle1 = 0;  // micrometres, degrees; a spacing of 0: no such fill
  double spacing2 = 0, angle2 = 0;
};

// Whether every fill of the settings stays within the hatch lines' cap on the outlines of
// the object.
bool HatchWithinBound(const CObjectData& object, const HatchSettings& settings);

// The hatch lines of both fills of outlines' curves added to lines (the first fill's angle
// as given).
void AddHatchLines(CObjectData& lines, const CObjectData& outlines, const HatchSettings& s);

enum class HatchOutcome {
  Cleared,  // both spacings 0: the old lines removed, no new ones
  NoLines,  // the lines missed the outlines; the object keeps its new settings
  Filled,   // the lines and the outlines combined into a new, selected, last object
};

// Takes an undo snapshot, removes the hatch lines of every selected object and fills the
// last selected one (an existing vector object) with the settings: the lines of the first
// fill and then of the second, every second line reversed when FillTypeFlag is 1, joined
// before the outlines into one new object with the object's pen and fill mode. An angle of
// the first fill that is not above 0 and below 180 becomes 0.
HatchOutcome HatchFill(CLayData& doc, HatchSettings settings);

// Takes an undo snapshot and removes the two-point curves of the selected objects in
// selection order, setting both spacings to 0; stops at an entry that names no object.
// False, with no snapshot, when nothing is selected.
bool ClearFill(CLayData& doc);

// Takes an undo snapshot and appends an object of the parallels of source's curves at
// distanceMm (toward the left of each edge as the canvas shows it when positive). The new
// object's index; -1 when there was nothing to copy (no curves: no snapshot; distance 0 or
// no parallel: the snapshot only) or the list is full (the limit's box, no snapshot).
std::int32_t ApproximateCopy(CLayData& doc, const CObjectData& source, double distanceMm);
