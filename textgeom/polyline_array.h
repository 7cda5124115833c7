// PolylineArray: several polylines in one flat run of doubles, each as its point count
// (an integral double) followed by its (x, y) pairs. The array's size is its length; it
// grows as needed, so no outline or fill is ever cut short.
#pragma once

#include <cstddef>
#include <vector>

using PolylineArray = std::vector<double>;

// Appends one polyline given as (x, y) pairs.
inline void AppendPolyline(PolylineArray& array, const std::vector<double>& pairs) {
  array.push_back(static_cast<double>(pairs.size() / 2));
  array.insert(array.end(), pairs.begin(), pairs.end());
}

// Calls fn(first, count) for every polyline; first points at its x0. A count that runs
// past the end of the array ends the walk.
template <typename Fn>
void ForEachPolyline(const PolylineArray& array, Fn fn) {
  std::size_t at = 0;
  while (at < array.size()) {
    const double n = array[at];
    if (!(n >= 0)) break;
    const auto count = static_cast<std::size_t>(n);
    if (count > (array.size() - at - 1) / 2) break;
    fn(array.data() + at + 1, count);
    at += 1 + 2 * count;
  }
}
