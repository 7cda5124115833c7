// SHX shape fonts: ".shx" files of the Fonts folder with the index file the font manager
// writes beside them (name less its last four characters, plus ".~shx"). A character's
// shape definition is interpreted into polylines, then fitted into the box of the same
// character of the TrueType face named like the font without ".shx".
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/wintypes.h"
#include "textgeom/polyline_array.h"

inline constexpr std::size_t kShapeIndexEntrySize = 6;
inline constexpr std::int32_t kShapeIndexEntries = 65535;
inline constexpr std::size_t kShapeIndexFileSize = kShapeIndexEntrySize * kShapeIndexEntries;
// Sub-shapes nest at most this deep, so a shape that calls itself ends.
inline constexpr int kMaxShapeDepth = 16;
// What one glyph may cost, its sub-shapes included: a shape calling itself a few times
// would otherwise run thousands of millions of times within the depth. A glyph that needs
// more is broken and gives no SHX glyph.
inline constexpr std::size_t kMaxShapeCommandBytes = 1 << 16;
inline constexpr std::size_t kMaxShapePoints = 1 << 16;

// The character placed as CharOutline places TrueType glyphs, pen advanced by the widths
// of the same-named face; outline is replaced.
void ShapeCharOutline(const AnsiString& fontName, std::int32_t code, double size, double lineY,
                      double& penX, PolylineArray& outline);
// The SHX glyph in the box of the same-named TrueType glyph (em height 1000), or that
// TrueType outline when the font has no shape for the code.
void ShapeGlyphFitted(const AnsiString& fontName, std::int32_t code, PolylineArray& outline);
// The raw SHX glyph in shape units (y down); empty when there is none.
void LoadShapeGlyph(const AnsiString& fontName, std::int32_t code, PolylineArray& outline);
// False (length 0) when the index holds no entry for the code.
bool ReadShapeIndexEntry(std::int32_t code, const std::string& index, std::uint16_t& length,
                         std::uint32_t& offset);
// Appends the polylines of one shape, moving (x, y) and changing scale as the shape does;
// appends nothing when the shape exceeds the glyph's budget.
void ShapeFontInterpreter(std::int32_t code, const std::string& shx, const std::string& index,
                          double& scale, double& x, double& y, PolylineArray& outline);
void ScalePolylines(PolylineArray& outline, double factor);
int HexDigitValue(char c);

// The index file of a shape font at a system path.
AnsiString ShapeIndexPath(const AnsiString& shxPath);
// The TrueType face a shape font is fitted to: its name less the last four characters.
AnsiString ShapeFaceName(const AnsiString& fontName);
