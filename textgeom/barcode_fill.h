// Fill-line helpers shared by the barcode generators: lines a fixed step apart are counted
// with integers (no drift from repeated addition), and a step that is not positive, or so
// small that the count is absurd, gives no lines instead of an endless loop.
#pragma once

#include <cmath>
#include <cstdint>

#include "document/object_data.h"
#include "document/segment.h"

namespace barcodefill {

// More lines than this in one run of a fill means a spacing no marking head can use.
inline constexpr std::int64_t kMaxLinesPerRun = 1000000;

// How many of from, from + step, from + 2 step, ... lie below to.
inline std::int64_t CountBelow(double from, double to, double step) {
  if (!(step > 0) || !(to > from)) return 0;
  const double n = std::ceil((to - from) / step);
  if (!(n <= static_cast<double>(kMaxLinesPerRun))) return 0;
  std::int64_t count = static_cast<std::int64_t>(n);
  while (count > 0 && from + (count - 1) * step >= to) --count;  // rounding at the end
  while (from + count * step < to) ++count;
  return count;
}

// One two-point polyline; millimetres in, document micrometres out.
inline void AddLineMm(CObjectData* object, double x0, double y0, double x1, double y1) {
  const double points[4] = {x0 * 1000, y0 * 1000, x1 * 1000, y1 * 1000};
  object->AddSegment(META_POLYLINE, 2, points, 1);
}

}  // namespace barcodefill
