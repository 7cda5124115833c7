// Drawing files of all three versions, loaded with the real text and barcode geometry; a
// drawing that loads is saved and loaded again.
#include "document/lay_data.h"
#include "document/globals.h"
#include "tests/support/fuzz_support.h"
#include "textgeom/textgeom.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = fuzzsupport::ProgramFolder();
  RegisterTextGeometry();
  fuzzsupport::WriteProgramFile("fuzz.vq", {reinterpret_cast<const char*>(data), size});
  {
    CLayData document;
    const std::int32_t result = document.Load(folder + "fuzz.vq", 0);
    if (result == 0 && document.Save(folder + "again.vq") == 0) {
      CLayData again;
      again.Load(folder + "again.vq", 0);
    }
  }
  fuzzsupport::ClearProgramFolder();
  return 0;
}
