// Fuzz harness: any bytes as a G-code text, handed over by its exact length (no final
// zero byte, so reading past it shows under ASan).
#include <vector>

#include "tests/plotimport_quellon/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 20) return 0;
  std::vector<char> text(data, data + size);
  ConversionContext context = quellon_fuzz::Context();
  RV_ASSAY_CNC_BUFFER(text.data(), static_cast<std::int32_t>(text.size()), &context);
  return 0;
}
