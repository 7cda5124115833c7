/*
 * Builds the bytes of small font files for the tests in memory and writes them under Fonts in the
 * program folder. Little-endian word helpers fill fixed-size index tables and growing font bodies.
 * StrokeIndex and StrokeFont share one layout, in which the i-th listed code's directory record
 * sits at byte 8*(i+1), so both must be given the same code list in the same order.
 */
#include "tests/textgeom/font_writers.h"

#include "platform/win/winencoding.h"
#include "tests/support/program_folder.h"

namespace fontwriters {
namespace {

// Writes the low 16 bits of v little-endian at byte at; the string must already reach at+1, since
// operator[] does not grow it.
void PutU16(std::string& data, std::size_t at, std::uint32_t v) {
  data[at] = static_cast<char>(v & 0xFF);
  data[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// Low word first, then high word, giving four little-endian bytes.
void PutU32(std::string& data, std::size_t at, std::uint32_t v) {
  PutU16(data, at, v & 0xFFFF);
  PutU16(data, at + 2, v >> 16);
}
void AppendU16(std::string& data, std::uint32_t v) {
  data.push_back(static_cast<char>(v & 0xFF));
  data.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

std::string StrokeIndex(const std::vector<std::uint16_t>& codes) {
  // 131072 bytes hold one 16-bit entry for every code 0 to 65535; unlisted codes stay 0 and so
  // point at record 0, the empty glyph.
  std::string index(131072, '\0');
  // Each listed code gets its record's offset 8*(i+1); for codes {0x2031, 0x2035}, the value 8
  // goes at byte 0x4062 and 16 at byte 0x406A.
  for (std::size_t i = 0; i < codes.size(); ++i) PutU16(index, 2u * codes[i], 8 * (i + 1));
  return index;
}

std::string StrokeFont(const std::vector<std::uint16_t>& codes,
                       const std::map<std::uint16_t, Words>& glyphs) {
  // One 8-byte directory record per listed code plus record 0; only the first four bytes of each
  // record are written.
  const std::size_t records = codes.size() + 1;
  std::string font(8 * records, '\0');
  // Record 0 holds the directory's size, which is where the empty glyph's single end word is
  // appended next.
  PutU32(font, 0, static_cast<std::uint32_t>(font.size()));
  AppendU16(font, 0xF1F1);  // the empty glyph
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto found = glyphs.find(codes[i]);
    if (found == glyphs.end()) {
      // A code with no glyph words points at the empty glyph right after the directory, at byte
      // 8*records.
      PutU32(font, 8 * (i + 1), 8 * static_cast<std::uint32_t>(records));
      continue;
    }
    // The record takes the current end of the file, then the glyph's words are appended there, so
    // glyphs follow one another in list order.
    PutU32(font, 8 * (i + 1), static_cast<std::uint32_t>(font.size()));
    for (const auto w : found->second) AppendU16(font, w);
  }
  return font;
}

Words Strokes(const std::vector<std::vector<std::pair<int, int>>>& strokes) {
  Words words;
  for (std::size_t s = 0; s < strokes.size(); ++s) {
    // The pen-up word goes only between strokes, never before the first one.
    if (s > 0) words.push_back(0xF0F0);
    for (const auto& [x, y] : strokes[s]) {
      // Coordinates are cast to 16 bits, so a negative value becomes its two's-complement word.
      words.push_back(static_cast<std::uint16_t>(x));
      words.push_back(static_cast<std::uint16_t>(y));
    }
  }
  // The end word is always added, so Strokes({}) gives just {0xF1F1}.
  words.push_back(0xF1F1);
  return words;
}

ShapeFont MakeShapeFont(const std::map<std::uint16_t, std::vector<std::uint8_t>>& shapes) {
  ShapeFont font;
  font.shx = "AutoCAD-86 shapes 1.0\r\n\x1A";
  // 393210 bytes are 65535 entries of 6 bytes each: a 16-bit length followed by a 32-bit offset
  // into the shx data.
  font.index.assign(393210, '\0');
  for (const auto& [code, bytes] : shapes) {
    // The offset points at the shape's name byte, not at its first command byte.
    const auto offset = static_cast<std::uint32_t>(font.shx.size());
    font.shx.push_back('\0');  // the empty shape name
    font.shx.append(bytes.begin(), bytes.end());
    // The length counts the empty name byte plus the command bytes.
    PutU16(font.index, 6u * code, static_cast<std::uint32_t>(bytes.size() + 1));
    PutU32(font.index, 6u * code + 2, offset);
  }
  return font;
}

void WriteFont(const std::string& gbkName, const std::string& data) {
  // The name is converted from GBK to UTF-8 to form the path.
  testsupport::WriteProgramFile("Fonts/" + win::GbkToUtf8(gbkName), data);
}

}  // namespace fontwriters
