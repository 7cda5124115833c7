// Points and boxes of the drawing in document micrometres (y grows downwards), and the
// numeric helpers the whole system shares: rounding, direction angles, circles, lines.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

struct DPOINT {
  double x = 0.0;
  double y = 0.0;
  DPOINT() = default;
  DPOINT(double px, double py) : x(px), y(py) {}
};

struct DBOX {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;
  DBOX() = default;
  DBOX(double left, double top, double right, double bottom)
      : x0(left), y0(top), x1(right), y1(bottom) {}
  // Grows this box to cover other (an empty box, min above max, adds nothing).
  void Include(const DBOX& other) {
    x0 = std::min(x0, other.x0);
    y0 = std::min(y0, other.y0);
    x1 = std::max(x1, other.x1);
    y1 = std::max(y1, other.y1);
  }
  bool IsEmpty() const { return x0 > x1 || y1 < y0; }
};

// The starting values of empty boxes, each in its own place.
inline const DBOX kSelectionEmptyBox{1e10, 1e10, -1e10, -1e10};
inline const DBOX kObjectEmptyBox{9.9e10, 9.9e10, -9.9e10, -9.9e10};
inline const DBOX kSegmentEmptyBox{9.99e10, 9.99e10, -9.99e10, -9.99e10};
inline const DBOX kMarkableEmptyBox{9.9e30, 9.9e30, -9.9e30, -9.9e30};

DBOX UnionBox(const DBOX& a, const DBOX& b);

// Truncation toward zero, clamped to the 32-bit range (NaN gives 0).
inline std::int32_t TruncToInt(double v) {
  if (!(v == v)) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}

// The system's one rounding rule: the first decimal decides, halves go up on both signs.
// Values outside the 32-bit range are clamped to it; NaN gives 0. Inline: painting rounds
// every vertex.
inline std::int32_t RoundHalfUp(double v) {
  if (!(std::fabs(v) < 2147483648.0)) return TruncToInt(v);
  // floor and trunc in integer arithmetic (no library calls), the same double operations.
  const std::int64_t t = static_cast<std::int64_t>(v);
  const std::int64_t n = t - (static_cast<double>(t) > v ? 1 : 0);
  std::int64_t digit = static_cast<std::int64_t>((v - static_cast<double>(n)) * 10.0);
  // A tiny negative v leaves a fraction that rounds to 1.0; it is still below n + 1.
  if (digit > 9) digit = 9;
  const std::int64_t r = n + digit / 5;
  return r > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(r);
}

// Direction angle of (dx, dy) in [0, 2π), with the system's slightly short π constants.
double VectorAngle(double dx, double dy);

// Centre and radius of the circle through three points; false when there is none.
bool CircleThroughPoints(double x1, double y1, double x2, double y2, double x3, double y3,
                         double& cx, double& cy, double& r);

// Crossing of a·x + b·y + c = 0 and d·x + e·y + f = 0. Parallel lines give (0, 0) and
// false, so a true crossing at the origin can be told apart.
bool LineIntersection(double a, double b, double c, double d, double e, double f, double& x,
                      double& y);

// Value of hexadecimal digits as the DXF reader reads them (spaces keep their weight).
std::int32_t HexTextToInt(const std::string& text);

// Removes trailing spaces (low nibble of mode) and leading spaces (high nibble); returns
// the length afterwards. A text of spaces alone keeps its leading spaces.
std::int32_t TrimSpaces(std::string& text, std::uint8_t mode);

inline constexpr double kShortPi = 3.1415926535828;
inline constexpr double kShortHalfPi = 1.5707963267914;
