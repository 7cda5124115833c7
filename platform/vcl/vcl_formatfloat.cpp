// FormatFloat: the class library's picture format for numbers, locale-free. Rounding is
// half away from zero on the value's 15 significant digits.
#include <cmath>

#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_system.h"

namespace vcl {
namespace {

// A ';' splits sections unless inside quotes, and the quote characters stay in the section text.
// There is always at least one section, and an unterminated quote takes in the rest of the format.
std::vector<std::string> SplitSections(std::string_view format) {
  std::vector<std::string> sections(1);
  char quote = 0;
  for (char c : format) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  return sections;
}

// What one section asks for.
struct Picture {
  int intPlaces = 0;    // '0' and '#' before the point
  int minInt = 0;       // from the first '0' before the point
  int fracPlaces = 0;   // '0' and '#' after the point
  int minFrac = 0;      // up to the last '0' after the point
  bool thousands = false;
  bool scientific = false;
};

// Quoted text is skipped. The scan stops at the first "E+" or "E-", so the zeros of the exponent's
// width are not counted as places.
Picture Analyse(const std::string& s) {
  Picture p;
  bool afterPoint = false;
  int firstZero = -1;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      const std::size_t end = s.find(c, i + 1);
      i = end == std::string::npos ? s.size() : end;
    } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      p.scientific = true;
      break;
    } else if (c == '.') {
      afterPoint = true;
    } else if (c == ',') {
      p.thousands = true;
    } else if (c == '0' || c == '#') {
      if (afterPoint) {
        ++p.fracPlaces;
        // minFrac ends up at the last '0': "0.0#0#" gives fracPlaces 4 and minFrac 3.
        if (c == '0') p.minFrac = p.fracPlaces;
      } else {
        if (c == '0' && firstZero < 0) firstZero = p.intPlaces;
        ++p.intPlaces;
      }
    }
  }
  // "#,##0" gives intPlaces 4 and minInt 1; "00.#" gives minInt 2.
  if (firstZero >= 0) p.minInt = p.intPlaces - firstZero;
  return p;
}

// Keeps the first keep digits, rounding half up; the exponent grows on a carry out.
void RoundDigits(std::string& digits, int& exponent, int keep) {
  // A negative keep means the value lies below half of the last kept place, so it rounds to zero:
  // 0.06 with "0" has exponent -1 and keep -1.
  if (keep < 0) {
    digits.clear();
    return;
  }
  if (static_cast<std::size_t>(keep) >= digits.size()) return;
  // The digits carry no sign, so rounding the magnitude up is rounding half away from zero.
  const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
  digits.resize(static_cast<std::size_t>(keep));
  if (!up) return;
  int i = keep - 1;
  while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
  if (i >= 0) {
    ++digits[static_cast<std::size_t>(i)];
  } else {
    // An all-nines carry adds a digit: 99.9 with "0" has digits "999", exponent 2 and keep 2, and
    // becomes "100" with exponent 3, that is 100.
    digits.insert(digits.begin(), '1');
    ++exponent;
  }
}

// Places outside the digits read '0'. This pads large integers and the leading fraction zeros:
// 0.012 with "0.000" has intCount -1, so the fraction reads index -1, 0 and 1, which gives "012".
char DigitAt(const std::string& digits, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < digits.size()
             ? digits[static_cast<std::size_t>(index)]
             : '0';
}

struct Parts {
  std::string integer;  // without leading zeros
  std::string fraction;
  int exponent = 0;     // scientific only
};

Parts Split(const Decimal& d, const Picture& p) {
  Parts parts;
  std::string digits = d.digits;
  int exponent = d.exponent;
  int intCount = exponent;
  // Scientific keeps intCount digits before the point and intCount+fracPlaces digits in all.
  // 1234.5 with "0.00E+00" keeps "123", so the integer is "1", the fraction "23" and the exponent
  // 4-1=3.
  if (p.scientific) {
    intCount = std::max(p.intPlaces, 1);
    RoundDigits(digits, exponent, intCount + p.fracPlaces);
    parts.exponent = digits.empty() ? 0 : exponent - intCount;
  } else {
    RoundDigits(digits, exponent, exponent + p.fracPlaces);
    // Read after rounding, since a carry can add an integer digit.
    intCount = exponent;
  }
  for (int i = 0; i < intCount; ++i) parts.integer += DigitAt(digits, i);
  for (int k = 0; k < p.fracPlaces; ++k) parts.fraction += DigitAt(digits, intCount + k);
  // When all digits were rounded away, the result is an empty integer and an all-zero fraction.
  if (digits.empty()) parts.integer.clear(), parts.fraction.assign(static_cast<std::size_t>(p.fracPlaces), '0');
  // Leading zeros go here; the Renderer adds back as many as minInt asks for, so a value below 1
  // may have an empty integer.
  parts.integer.erase(0, std::min(parts.integer.find_first_not_of('0'), parts.integer.size()));
  return parts;
}

// Walks the section a second time, copying literal text and filling each placeholder. The
// constructor drops fraction zeros past minFrac and pads the integer to minInt, so 1.5 with "0.0#"
// renders "1.5".
class Renderer {
 public:
  Renderer(const Picture& p, Parts parts) : p_(p), parts_(std::move(parts)) {
    while (static_cast<int>(parts_.fraction.size()) > p_.minFrac && parts_.fraction.back() == '0')
      parts_.fraction.pop_back();
    while (static_cast<int>(parts_.integer.size()) < p_.minInt) parts_.integer.insert(0, "0");
  }

  std::string Run(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const char c = s[i];
      if (c == '"' || c == '\'') {
        const std::size_t end = s.find(c, i + 1);
        out_ += s.substr(i + 1, (end == std::string::npos ? s.size() : end) - i - 1);
        i = end == std::string::npos ? s.size() : end;
      } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
        i = Exponent(s, i);
      } else if (c == '.') {
        Point();
      } else if (c == '0' || c == '#') {
        afterPoint_ ? FracPlace() : IntPlace();
      } else if (c != ',') {
        out_ += c;
      }
    }
    return out_;
  }

 private:
  // A ',' follows a digit that has a nonzero multiple of three digits to its right: 1234567 gives
  // "1,234,567".
  void Digit(std::size_t j) {
    const std::size_t fromRight = parts_.integer.size() - 1 - j;
    out_ += parts_.integer[j];
    if (p_.thousands && fromRight > 0 && fromRight % 3 == 0) out_ += ',';
  }
  void IntPlace() {
    const int len = static_cast<int>(parts_.integer.size());
    // The first integer placeholder also writes the digits beyond the placeholder count: 12345
    // with "#0" writes "123", then '4', and the second placeholder writes '5'.
    if (intSeen_ == 0)
      for (int j = 0; j < len - p_.intPlaces; ++j) Digit(static_cast<std::size_t>(j));
    const int fromRight = p_.intPlaces - 1 - intSeen_++;
    // A placeholder with no digit left ('#' over a short integer) writes nothing.
    if (fromRight < len) Digit(static_cast<std::size_t>(len - 1 - fromRight));
  }
  void Point() {
    if (afterPoint_) return;
    afterPoint_ = true;
    // With no integer placeholders, the point writes the integer digits so they still appear.
    if (p_.intPlaces == 0)
      for (std::size_t j = 0; j < parts_.integer.size(); ++j) Digit(j);
    // The point shows only when fraction digits remain: 2 with "0.##" gives "2".
    if (!parts_.fraction.empty()) out_ += '.';
  }
  void FracPlace() {
    if (static_cast<std::size_t>(fracSeen_) < parts_.fraction.size()) out_ += parts_.fraction[static_cast<std::size_t>(fracSeen_)];
    ++fracSeen_;
  }
  // Writes the 'E' or 'e', a '-' for a negative exponent or a '+' only in the "E+" form, then the
  // digits padded to the number of '0's after the sign, at most 4. "E+00" with 3 gives "E+03". It
  // returns the last index consumed, so the caller's ++i resumes after it.
  std::size_t Exponent(const std::string& s, std::size_t i) {
    out_ += s[i];
    const bool plus = s[i + 1] == '+';
    i += 2;
    int width = 0;
    while (i < s.size() && s[i] == '0') ++width, ++i;
    const int e = parts_.exponent;
    if (e < 0) out_ += '-';
    else if (plus) out_ += '+';
    std::string digits = std::to_string(std::abs(e));
    while (static_cast<int>(digits.size()) < std::min(width, 4)) digits.insert(0, "0");
    out_ += digits;
    return i - 1;
  }

  Picture p_;
  Parts parts_;
  std::string out_;
  bool afterPoint_ = false;
  int intSeen_ = 0;
  int fracSeen_ = 0;
};

}  // namespace
}  // namespace vcl

AnsiString FormatFloat(std::string_view format, double value) {
  // NaN and infinities are left to FloatToStr.
  if (!std::isfinite(value)) return FloatToStr(value);
  const std::vector<std::string> sections = vcl::SplitSections(format);
  std::size_t chosen = 0;
  // A negative value uses a second section when it is not empty. That section's own text supplies
  // any sign, so no '-' is added further down.
  if (value < 0 && sections.size() >= 2 && !sections[1].empty()) chosen = 1;
  const std::string* section = &sections[chosen];
  if (section->empty()) return FloatToStr(value);

  const vcl::Decimal d = vcl::ToDecimal(value);
  vcl::Picture p = vcl::Analyse(*section);
  // More than 18 integer digits without scientific form are left to FloatToStr.
  if (!p.scientific && d.exponent > 18) return FloatToStr(value);
  vcl::Parts parts = vcl::Split(d, p);
  // Zero is judged after rounding, so -0.004 with "0.00" counts as zero: it takes a third section
  // if there is one and prints no '-'.
  const bool zero = parts.integer.find_first_not_of('0') == std::string::npos &&
                    parts.fraction.find_first_not_of('0') == std::string::npos;
  if (zero && sections.size() >= 3 && !sections[2].empty()) {
    section = &sections[2];
    p = vcl::Analyse(*section);
    // An empty Decimal is zero, so the third section always renders zero.
    parts = vcl::Split(vcl::Decimal{}, p);
  }
  const bool sign = d.negative && !zero && chosen == 0;
  return (sign ? "-" : "") + vcl::Renderer(p, std::move(parts)).Run(*section);
}
