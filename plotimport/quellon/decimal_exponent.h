// Telling a decimal number that overflows a double from one that rounds to 0: from_chars
// reports both as out of range. Shared by Quellon's readers and Tralux's.
#pragma once

#include <string_view>

namespace quellon {

// Roughly where the magnitude of number ([sign]digits[.digits][e[sign]digits]) lies: above 0
// for 1 and more, below 0 for less than 0.1, 0 for a zero. Past the range of a double only
// its sign matters.
inline long long DecimalExponent(std::string_view number) {
  std::size_t i = 0;
  if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
  long long exponent = 0;
  bool significant = false, fraction = false;
  for (; i < number.size(); ++i) {
    const char c = number[i];
    if (c == '.') {
      fraction = true;
    } else if (c >= '0' && c <= '9') {
      if (c != '0') significant = true;
      // Whole digits after the first significant one raise the magnitude; fraction digits
      // before it lower it.
      if (significant && !fraction) ++exponent;
      if (!significant && fraction) --exponent;
    } else {
      break;
    }
  }
  if (!significant) return 0;
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    const bool negative = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
    long long e = 0;
    for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i)
      if (e < 1000000) e = e * 10 + (number[i] - '0');
    exponent += negative ? -e : e;
  }
  return exponent;
}

}  // namespace quellon
