// One curve of a graphic object: a run of points read by its metafile record code, with
// its box, and the curve operations of editing and ordering (join, close, reverse, offset).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/curve_points.h"
#include "document/geometry.h"

// Curve codes: the Windows-metafile record numbers, plus the system's own two-point line.
enum SegmentType : std::int16_t {
  META_POLYGON = 804,
  META_POLYLINE = 805,
  META_ELLIPSE = 1048,
  META_POLYPOLYGON = 1336,  // an input form of CObjectData::AddSegment only
  META_ARC = 2071,
  SEG_LINE = 4098,
};

// Curves whose doubles are a plain run of points.
inline bool IsPointRun(std::int16_t code) {
  return code == META_POLYGON || code == META_POLYLINE || code == SEG_LINE;
}

// Doubles a META_ARC curve carries: box corners, start, end, direction value, two unused.
inline constexpr int kArcDoubles = 11;

class SSegmentVector {
 public:
  SSegmentVector() = default;
  SSegmentVector(const SSegmentVector& source);
  SSegmentVector& operator=(const SSegmentVector&) = delete;
  ~SSegmentVector() = default;

  bool GetEndPoints(DPOINT& start, DPOINT& end) const;
  bool Reverse();
  bool IsClosed() const;
  void Close();
  // Appends other's points when the two share an end point; other stays as it was.
  bool Join(const SSegmentVector& other);

  // The number of doubles the code's point layout needs for count points.
  static std::size_t DoublesFor(std::int16_t code, std::int32_t count);
  DPOINT Point(std::int32_t i) const { return {Points[2 * i], Points[2 * i + 1]}; }
  // Box of the stored points (codes whose points are joined in order).
  void BoxFromPoints();

  std::int16_t Code = 0;
  std::int32_t PointCount = 0;
  std::int32_t Index = 0;
  std::uint8_t PenWidth = 0;
  DBOX Box = kSegmentEmptyBox;
  CurvePoints Points;
  SSegmentVector* Next = nullptr;
};

// Parallel of a polyline at distanceMm millimetres toward the normal (Δy, −Δx) of each
// piece. points is resized to hold the result; count is left as given when the curve has
// fewer than two points.
void OffsetPolyline(const SSegmentVector& curve, double distanceMm, std::int32_t& count,
                    std::vector<double>& points);

// Box of the arc that runs from start to end toward decreasing angle on the ellipse of the
// circle box.
void ArcBounds(double bx0, double by0, double bx1, double by1, double sx, double sy, double ex,
               double ey, double& minX, double& minY, double& maxX, double& maxY);
// ArcBounds of a META_ARC curve's data, each bound rounded with RoundHalfUp.
void ArcSegmentBounds(double bx0, double by0, double bx1, double by1, double sx, double sy,
                      double ex, double ey, double& minX, double& minY, double& maxX,
                      double& maxY);
// The box of a META_ARC curve's point array.
DBOX ArcSegmentBox(std::span<const double> points);
