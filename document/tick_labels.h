// The label texts of one graduation tick: the graduation generator fills them and the
// tick-by-tick rotary marking reads them, so the record lives below both.
#pragma once

#include <string>

struct D2POINT {
  D2POINT(const std::string& a, const std::string& b) : first(a), second(b) {}
  std::string first;
  std::string second;
};
