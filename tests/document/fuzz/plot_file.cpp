// HPGL plot files of both dialects, read into a document as the import command does.
#include "document/lay_data.h"
#include "document/plot_import.h"
#include "tests/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = fuzzsupport::ProgramFolder();
  fuzzsupport::WriteProgramFile("fuzz.plt", {reinterpret_cast<const char*>(data), size});
  ActiveDocument = new CLayData;
  ActiveDocument->AddObject(0, 0, 0, nullptr);
  ReadPlotFile(ActiveDocument->ObjectAt(0), folder + "fuzz.plt");
  delete ActiveDocument;
  ActiveDocument = nullptr;
  fuzzsupport::ClearProgramFolder();
  return 0;
}
