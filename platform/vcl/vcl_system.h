// The class library's run-time helpers: exceptions, number and text conversion, dates and
// file names. Every conversion is locale-free ('.' as decimal separator) whatever locale the
// process or Qt has set; texts are GBK bytes (AnsiString).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/win/wintypes.h"

// ---- Exceptions -------------------------------------------------------------------------

// Root of the class library's exceptions; Message is what the exception box shows.
class Exception : public std::exception {
 public:
  explicit Exception(AnsiString message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  virtual AnsiString ClassName() const { return "Exception"; }
  AnsiString Message;
};

#define BREVIX_VCL_EXCEPTION(name, base)                              \
  class name : public base {                                           \
   public:                                                             \
    using base::base;                                                  \
    AnsiString ClassName() const override { return #name; }            \
  }

BREVIX_VCL_EXCEPTION(EConvertError, Exception);
BREVIX_VCL_EXCEPTION(EStringListError, Exception);
BREVIX_VCL_EXCEPTION(EInOutError, Exception);
BREVIX_VCL_EXCEPTION(EFOpenError, Exception);
BREVIX_VCL_EXCEPTION(EFCreateError, Exception);
BREVIX_VCL_EXCEPTION(EInvalidOperation, Exception);
BREVIX_VCL_EXCEPTION(ERegistryException, Exception);
BREVIX_VCL_EXCEPTION(EIniFileException, Exception);

// ---- Sets ------------------------------------------------------------------------------

// The class library's small sets of enumeration values (TShiftState, TFontStyles).
template <typename E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> values) {
    for (E v : values) bits_ |= Bit(v);
  }
  constexpr bool Contains(E v) const { return (bits_ & Bit(v)) != 0; }
  constexpr TSet& operator<<(E v) { bits_ |= Bit(v); return *this; }
  constexpr TSet& operator>>(E v) { bits_ &= ~Bit(v); return *this; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr void Clear() { bits_ = 0; }
  constexpr bool operator==(const TSet&) const = default;

 private:
  static constexpr std::uint32_t Bit(E v) { return std::uint32_t{1} << static_cast<int>(v); }
  std::uint32_t bits_ = 0;
};

// ---- Formatted text ---------------------------------------------------------------------

namespace vcl {

// One argument of Format, taken by value so that AnsiString and literals both work.
struct FormatArg {
  enum class Kind { Int, UInt, Float, Text, Pointer } kind;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double f = 0;
  std::string_view s;
  const void* p = nullptr;
  unsigned char size = 8;  // bytes of an integer argument

  template <typename T>
  FormatArg(const T& v) {  // NOLINT: implicit on purpose
    if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) size = sizeof(T);
    if constexpr (std::is_same_v<T, bool>) {
      kind = Kind::Int, i = v;
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
      kind = Kind::Int, i = v;
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
      kind = Kind::UInt, u = static_cast<std::uint64_t>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
      kind = Kind::Float, f = v;
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      kind = Kind::Text, s = std::string_view(v);
    } else {
      static_assert(std::is_pointer_v<T>, "Format: argument type not supported");
      kind = Kind::Pointer, p = v;
    }
  }
  FormatArg(char* v) : kind(Kind::Text), s(v ? v : "") {}
  FormatArg(const char* v) : kind(Kind::Text), s(v ? v : "") {}
};

AnsiString FormatArgs(std::string_view format, const std::vector<FormatArg>& args);

}  // namespace vcl

// printf-style formatting (%d %i %u %x %X %o %c %s %f %e %g %%, flags, width, precision,
// '*' width) with '.' as the decimal separator. A conversion that does not fit its argument,
// or a missing argument, raises EConvertError.
template <typename... Args>
AnsiString Format(std::string_view format, const Args&... args) {
  return vcl::FormatArgs(format, {vcl::FormatArg(args)...});
}

// ---- Numbers and text -------------------------------------------------------------------

AnsiString IntToStr(std::int64_t value);
AnsiString IntToHex(std::int64_t value, int digits);
// The class library's general format: 15 significant digits, fixed point unless the
// exponent is above 15 or below -4 ("1E20", "1.5E-5"), no trailing zeros.
AnsiString FloatToStr(double value);
// The class library's picture format: '0' and '#' digit places, '.', ',' thousands,
// "E+"/"E-" exponents, quoted literals and ';' sections (positive;negative;zero).
AnsiString FormatFloat(std::string_view format, double value);

// Decimal (or '$'/"0x" hexadecimal) 32-bit integer, blanks allowed before it; EConvertError
// "'<text>' is not a valid integer value" otherwise.
int StrToInt(const AnsiString& text);
std::int64_t StrToInt64(const AnsiString& text);
int StrToIntDef(const AnsiString& text, int fallback);
// Decimal number with optional exponent, blanks allowed around it; EConvertError
// "'<text>' is not a valid floating point value" otherwise.
double StrToFloat(const AnsiString& text);
double StrToFloatDef(const AnsiString& text, double fallback);
bool TryStrToInt(const AnsiString& text, int& value);
bool TryStrToFloat(const AnsiString& text, double& value);

// Trim drops characters up to ' ' (controls included) at either end.
AnsiString Trim(const AnsiString& text);
AnsiString TrimLeft(const AnsiString& text);
AnsiString TrimRight(const AnsiString& text);
// Case rules on GBK text: ASCII letters only, never the trail byte of a two-byte character.
AnsiString UpperCase(const AnsiString& text);
AnsiString LowerCase(const AnsiString& text);
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

// ---- Dates ------------------------------------------------------------------------------

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

// Local date and time; tests replace the clock with vcl::SetNowFunction.
TDateTime Now();
TDateTime Date();
TDateTime Time();
TDateTime EncodeDate(WORD year, WORD month, WORD day);
TDateTime EncodeTime(WORD hour, WORD minute, WORD second, WORD msec);
void DecodeDate(TDateTime value, WORD& year, WORD& month, WORD& day);
void DecodeTime(TDateTime value, WORD& hour, WORD& minute, WORD& second, WORD& msec);
// Format letters of the class library: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss
// z zzz am/pm c, '/' and ':' separators, "..." and '...' literals. Fixed settings: short
// date "yyyy-m-d", long time "h:nn:ss", separators '-' and ':'.
AnsiString FormatDateTime(std::string_view format, TDateTime value);
// Short date, and the long time unless the time is midnight.
AnsiString DateTimeToStr(TDateTime value);
AnsiString DateToStr(TDateTime value);
AnsiString TimeToStr(TDateTime value);

namespace vcl {
// Replaces the clock behind Now (an empty function restores the real clock).
void SetNowFunction(std::function<TDateTime()> now);
}  // namespace vcl

// ---- File names and files ---------------------------------------------------------------
// Names take '\' or '/' as folder separators; file-system calls resolve them through
// win::ResolvePath.

AnsiString ExtractFilePath(const AnsiString& name);
AnsiString ExtractFileDir(const AnsiString& name);
AnsiString ExtractFileName(const AnsiString& name);
AnsiString ExtractFileExt(const AnsiString& name);
AnsiString ChangeFileExt(const AnsiString& name, const AnsiString& ext);
bool FileExists(const AnsiString& name);
bool DirectoryExists(const AnsiString& name);
bool CreateDir(const AnsiString& name);
