// Stroke fonts: ".znf" files of the Fonts folder, single-line glyphs of integer points
// found through the shared code index "Chinese.set"; glyph codes, metrics, adding a glyph
// to an object as polylines, and the catalogue StrokeFontList.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/wintypes.h"

class CObjectData;

inline constexpr std::uint16_t kStrokePenUp = 0xF0F0;
inline constexpr std::uint16_t kStrokeGlyphEnd = 0xF1F1;

// Appends the font files of the Fonts folder to StrokeFontList: the ".znf" files, then
// the ".shx" files, each group in name order, in lower case, each name once.
void LoadStrokeFontList();
// The names LoadStrokeFontList appends.
std::vector<AnsiString> ScanStrokeFonts();

std::uint16_t StrokeCodeOfByte(std::uint8_t b);
std::uint16_t StrokeCodeOfPair(std::uint8_t lead, std::uint8_t trail);

// The glyph's 8-byte directory record (low word: offset of its stroke words); 0 when the
// index or the font file cannot be read there.
std::uint64_t StrokeGlyphEntry(const AnsiString& fontPath, std::uint16_t code);
// Over all points of the glyph; 0 and 0 for a glyph without points or an unreadable font.
void StrokeGlyphMaxXMinY(const AnsiString& fontPath, std::uint16_t code, std::int32_t& maxX,
                         std::int32_t& minY);
void StrokeGlyphMinXMaxY(const AnsiString& fontPath, std::uint16_t code, std::int32_t& minX,
                         std::int32_t& maxY);
std::int32_t StrokeGlyphWidth(const AnsiString& fontPath, std::uint16_t code);
// The lift b of the baseline of a glyph drawn at k times its size: the height of the
// font's "A" times 1 - k, so that shrunk glyphs keep their tops; 0 for k = 1.
double StrokeBaselineLift(const AnsiString& fontPath, double k);
// Appends the glyph's strokes to object, point (x, y) at s * (x0 + k x) * 1000,
// s * (y0 + k y + b) * 1000 micrometres (b: StrokeBaselineLift). Returns 0.
int AddStrokeGlyph(CObjectData* object, const AnsiString& fontPath, std::uint16_t code,
                   double x0, double y0, double s, double k);

// The glyph's strokes as signed coordinate words, x, y, x, y ...; a glyph runs to its end
// word or to the end of the file, whichever comes first. False when the font is unreadable.
bool ReadStrokeGlyph(const AnsiString& fontPath, std::uint16_t code,
                     std::vector<std::vector<std::int16_t>>& strokes);
