// Points of numbered stops on a grid, for nearest-order walks: the nearest remaining stop
// to a point is the one a scan of every stop in number order finds (the smallest distance
// to any of its points, on equal distances the lowest number), found by searching rings of
// cells outward. A stop has one point (its start) or two (its start and its end).
#pragma once

#include <cstddef>
#include <vector>

#include "document/geometry.h"

// The grid's measure of nearness; ordering by it needs no square root.
inline double SquaredDistance(const DPOINT& a, const DPOINT& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

class NearestGrid {
 public:
  // ids[k] is the stop of points[k].
  NearestGrid(std::vector<DPOINT> points, std::vector<std::size_t> ids, std::size_t stops);

  // The stop nearest to e, taken out with all its points; none() when none is left.
  std::size_t TakeNearest(const DPOINT& e);
  std::size_t none() const { return stops_; }

 private:
  long Clamp(double v) const;
  std::size_t CellOf(const DPOINT& p) const;
  void Visit(const std::vector<std::size_t>& cell, const DPOINT& e, std::size_t& best,
             double& bestDistance) const;

  std::vector<DPOINT> points_;
  std::vector<std::size_t> ids_;
  std::size_t stops_;
  std::vector<std::vector<std::size_t>> pointsOf_;  // by stop
  double x0_ = 0, y0_ = 0, cell_ = 1;
  std::size_t columns_ = 1, count_ = 0;
  std::vector<std::vector<std::size_t>> cells_;
};
