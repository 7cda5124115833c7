// HPGL as plotting programs write it after a pen change: PD without coordinates, then PA or
// PR. The strokes each pen gets, in plot units, which the direct import and the plot import
// both give.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace plotcases {

struct PenStroke {
  int pen;
  std::vector<double> points;  // x, y, ... in plot units
  bool operator==(const PenStroke&) const = default;
  friend void PrintTo(const PenStroke& s, std::ostream* os) {
    *os << "pen " << s.pen << ":";
    for (std::size_t k = 0; k + 1 < s.points.size(); k += 2) *os << " (" << s.points[k] << "," << s.points[k + 1] << ")";
  }
};

struct PenChangeCase {
  const char* name;
  std::string file;
  std::vector<PenStroke> strokes;
};

inline std::vector<PenChangeCase> PenChangeCases() {
  const std::string pen1 = "\x1b.IN;SP1;PU0,0;PD;PA100,0;PU;SP2;";
  const PenStroke first{1, {0, 0, 100, 0}};
  return {
      {"PD, then PA", pen1 + "PD;PA100,100;PU;", {first, {2, {100, 0, 100, 100}}}},
      {"PD, then PA of several points", pen1 + "PD;PA100,100,0,100,0,0;PU;SP0;",
       {first, {2, {100, 0, 100, 100, 0, 100, 0, 0}}}},
      {"PD, then PR", pen1 + "PD;PR0,100,-100,0;PU;", {first, {2, {100, 0, 100, 100, 0, 100}}}},
      {"PD with its point", pen1 + "PD100,100;PU;", {first, {2, {100, 0, 100, 100}}}},
  };
}

}  // namespace plotcases
