// Fill-line helpers shared by the barcode generators: lines a fixed step apart are counted
// with integers (no drift from repeated addition), and a symbol whose lines would pass the
// fill bound is drawn as outlines instead.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "document/object_data.h"
#include "document/segment.h"
#include "textgeom/hatch_lines.h"

namespace barcodefill {

// First and last module of one dark run (a bar of a row, dark modules of a column).
struct ModuleRun {
  std::int16_t First;
  std::int16_t Last;
};
using ModuleRuns = std::vector<ModuleRun>;

// q rounded up, where a q within rounding of a whole number is that number: 0.7 / 0.1 is 7
// and 0.54 / 0.18 is 3, though the doubles give 6.999... and 3.000...4. Lines counted by it
// from the two edges of a span stop short of an edge on the grid and miss none before it.
inline double WholeOrUp(double q) {
  const double nearest = std::round(q);
  return std::fabs(q - nearest) <= 1e-9 * std::max(1.0, std::fabs(nearest)) ? nearest : std::ceil(q);
}

// One two-point polyline; millimetres in, document micrometres out.
inline void AddLineMm(CObjectData* object, double x0, double y0, double x1, double y1) {
  const double points[4] = {x0 * 1000, y0 * 1000, x1 * 1000, y1 * 1000};
  object->AddSegment(META_POLYLINE, 2, points, 1);
}

// A closed five-point outline of a box; millimetres in.
inline void AddBoxMm(CObjectData* object, double x0, double y0, double x1, double y1) {
  const double points[10] = {x0 * 1000, y0 * 1000, x1 * 1000, y0 * 1000, x1 * 1000,
                             y1 * 1000, x0 * 1000, y1 * 1000, x0 * 1000, y0 * 1000};
  object->AddSegment(META_POLYLINE, 5, points, 1);
}

enum class Across { Rows, Columns };

// One line per run at position at: along x over the runs' modules for rows, along y for
// columns, inset from both ends of each run. forward runs first to last and each line
// from its low end; otherwise last to first, each line from its high end.
inline void AddRunLines(CObjectData* object, Across across, bool forward, double at,
                        const ModuleRuns& runs, double inset, double module) {
  const auto line = [&](const ModuleRun& run) {
    const double low = run.First * module + inset, high = (run.Last + 1) * module - inset;
    const double from = forward ? low : high, to = forward ? high : low;
    if (across == Across::Rows)
      AddLineMm(object, from, at, to, at);
    else
      AddLineMm(object, at, from, at, to);
  };
  if (forward)
    for (auto it = runs.begin(); it != runs.end(); ++it) line(*it);
  else
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) line(*it);
}

}  // namespace barcodefill
