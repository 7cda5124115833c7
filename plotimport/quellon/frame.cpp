// The library frame: the small exports, the output writer and the number conversions that
// every converter shares. Numbers never go through the C locale, so a host running under a
// decimal-comma locale gets the same text.
#include <charconv>
#include <cmath>
#include <cstring>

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
  // The shortest "%.3f" text is "0.000", five characters: the width of 5 never pads.
  const auto result = std::to_chars(out, out + 31, value, std::chars_format::fixed, 3);
  if (result.ec != std::errc()) {  // beyond 31 digits: no G-code host reads such a number
    std::memcpy(out, "0.000", 5);
    return 5;
  }
  return static_cast<std::size_t>(result.ptr - out);
}

GcodeWriter::GcodeWriter(const char* path) {
  if (path) file_ = std::fopen(path, "w");
}

GcodeWriter::~GcodeWriter() {
  if (!file_) return;
  if (!pending_.empty()) std::fwrite(pending_.data(), 1, pending_.size(), file_);
  std::fclose(file_);
}

void GcodeWriter::Text(std::string_view text) {
  if (!file_) return;
  pending_.append(text);
  if (pending_.size() >= kFlushBytes) {
    std::fwrite(pending_.data(), 1, pending_.size(), file_);
    pending_.clear();
  }
}

void GcodeWriter::Number(std::string_view prefix, double value) {
  if (!file_) return;
  char digits[32];
  const std::size_t length = FormatFixed3(value, digits);
  pending_.append(prefix);
  Text(std::string_view(digits, length));
}

long long FileSize(std::FILE* file) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  std::fseek(file, here, SEEK_SET);
  return size;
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
