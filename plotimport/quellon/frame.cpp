// The library frame: the small exports, the output writer and the number conversions that
// every converter shares. Numbers never go through the C locale, so a host running under a
// decimal-comma locale gets the same text.
#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "plotimport/quellon/decimal_exponent.h"
#include "plotimport/quellon/quellon_internal.h"

namespace quellon {
namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

double LeadingDouble(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos < text.size() && text[pos] == '+') ++pos;
  double value = 0;
  const auto result = std::from_chars(text.data() + pos, text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // As atof: too small a magnitude is 0, too large one is infinite (and refused later).
    const std::string_view number = text.substr(pos, static_cast<std::size_t>(result.ptr - text.data()) - pos);
    const double sign = number.front() == '-' ? -1.0 : 1.0;
    return DecimalExponent(number) < 0 ? sign * 0.0 : sign * HUGE_VAL;
  }
  return result.ec == std::errc() ? value : 0.0;
}


std::int32_t LeadingInt(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  long long value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    value = value * 10 + (text[pos] - '0');
    if (value > INT32_MAX) value = INT32_MAX + 1LL;  // saturated; stays there
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  return static_cast<std::int32_t>(value);
}

std::size_t FormatFixed3(double value, char* out) {
  // Most coordinates are far from a rounding tie: thousandths by integer arithmetic. Near a
  // tie, and for large or odd values, the exact conversion decides as printf would.
  const double scaled = value * 1000;
  if (std::fabs(scaled) < 1e15) {
    const double rounded = std::nearbyint(scaled);
    if (std::fabs(std::fabs(scaled - rounded) - 0.5) > 1e-3) {
      long long thousandths = static_cast<long long>(rounded);
      char* p = out;
      if (thousandths < 0 || (thousandths == 0 && std::signbit(value))) *p++ = '-';
      if (thousandths < 0) thousandths = -thousandths;
      p = std::to_chars(p, p + 24, thousandths / 1000).ptr;
      const int fraction = static_cast<int>(thousandths % 1000);
      *p++ = '.';
      *p++ = static_cast<char>('0' + fraction / 100);
      *p++ = static_cast<char>('0' + fraction / 10 % 10);
      *p++ = static_cast<char>('0' + fraction % 10);
      return static_cast<std::size_t>(p - out);
    }
  }
  const auto result = std::to_chars(out, out + kFixed3Room - 1, value, std::chars_format::fixed, 3);
  std::size_t length = static_cast<std::size_t>(result.ptr - out);
  if (length < 5) {  // "inf", "nan": printf pads to the width of 5
    std::memmove(out + 5 - length, out, length);
    std::memset(out, ' ', 5 - length);
    length = 5;
  }
  return length;
}

GcodeWriter::GcodeWriter(const char* path) {
  if (path) file_ = std::fopen(path, "w");
  if (file_) path_ = path;
  if (file_) buffer_.resize(kFlushBytes + kFixed3Room + 64);
}

GcodeWriter::~GcodeWriter() {
  if (!file_) return;
  Flush();
  // A write that broke off (a full disk) leaves no half text to be read as the whole: the
  // file goes, as when it could not be created. Only a plain file is removed.
  struct stat info {};
  const bool plain = fstat(fileno(file_), &info) == 0 && S_ISREG(info.st_mode);
  if (std::fclose(file_) != 0) failed_ = true;
  if (failed_ && plain) std::remove(path_.c_str());
}

void GcodeWriter::Discard() {
  if (!file_) return;
  std::fclose(file_);
  file_ = std::fopen(path_.c_str(), "w");
  if (file_) std::fclose(file_);
  file_ = nullptr;
  used_ = 0;
}

void GcodeWriter::Flush() {
  if (used_ && std::fwrite(buffer_.data(), 1, used_, file_) != used_) failed_ = true;
  used_ = 0;
}

void GcodeWriter::Text(std::string_view text) {
  if (!file_) return;
  if (used_ + text.size() > buffer_.size()) {
    Flush();
    if (text.size() > buffer_.size()) {
      if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, text.data(), text.size());
  used_ += text.size();
}

void GcodeWriter::Number(std::string_view prefix, double value) {
  if (!file_) return;
  Text(prefix);
  if (used_ + kFixed3Room > buffer_.size()) Flush();
  used_ += FormatFixed3(value, buffer_.data() + used_);
  if (used_ >= kFlushBytes) Flush();
}

std::FILE* OpenInput(const char* path, const char* mode, ConversionContext* context) {
  std::FILE* file = path ? std::fopen(path, mode) : nullptr;
  if (!file) return nullptr;
  long long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  std::rewind(file);
  context->total = Clamp32(size < 0 ? 0 : size);
  context->position = 0;
  Progress(context, kQuellonPhaseStart);
  return file;
}

bool ReadToEnd(std::FILE* file, std::size_t sizeHint, std::vector<char>& text) {
  try {
    text.assign(sizeHint + 1, '\0');  // one read when the hint is the file's size
    std::size_t used = 0;
    for (;;) {
      used += std::fread(text.data() + used, 1, text.size() - used, file);
      if (used < text.size()) break;
      text.resize(text.size() * 2);
    }
    text.resize(used + 1);
    text[used] = '\0';
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace quellon

extern "C" {

std::int32_t RV_GET_AXIS(std::int32_t axes, std::int16_t* numbers) {
  const auto bits = static_cast<std::uint32_t>(axes);
  std::int32_t count = 0;
  for (std::int16_t bit = 0; bit < 32; ++bit)
    if (bits & (1u << bit)) numbers[count++] = bit;
  return count;
}

std::int32_t RV_DELAY() { return 0; }

std::int32_t RV_PROCESS_MSG() { return 0; }

}  // extern "C"
