/*
 * Spreads the points over a square grid with about √n columns per side (1 to 1024). Each cell
 * lists its point numbers, and pointsOf_ lists each stop's points, so taking a stop removes all of
 * them at once. TakeNearest searches rings of cells outward from the query's cell and stops once
 * no unsearched ring can hold anything nearer.
 */
#include "document/nearest_grid.h"

#include <algorithm>
#include <cmath>

NearestGrid::NearestGrid(std::vector<DPOINT> points, std::vector<std::size_t> ids,
                         std::size_t stops)
    : points_(std::move(points)), ids_(std::move(ids)), stops_(stops), pointsOf_(stops) {
  double x1 = 0, y1 = 0;
  for (std::size_t k = 0; k < points_.size(); ++k) {
    const DPOINT& p = points_[k];
    if (k == 0) {
      x0_ = x1 = p.x;
      y0_ = y1 = p.y;
    }
    x0_ = std::min(x0_, p.x);
    x1 = std::max(x1, p.x);
    y0_ = std::min(y0_, p.y);
    y1 = std::max(y1, p.y);
    // count_ counts the stops that have at least one point.
    if (pointsOf_[ids_[k]].empty()) ++count_;
    pointsOf_[ids_[k]].push_back(k);
  }
  // A side of at least 1 keeps cells positive when all points coincide. For example, 100 points
  // across 50 units give 10 columns of about 5 units.
  const double side = std::max(std::max(x1 - x0_, y1 - y0_), 1.0);
  columns_ = std::clamp<std::size_t>(
      static_cast<std::size_t>(std::sqrt(static_cast<double>(points_.size()))), 1, 1024);
  cell_ = side / static_cast<double>(columns_) * (1 + 1e-9);
  // Non-finite coordinates fall back to one cell covering everything.
  if (!std::isfinite(cell_) || !(cell_ > 0) || !std::isfinite(x0_) || !std::isfinite(y0_)) {
    columns_ = 1;
    cell_ = 1;
    x0_ = y0_ = 0;
  }
  cells_.resize(columns_ * columns_);
  for (std::size_t k = 0; k < points_.size(); ++k) cells_[CellOf(points_[k])].push_back(k);
}

// Negative and NaN values go to column 0, and values past the grid go to the last column; others
// truncate.
long NearestGrid::Clamp(double v) const {
  if (!(v > 0)) return 0;
  const double last = static_cast<double>(columns_ - 1);
  return static_cast<long>(v >= last ? last : v);
}

std::size_t NearestGrid::CellOf(const DPOINT& p) const {
  return static_cast<std::size_t>(Clamp((p.y - y0_) / cell_)) * columns_ +
         static_cast<std::size_t>(Clamp((p.x - x0_) / cell_));
}

void NearestGrid::Visit(const std::vector<std::size_t>& cell, const DPOINT& e, std::size_t& best,
                        double& bestDistance) const {
  for (std::size_t k : cell) {
    const double d = SquaredDistance(e, points_[k]);
    const std::size_t id = ids_[k];
    // best equal to stops_ means no candidate yet; on equal distances the lower stop number wins.
    if (best == stops_ || d < bestDistance || (d == bestDistance && id < best)) {
      best = id;
      bestDistance = d;
    }
  }
}

std::size_t NearestGrid::TakeNearest(const DPOINT& e) {
  std::size_t best = stops_;
  if (count_ == 0) return best;
  double bestDistance = 0;
  const long cx = Clamp((e.x - x0_) / cell_), cy = Clamp((e.y - y0_) / cell_);
  const long last = static_cast<long>(columns_) - 1;
  for (long r = 0;; ++r) {
    // Every point of ring r lies at least r − 1 cells from e.
    if (best != stops_) {
      const double reach = (static_cast<double>(r) - 1) * cell_;
      if (reach > 0 && bestDistance < reach * reach) break;
    }
    // Every cell of this ring lies outside the grid.
    if (cx - r < 0 && cy - r < 0 && cx + r > last && cy + r > last) break;
    for (long gy = cy - r; gy <= cy + r; ++gy) {
      if (gy < 0 || gy > last) continue;
      const bool edgeRow = gy == cy - r || gy == cy + r;
      // Middle rows hold only the ring's two side cells, a step of 2r apart; ring 0 is the one
      // centre cell.
      for (long gx = cx - r; gx <= cx + r; gx += edgeRow ? 1 : 2 * r) {
        if (gx >= 0 && gx <= last) Visit(cells_[gy * columns_ + gx], e, best, bestDistance);
        if (r == 0) break;
      }
    }
  }
  // Every point of the taken stop leaves its cell, so later searches never see it.
  if (best != stops_) {
    for (std::size_t k : pointsOf_[best]) {
      std::vector<std::size_t>& cell = cells_[CellOf(points_[k])];
      cell.erase(std::find(cell.begin(), cell.end(), k));
    }
    pointsOf_[best].clear();
    --count_;
  }
  return best;
}
