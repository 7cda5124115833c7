// The shape index the font manager builds for a ".shx" file. Input: the file. The index is
// built, then the first shapes it names are drawn through it.
#include <cstdint>
#include <string>

#include "textgeom/font_manager.h"
#include "textgeom/shape_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string shx(reinterpret_cast<const char*>(data), size);
  std::string index;
  if (!ShapeIndexOf(shx, index)) return 0;
  if (index.size() != kShapeIndexFileSize) __builtin_trap();
  int drawn = 0;
  for (std::int32_t code = 0; code < kShapeIndexEntries && drawn < 64; ++code) {
    std::uint16_t length = 0;
    std::uint32_t offset = 0;
    if (!ReadShapeIndexEntry(code, index, length, offset)) continue;
    ++drawn;
    PolylineArray outline;
    double scale = 1, x = 0, y = 0;
    ShapeFontInterpreter(code, shx, index, scale, x, y, outline);
  }
  return 0;
}
