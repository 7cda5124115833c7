// SHX shape fonts. Input: a count n, the index entries of codes 0 to n-1 (6 bytes each),
// then the ".shx" file; every code of the index is drawn from the two files.
#include "tests/support/fuzz_support.h"
#include "textgeom/font_files.h"
#include "textgeom/shape_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::InputReader input(data, size);
  const int codes = input.Byte();
  const std::string_view index = input.Take(static_cast<std::size_t>(codes) * kShapeIndexEntrySize);
  fuzzsupport::WriteProgramFile("Fonts/fuzz.~shx", index);
  fuzzsupport::WriteProgramFile("Fonts/fuzz.shx", input.Rest());
  PolylineArray outline;
  const FontFileScope scope;  // as while a text is built: each file read once
  for (int code = 0; code < codes; ++code) LoadShapeGlyph("fuzz.shx", code, outline);
  fuzzsupport::ClearProgramFolder();
  return 0;
}
