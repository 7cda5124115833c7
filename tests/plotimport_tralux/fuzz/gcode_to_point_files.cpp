// Fuzz harness: any bytes as the G-code text "temp.tg" turned into hand-over text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plotimport/tralux/handover_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tralux::PointFilesOfGcode(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
