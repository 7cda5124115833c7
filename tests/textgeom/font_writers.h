// Writers of small stroke fonts (".znf" with the code index "Chinese.set") and SHX shape
// fonts (".shx" with their ".~shx" index) for the tests, into the program folder's Fonts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fontwriters {

using Words = std::vector<std::uint16_t>;  // raw stroke words, pen-up and end words included

// The code index for the codes listed (each gets its own directory record; slot 0 is an
// empty glyph for every code not listed).
std::string StrokeIndex(const std::vector<std::uint16_t>& codes);
// A stroke font laid out for that index; codes without words get the empty glyph.
std::string StrokeFont(const std::vector<std::uint16_t>& codes,
                       const std::map<std::uint16_t, Words>& glyphs);
// Words for one stroke per entry, each a list of (x, y) points, ended by the end word.
Words Strokes(const std::vector<std::vector<std::pair<int, int>>>& strokes);

// A shape font holding the given definitions (command bytes, without the name byte) and
// its index file.
struct ShapeFont {
  std::string shx;
  std::string index;
};
ShapeFont MakeShapeFont(const std::map<std::uint16_t, std::vector<std::uint8_t>>& shapes);

// Writes data to Fonts\<name> in the program folder (name in GBK).
void WriteFont(const std::string& gbkName, const std::string& data);

}  // namespace fontwriters
