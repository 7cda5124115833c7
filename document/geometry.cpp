/*
 * Implements the shared geometry helpers: box union, direction angles with the short π constants,
 * the circle through three points found by crossing perpendicular bisectors, line crossing, and
 * the DXF reader's hex and space handling. Coordinates closer than 0.01 count as equal, and the
 * circle code picks its case so that no bisector is built across a near-zero difference.
 */
#include "document/geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Bisector of a-b as y = q + s·x (valid when neither difference is below the tolerance).
struct Bisector {
  double s;
  double q;
};

Bisector BisectorOf(double xa, double ya, double xb, double yb) {
  // Solving (x−xa)²+(y−ya)² = (x−xb)²+(y−yb)² for y gives this line; a=(0,0), b=(2,2) gives s=−1,
  // q=2, so y = 2 − x, through the midpoint (1,1).
  return {-(xb - xa) / (yb - ya), ((yb * yb - ya * ya) + (xb * xb - xa * xa)) / (2 * (yb - ya))};
}

bool Near(double a, double b) { return std::fabs(a - b) < 0.01; }

}  // namespace

DBOX UnionBox(const DBOX& a, const DBOX& b) {
  DBOX box = a;
  box.Include(b);
  return box;
}

double VectorAngle(double dx, double dy) {
  // Near-vertical vectors get π/2 or 3π/2 directly rather than the atan of a huge ratio; a dy of 0
  // here gives 3π/2.
  if (std::fabs(dx) < 0.01) return dy > 0 ? kShortHalfPi : 4.7123889803742;
  double a = std::atan(dy / dx);
  // atan covers only (−π/2, π/2): a left-pointing vector adds π and a still negative angle adds
  // 2π, so (−1,−1) gives about 3.93 and (1,−1) about 5.50.
  if (dx < 0) a += kShortPi;
  if (a < 0) a += 6.2831853071656;
  return a;
}

bool CircleThroughPoints(double x1, double y1, double x2, double y2, double x3, double y3,
                         double& cx, double& cy, double& r) {
  bool fromSecond = false;  // whether the radius is measured to P2 instead of P1
  // P1 and P2 share x, so their bisector is the horizontal line y = (y1+y2)/2; x then comes from
  // the P2–P3 bisector, or from x = (x2+x3)/2 when P2 and P3 share y.
  if (Near(x1, x2)) {
    cy = (y1 + y2) / 2;
    if (Near(x2, x3)) return false;
    if (Near(y2, y3)) {
      cx = (x2 + x3) / 2;
      fromSecond = true;
    } else {
      const Bisector b23 = BisectorOf(x2, y2, x3, y3);
      cx = (cy - b23.q) / b23.s;
    }
  } else if (Near(y1, y2)) {
    cx = (x1 + x2) / 2;
    if (Near(y2, y3)) return false;
    if (Near(x2, x3)) {
      cy = (y2 + y3) / 2;
      fromSecond = true;
    } else {
      const Bisector b23 = BisectorOf(x2, y2, x3, y3);
      cy = b23.q + b23.s * cx;
    }
  } else {
    const Bisector b12 = BisectorOf(x1, y1, x2, y2);
    if (Near(y2, y3)) {
      cx = (x2 + x3) / 2;
      cy = b12.q + b12.s * cx;
      fromSecond = true;
    } else if (Near(x2, x3)) {
      cy = (y2 + y3) / 2;
      cx = (cy - b12.q) / b12.s;
      fromSecond = true;
    } else {
      const Bisector b23 = BisectorOf(x2, y2, x3, y3);
      // Equal slopes mean parallel bisectors, that is collinear points, so there is no circle.
      if (b23.s == b12.s) return false;
      // Example: (0,0), (2,2), (4,0) give s=−1, q=2 and s=1, q=−2, so cx=2, cy=0 and r=2.
      cx = (b12.q - b23.q) / (b23.s - b12.s);
      cy = b12.q + b12.s * cx;
    }
  }
  const double px = fromSecond ? x2 : x1;
  const double py = fromSecond ? y2 : y1;
  r = std::hypot(cx - px, cy - py);
  return true;
}

bool LineIntersection(double a, double b, double c, double d, double e, double f, double& x,
                      double& y) {
  const double g = b * d - a * e;
  if (g == 0.0) {
    x = 0.0;
    y = 0.0;
    return false;
  }
  // a·e − b·d is −g. Example: x − 3 = 0 and y − 4 = 0 give g = −1, y = 4, x = 3.
  y = (a * f - d * c) / g;
  x = (b * f - e * c) / (a * e - b * d);
  return true;
}

std::int32_t HexTextToInt(const std::string& text) {
  const std::size_t length = text.size();
  std::int32_t value = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == ' ') continue;
    int digit = static_cast<unsigned char>(c) - '0';
    // 'A' lies 17 past '0', so subtracting 7 maps upper-case A–F to 10–15.
    if (digit > 9) digit -= 7;
    // Each weight is 16 to the digit's distance from the end of the whole text, spaces counted: "1
    // F" gives 256 + 15 = 271.
    const double weight = std::pow(16.0, static_cast<double>(length - 1 - i));
    value = TruncToInt(digit * weight + value);
  }
  return value;
}

std::int32_t TrimSpaces(std::string& text, std::uint8_t mode) {
  if (mode & 0x0F) {
    const std::size_t last = text.find_last_not_of(' ');
    // A text of spaces alone has no last non-space, and all of it is erased.
    text.erase(last == std::string::npos ? 0 : last + 1);
  }
  if (mode & 0xF0) {
    const std::size_t first = text.find_first_not_of(' ');
    // A text of spaces alone has no first non-space; nothing is removed.
    if (first != std::string::npos && first > 0) text.erase(0, first);
  }
  return static_cast<std::int32_t>(text.size());
}
