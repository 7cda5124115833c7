// The converters read files: each fuzz input is written to one temporary file per process.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plotimport/quellon/quellon.h"

namespace quellon_fuzz {

inline const std::string& InputPath() {
  static const std::string path = [] {
    std::string pattern = "/tmp/quellon-fuzz-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) close(fd);
    std::atexit([] { std::remove(InputPath().c_str()); });
    return pattern;
  }();
  return path;
}

inline bool WriteInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (!file) return false;
  const bool whole = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && whole;
}

// Touches every field a callback gets, so reading a wrong address shows under ASan.
inline std::int32_t TouchItem(MotionItem* item, ConversionContext* context) {
  volatile double sum = item->first.x + item->second.y + item->centre.z + item->cValue;
  (void)sum;
  return context->state;
}

inline ConversionContext Context() {
  ConversionContext context{};
  context.itemCallback = &TouchItem;
  context.xScale = 0.1;
  context.yScale = 0.1;
  return context;
}

}  // namespace quellon_fuzz
