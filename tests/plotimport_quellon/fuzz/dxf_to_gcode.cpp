// Fuzz harness: any bytes as a DXF file through the DXF to G-code converter.
#include "tests/plotimport_quellon/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!quellon_fuzz::WriteInput(data, size)) return 0;
  ConversionContext context = quellon_fuzz::Context();
  RV_DXF2CNC_FILE(quellon_fuzz::InputPath().c_str(), "/dev/null", &context);
  return 0;
}
