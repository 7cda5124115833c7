// Hatch lines: the box of a PolylineArray, the range of parallel lines that covers a box,
// the crossings of one line with the outlines (sorted along the line, doubled points
// removed), and the fill of outlines with such lines as two-point curves of an object.
// Lines are y = tan(angle) x + k, or x = k for an angle of exactly 90 degrees.
#pragma once

#include <cstdint>
#include <vector>

#include "textgeom/polyline_array.h"

class CObjectData;

// Leaves the outputs untouched when the array holds no point; false then.
bool PolylineBounds(const PolylineArray& outlines, double& minX, double& minY, double& maxX,
                    double& maxY);
void HatchInterceptRange(double angle, double minX, double minY, double maxX, double maxY,
                         double& kMin, double& kMax);
// The crossings as (x, y) pairs; every pair of them, first and second, third and fourth,
// is a piece of the line inside the outlines (even-odd rule).
void HatchLineIntersections(const PolylineArray& outlines, double angle, double k,
                            std::vector<double>& points);

// One fill: lines spacing micrometres apart at angle degrees, each piece inside the
// outlines added to object as a two-point META_POLYLINE. divideByCosine false means the
// step between intercepts is the spacing itself (a 90-degree fill). Alternates the
// direction of every second line when FillTypeFlag is 1. Nothing for empty outlines, and
// nothing for a fill whose lines (counted before any is made) would take the object's
// curves past kMaxFillLines, or whose spacing is finer than kMinFillSpacing.
void AddHatchFill(CObjectData& object, const PolylineArray& outlines, double angle,
                  double spacing, bool divideByCosine);

// One symbol's or one object's fill lines: 2 million, some 300 MB and half an hour of marking.
inline constexpr std::int64_t kMaxFillLines = 2000000;
// The finest fill, in micrometres: no spot is smaller, and a drawing file asking for less
// (a few nanometres) made each of its texts take seconds to open. A finer fill adds none.
inline constexpr double kMinFillSpacing = 1.0;
// False for more lines than that, and for a count that is not a number.
inline bool WithinFillBound(double lines) { return lines <= static_cast<double>(kMaxFillLines); }
