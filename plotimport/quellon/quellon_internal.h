// What the converters and the parser share: the context's callbacks and run state, the
// G-code text writer and the locale-free number conversions.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "plotimport/quellon/quellon.h"

namespace quellon {

// π and the degree factors as the library has always rounded them.
inline constexpr double kPi = 3.1415926;
inline constexpr double kHalfPi = 1.5707963;
inline constexpr double kDegreesPerRadian = 57.2957804;
inline constexpr double kRadiansPerDegree = 0.01745329;

// The state word may be written by another thread while a conversion runs.
inline std::int32_t State(const ConversionContext* context) {
  return std::atomic_ref<const std::int32_t>(context->state).load(std::memory_order_relaxed);
}
inline void SetState(ConversionContext* context, std::int32_t state) {
  std::atomic_ref<std::int32_t>(context->state).store(state, std::memory_order_relaxed);
}

inline void Report(ConversionContext* context, MotionItem& item) {
  if (context->itemCallback) context->itemCallback(&item, context);
}

inline void Progress(ConversionContext* context, std::int32_t phase) {
  context->phase = phase;
  if (context->progressCallback) context->progressCallback(&context->phase);
}

// Input sizes and offsets as the context's 32-bit fields hold them.
inline std::int32_t Clamp32(long long value) {
  return value > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(value);
}

// Like the C runtime's atof: leading blanks, then the longest number; 0 when none.
double LeadingDouble(std::string_view text);
// Like atoi: leading blanks, a sign, digits; 0 when none; saturates at the int32 range.
std::int32_t LeadingInt(std::string_view text);
// "%5.3f" in the C locale, into out (room for kFixed3Room bytes); returns the length.
inline constexpr std::size_t kFixed3Room = 320;  // the largest double has 309 digits
std::size_t FormatFixed3(double value, char* out);

// The G-code output file; without a file (none asked for, or not creatable) it writes nothing,
// and a file whose writing fails is removed when the writer ends.
class GcodeWriter {
 public:
  explicit GcodeWriter(const char* path);
  ~GcodeWriter();
  GcodeWriter(const GcodeWriter&) = delete;
  GcodeWriter& operator=(const GcodeWriter&) = delete;

  void Text(std::string_view text);
  // Appends "<prefix><value>" with the value formatted "%5.3f".
  void Number(std::string_view prefix, double value);
  // Leaves the output empty and writes nothing more: a refused input leaves no half text.
  void Discard();

 private:
  void Flush();

  std::string path_;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

// Arc geometry on (x, y) points, angles in radians.
double PointDistance(ArcPoint p, ArcPoint q);
// Direction of the vector p to q; near-vertical and zero vectors get fixed answers.
double DirectionAngle(ArcPoint p, ArcPoint q);
// The angle opposite side c of the triangle with sides a, b, c.
double TriangleAngle(double a, double b, double c);
// Which side of the chord end-start the centre lies on; 0 when on it.
double ArcSideTest(ArcPoint centre, ArcPoint start, ArcPoint end);

// Opens an input file, sets total to its size and position to 0 and reports the start
// phase; null (and no report) when it cannot be opened.
std::FILE* OpenInput(const char* path, const char* mode, ConversionContext* context);
// The rest of the file followed by a zero byte (sizeHint: the bytes expected); false when
// memory is short.
bool ReadToEnd(std::FILE* file, std::size_t sizeHint, std::vector<char>& text);

}  // namespace quellon
