// Stroke fonts with their code index "Chinese.set". Input: a count n, n index entries (a
// glyph code and the file offset of its directory record, 16 bits each), then the ".znf".
// A text of every listed code that is a character (and "A", whose glyph the layout
// measures) is laid out in both scales.
#include "document/field_size.h"
#include "document/object_data.h"
#include "tests/support/fuzz_support.h"
#include "textgeom/font_files.h"
#include "textgeom/stroke_font.h"
#include "textgeom/stroke_text.h"

namespace {

void AppendCharacter(std::string& text, std::uint16_t code) {
  const auto lead = static_cast<std::uint8_t>(code >> 8), low = static_cast<std::uint8_t>(code);
  if (lead == 0x20 && low >= 0x20 && low < 0x80) {
    text += static_cast<char>(low);
  } else if (lead >= 0x81 && lead <= 0xFE && low >= 0x40 && low != 0x7F && low != 0xFF) {
    text += static_cast<char>(lead);
    text += static_cast<char>(low);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::InputReader input(data, size);
  const int entries = input.Byte();
  std::string index, text = "A";
  for (int i = 0; i < entries; ++i) {
    const std::uint16_t code = input.Word(), record = input.Word();
    const std::size_t at = 2 * static_cast<std::size_t>(code);
    if (index.size() < at + 2) index.resize(at + 2, '\0');
    index[at] = static_cast<char>(record);
    index[at + 1] = static_cast<char>(record >> 8);
    AppendCharacter(text, code);
  }
  fuzzsupport::WriteProgramFile("Fonts/Chinese.set", index);
  fuzzsupport::WriteProgramFile("Fonts/\xcb\xce\xcc\xe5.znf", input.Rest());  // 宋体.znf
  FieldWidthUm = 110000;
  for (std::uint8_t flag : {0, 1}) {
    const FontFileScope scope;  // as while a text is built: each file read once
    CObjectData object;
    object.Kind = okText;
    object.FontName = "\xcb\xce\xcc\xe5.znf";
    MakeStrokeText(&object, text, flag);
    double height = 0;
    MeasureStrokeText(&object, text, height);
  }
  fuzzsupport::ClearProgramFolder();
  return 0;
}
