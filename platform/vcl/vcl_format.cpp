// Number-to-text conversion of the class library (Format, FloatToStr, FormatFloat),
// locale-free.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_system.h"

namespace vcl {
namespace {

// snprintf in the C locale, whatever the thread's locale is.
template <typename T>
AnsiString PrintOne(const std::string& spec, T value) {
  // uselocale changes only this thread's locale, so the decimal point is '.' here without touching
  // other threads; the previous locale is put back before returning.
  const locale_t previous = uselocale(CLocale());
  char small[128];
  int n = std::snprintf(small, sizeof small, spec.c_str(), value);
  AnsiString out;
  // snprintf returns the full length it needed, without the NUL. If that fits, it is copied.
  // Otherwise a second pass writes into n+1 bytes and the NUL is cut off. A negative n (an
  // encoding error) leaves the result empty.
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
    out.assign(small, static_cast<std::size_t>(n));
  } else if (n >= 0) {
    out.resize(static_cast<std::size_t>(n) + 1);
    std::snprintf(out.data(), out.size(), spec.c_str(), value);
    out.resize(static_cast<std::size_t>(n));
  }
  uselocale(previous);
  return out;
}

[[noreturn]] void InvalidFormat(std::string_view spec) {
  throw EConvertError("Format '" + AnsiString(spec) + "' invalid or incompatible with argument");
}

// source views the format text from '%' through the conversion letter for error messages, so it is
// valid only as long as that format is.
struct Spec {
  std::string flags;
  std::string width;
  std::string precision;  // with its '.'
  char conversion = 0;
  std::string_view source;
};

// Parses one conversion after its '%'; '*' widths take their value from the arguments.
Spec ParseSpec(std::string_view format, std::size_t& i, const std::vector<FormatArg>& args,
               std::size_t& next) {
  // i is already past the '%', so start is the '%' itself.
  const std::size_t start = i - 1;
  Spec spec;
  auto takeStar = [&](std::string& into) {
    // A '*' takes the next argument, which must be Int or UInt, and writes its value into the spec
    // as text. So "%*d" with 5 and 42 becomes "%5d" printing 42. No argument, or one of another
    // kind, throws.
    if (next >= args.size() || args[next].kind != FormatArg::Kind::Int) {
      if (next < args.size() && args[next].kind == FormatArg::Kind::UInt) {
        into += std::to_string(args[next++].u);
        return;
      }
      InvalidFormat(format.substr(start, i - start + 1));
    }
    into += std::to_string(args[next++].i);
  };
  while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
    spec.flags += format[i++];
  if (i < format.size() && format[i] == '*') {
    ++i;
    takeStar(spec.width);
  }
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') spec.width += format[i++];
  if (i < format.size() && format[i] == '.') {
    spec.precision = ".";
    ++i;
    if (i < format.size() && format[i] == '*') {
      ++i;
      takeStar(spec.precision);
    }
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') spec.precision += format[i++];
  }
  // Any 'l', 'h' and such are dropped because the conversions below add their own "ll" to match
  // the 64-bit values passed.
  while (i < format.size() && std::string_view("hlLqjzt").find(format[i]) != std::string_view::npos)
    ++i;  // length modifiers: the argument's own type decides
  // A format that ends inside a spec, such as "%5", throws with the tail from its '%'.
  if (i >= format.size()) InvalidFormat(format.substr(start));
  spec.conversion = format[i++];
  spec.source = format.substr(start, i - start);
  return spec;
}

AnsiString FormatInteger(const Spec& spec, const FormatArg& arg) {
  const std::string head = "%" + spec.flags + spec.width + spec.precision;
  const char c = spec.conversion;
  if (arg.kind != FormatArg::Kind::Int && arg.kind != FormatArg::Kind::UInt)
    InvalidFormat(spec.source);
  if (c == 'd' || c == 'i') {
    // A UInt under %d prints unsigned, so values above the signed 64-bit range do not show as
    // negative.
    if (arg.kind == FormatArg::Kind::UInt) return PrintOne(head + "llu", arg.u);
    return PrintOne(head + "lld", static_cast<long long>(arg.i));
  }
  if (c == 'c') {
    const std::int64_t code = arg.kind == FormatArg::Kind::Int ? arg.i : static_cast<std::int64_t>(arg.u);
    return PrintOne(head + "c", static_cast<int>(code));
  }
  unsigned long long u = arg.u;
  if (arg.kind == FormatArg::Kind::Int) {
    u = static_cast<unsigned long long>(arg.i);
    // A negative Int of 4 bytes or fewer is cut to 32 bits, so -1 under %x prints "ffffffff", not
    // sixteen f's.
    if (arg.size <= 4) u &= 0xFFFFFFFFull;  // as the argument's own width shows it
  }
  return PrintOne(head + "ll" + c, u);
}

AnsiString FormatOne(const Spec& spec, const FormatArg& arg) {
  const std::string head = "%" + spec.flags + spec.width + spec.precision;
  switch (spec.conversion) {
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c':
      return FormatInteger(spec, arg);
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': {
      double v = arg.f;
      // Floating conversions also take integer arguments, converted to double; text or pointer
      // arguments throw.
      if (arg.kind == FormatArg::Kind::Int) v = static_cast<double>(arg.i);
      else if (arg.kind == FormatArg::Kind::UInt) v = static_cast<double>(arg.u);
      else if (arg.kind != FormatArg::Kind::Float) InvalidFormat(spec.source);
      return PrintOne(head + spec.conversion, v);
    }
    case 's':
      if (arg.kind != FormatArg::Kind::Text) InvalidFormat(spec.source);
      // Copied to a std::string so %s gets a NUL-terminated buffer.
      return PrintOne(head + "s", std::string(arg.s).c_str());
    case 'p':
      if (arg.kind != FormatArg::Kind::Pointer) InvalidFormat(spec.source);
      return PrintOne(head + "p", arg.p);
    // Any other letter throws, 'n' included, so snprintf only ever sees the conversions listed
    // above.
    default:
      InvalidFormat(spec.source);
  }
}

}  // namespace

// Literal characters are copied and "%%" gives one '%'. Each spec consumes its '*' arguments, then
// one value. Too few arguments throws EConvertError, and arguments left over are ignored.
AnsiString FormatArgs(std::string_view format, const std::vector<FormatArg>& args) {
  AnsiString out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size();) {
    const char c = format[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i < format.size() && format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    const Spec spec = ParseSpec(format, i, args, next);
    // Checked after parsing, since '*' arguments have already been taken from next.
    if (next >= args.size())
      throw EConvertError("No argument for format '" + AnsiString(spec.source) + "'");
    out += FormatOne(spec, args[next++]);
  }
  return out;
}

// Gives 15 significant digits with trailing zeros removed, where value = 0.digits × 10^exponent.
// For 123.45, to_chars gives "1.23450000000000e+02", so digits are "12345" and exponent is 3.
// Zero, -0 included, returns empty digits with the sign kept.
Decimal ToDecimal(double value) {
  Decimal d;
  d.negative = std::signbit(value);
  value = std::fabs(value);
  if (value == 0) return d;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  const std::string text(buf, r.ptr);
  const std::size_t e = text.find('e');
  // Index 1 is the point that follows the first digit, so it is skipped.
  d.digits = text.substr(0, 1) + text.substr(2, e - 2);
  d.exponent = std::stoi(text.substr(e + 1)) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

}  // namespace vcl

AnsiString FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  const vcl::Decimal d = vcl::ToDecimal(value);
  if (d.digits.empty()) return "0";
  AnsiString out = d.negative ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  // Scientific outside the plain range: 1.5e20 has exponent 21 and gives "1.5E20"; 0.000012 has
  // exponent -4 and gives "1.2E-5", while 0.00012 (exponent -3) stays "0.00012".
  if (d.exponent > 15 || d.exponent < -3) {
    out += d.digits[0];
    if (n > 1) out += "." + d.digits.substr(1);
    out += "E" + std::to_string(d.exponent - 1);
  } else if (d.exponent <= 0) {
    out += "0." + std::string(static_cast<std::size_t>(-d.exponent), '0') + d.digits;
  } else if (d.exponent >= n) {
    out += d.digits + std::string(static_cast<std::size_t>(d.exponent - n), '0');
  } else {
    out += d.digits.substr(0, static_cast<std::size_t>(d.exponent)) + "." +
           d.digits.substr(static_cast<std::size_t>(d.exponent));
  }
  return out;
}
