// Text helpers and text-to-number conversion of the class library, locale-free.
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <limits>

#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_system.h"

namespace vcl {

// Made once on first use and then shared; strtod_l takes it so that '.' is the decimal point
// whatever the process locale.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

namespace {

// Only ASCII letters change. A byte that IsGbkLead accepts is skipped together with the byte after
// it, so a trail byte that falls in the letter range is left as is.
AnsiString MapCase(const AnsiString& text, bool upper) {
  AnsiString out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsGbkLead(c)) {
      ++i;  // the trail byte is no letter
    } else if (upper && c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 'a' + 'A');
    } else if (!upper && c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

[[noreturn]] void InvalidInteger(const AnsiString& text) {
  throw EConvertError("'" + text + "' is not a valid integer value");
}

[[noreturn]] void InvalidFloat(const AnsiString& text) {
  throw EConvertError("'" + text + "' is not a valid floating point value");
}

// Gives -1 for anything that is not a digit of the base, e.g. 'a' in base 10 maps to 10, which is
// not below 10.
int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

// Digits after an optional sign and '$'/"0x" prefix; false on any other character or
// overflow beyond limit (hexadecimal may use the unsigned range of the same width).
bool ParseInteger(const AnsiString& text, std::int64_t& value, int bits) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  // The sign comes before the prefix, so "-$1F" and "-0x1F" both parse.
  if (i < text.size() && text[i] == '$') {
    base = 16, ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16, i += 2;
  }
  // No digits after the sign and prefix fails: "", "-", "$", "0x".
  if (i >= text.size()) return false;
  // Largest magnitude allowed: for 32 bits, 4294967295 in hexadecimal and 2147483648 in decimal,
  // the size of the most negative int.
  const unsigned __int128 limit = base == 16 ? (static_cast<unsigned __int128>(1) << bits) - 1
                                             : (static_cast<unsigned __int128>(1) << (bits - 1));
  unsigned __int128 acc = 0;
  for (; i < text.size(); ++i) {
    const int d = DigitValue(text[i], base);
    if (d < 0) return false;
    // Checked after each digit; the 128-bit accumulator holds at most limit times 16 before the
    // check, so the multiply cannot overflow.
    acc = acc * base + static_cast<unsigned>(d);
    if (acc > limit) return false;
  }
  // A positive decimal at the limit is one past the maximum: "2147483648" fails while
  // "-2147483648" passes.
  if (base == 10 && !negative && acc == limit) return false;
  __int128 signedValue = static_cast<__int128>(acc);
  // Hex values with the top bit set turn negative: "$FFFFFFFF" at 32 bits is 4294967295 -
  // 4294967296 = -1, and "-$FFFFFFFF" then gives 1.
  if (base == 16 && acc >= (static_cast<unsigned __int128>(1) << (bits - 1)))
    signedValue -= static_cast<__int128>(1) << bits;  // wraps like the class library
  value = static_cast<std::int64_t>(negative ? -signedValue : signedValue);
  return true;
}

bool ParseFloat(const AnsiString& text, double& value) {
  // Trim drops bytes up to ' ' at both ends. Accepted form: optional sign, digits with an optional
  // '.', at least one digit in all, then an optional exponent with at least one digit; "1." and
  // ".5" pass, while ".", "1e", "inf" and hex fail.
  const AnsiString t = Trim(text);
  std::size_t i = 0, digits = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != t.size()) return false;
  // strtod_l sets errno only on a range error, so it is cleared first. Overflow returns a huge
  // value, which the magnitude test catches; underflow gives a tiny or zero value and is accepted.
  errno = 0;
  const double v = strtod_l(t.c_str(), nullptr, CLocale());
  if (errno == ERANGE && (v > 1.0 || v < -1.0)) return false;  // overflow; underflow is 0
  value = v;
  return true;
}

}  // namespace
}  // namespace vcl

AnsiString IntToStr(std::int64_t value) { return std::to_string(value); }

// Works on the 64-bit two's complement, so -1 gives sixteen 'F's. digits pads with zeros but never
// cuts: IntToHex(255, 4) is "00FF".
AnsiString IntToHex(std::int64_t value, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  std::uint64_t u = static_cast<std::uint64_t>(value);
  AnsiString out;
  do {
    out.insert(out.begin(), kHex[u & 15]);
    u >>= 4;
  } while (u != 0);
  while (static_cast<int>(out.size()) < digits) out.insert(out.begin(), '0');
  return out;
}

int StrToInt(const AnsiString& text) {
  std::int64_t v = 0;
  if (!vcl::ParseInteger(text, v, 32)) vcl::InvalidInteger(text);
  return static_cast<int>(v);
}

std::int64_t StrToInt64(const AnsiString& text) {
  std::int64_t v = 0;
  if (!vcl::ParseInteger(text, v, 64)) vcl::InvalidInteger(text);
  return v;
}

// value is written only on success.
bool TryStrToInt(const AnsiString& text, int& value) {
  std::int64_t v = 0;
  if (!vcl::ParseInteger(text, v, 32)) return false;
  value = static_cast<int>(v);
  return true;
}

// Any parse failure, overflow included, gives fallback.
int StrToIntDef(const AnsiString& text, int fallback) {
  int v = 0;
  return TryStrToInt(text, v) ? v : fallback;
}

double StrToFloat(const AnsiString& text) {
  double v = 0;
  if (!vcl::ParseFloat(text, v)) vcl::InvalidFloat(text);
  return v;
}

// ParseFloat writes value only on success, so a failed try leaves it as it was.
bool TryStrToFloat(const AnsiString& text, double& value) { return vcl::ParseFloat(text, value); }

double StrToFloatDef(const AnsiString& text, double fallback) {
  double v = 0;
  return vcl::ParseFloat(text, v) ? v : fallback;
}

AnsiString TrimLeft(const AnsiString& text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  return text.substr(i);
}

AnsiString TrimRight(const AnsiString& text) {
  std::size_t n = text.size();
  while (n > 0 && static_cast<unsigned char>(text[n - 1]) <= ' ') --n;
  return text.substr(0, n);
}

AnsiString Trim(const AnsiString& text) { return TrimLeft(TrimRight(text)); }

AnsiString UpperCase(const AnsiString& text) { return vcl::MapCase(text, true); }
AnsiString LowerCase(const AnsiString& text) { return vcl::MapCase(text, false); }

// Folds ASCII case, compares bytes as unsigned and returns only -1, 0 or 1; when one text is a
// prefix of the other, the shorter sorts first, e.g. "ab" before "ABC".
int CompareText(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  bool trail = false;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    // The byte after a lead byte is compared exactly, without folding.
    if (!trail) {
      if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 'a' + 'A');
      if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 'a' + 'A');
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    // ca equals cb at this point. A trail byte never starts a new pair, even if IsGbkLead accepts
    // it.
    trail = !trail && vcl::IsGbkLead(ca);
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }
