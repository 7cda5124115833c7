// Placeable metafiles through the importer.
#include "document/object_data.h"
#include "document/wmf_import.h"
#include "tests/support/fuzz_support.h"

// Writes each input to fuzz.wmf and imports it into an object scoped so that it is destroyed
// before the program folder is cleared for the next input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = fuzzsupport::ProgramFolder();
  fuzzsupport::WriteProgramFile("fuzz.wmf", {reinterpret_cast<const char*>(data), size});
  {
    CObjectData object;
    ReadWmfFile(&object, folder + "fuzz.wmf", nullptr);
  }
  fuzzsupport::ClearProgramFolder();
  return 0;
}
