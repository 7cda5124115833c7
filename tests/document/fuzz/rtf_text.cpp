// The plain text of the rich text that older drawings carry.
#include "document/rtf_text.h"
#include "tests/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RtfPlainText(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
