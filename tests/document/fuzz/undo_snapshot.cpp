// Undo snapshots, read into a document with the real text and barcode geometry; a snapshot
// that reads is written and read again.
#include "document/lay_data.h"
#include "document/globals.h"
#include "tests/support/fuzz_support.h"
#include "textgeom/textgeom.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = fuzzsupport::ProgramFolder();
  RegisterTextGeometry();
  fuzzsupport::WriteProgramFile("His/1.his", {reinterpret_cast<const char*>(data), size});
  {
    CLayData document;
    if (document.ReadSnapshot(folder + "His/1.his") == 0 &&
        document.WriteSnapshot(folder + "His/2.his") == 0) {
      CLayData again;
      again.ReadSnapshot(folder + "His/2.his");
    }
  }
  fuzzsupport::ClearProgramFolder();
  return 0;
}
