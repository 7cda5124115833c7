// The plot library's hand-over files: the input's first line is "temp.get", the rest
// "temp.bin".
#include <string_view>

#include "document/lay_data.h"
#include "document/plot_handover.h"
#include "tests/support/fuzz_support.h"

// Splits the fuzz input at its first newline: the part before becomes temp.get and the rest
// temp.bin, which is not written when there is no newline. The import fills the first object of a
// new active document, which is then deleted and the program folder cleared.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::ProgramFolder();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nl = input.find('\n');
  fuzzsupport::WriteProgramFile("temp.get", input.substr(0, nl));
  if (nl != std::string_view::npos) fuzzsupport::WriteProgramFile("temp.bin", input.substr(nl + 1));
  ActiveDocument = new CLayData;
  ActiveDocument->AddObject(0, 0, 0, nullptr);
  ImportPlotLibraryOutput(ActiveDocument->ObjectAt(0));
  delete ActiveDocument;
  ActiveDocument = nullptr;
  fuzzsupport::ClearProgramFolder();
  return 0;
}
