// Straight text of text, serial and date objects: MakeText builds the curves of a text in
// the object's own frame (first line's reference point at the origin) from its settings;
// AddTrueTypeChar turns one TrueType or SHX character into its fills and outlines.
#pragma once

#include <cstdint>

#include "platform/win/wintypes.h"
#include "textgeom/polyline_array.h"

class CObjectData;

// True for a FontName whose extension, in any case, is ".znf".
bool IsStrokeFontName(const AnsiString& fontName);
// Every curve of the object as one PolylineArray.
PolylineArray ObjectCurvesToPolylines(const CObjectData& object);

// The font file (its name in the Fonts folder) that text in the object's stroke or SHX
// font needs and that cannot be read here; empty when none is missing. TrueType faces are
// never missing: the font service substitutes them.
AnsiString MissingFontFile(const CObjectData& object, const AnsiString& text);

// The characters of text that the object's TrueType face holds no glyph for (GBK, each
// once); empty for stroke and SHX fonts, for kinds without text, and when none is lacking.
AnsiString MissingFaceCharacters(const CObjectData& object, const AnsiString& text);

// Appends the text's curves. Stroke fonts (".znf") are laid out cell by cell (flag 1: the
// unfitted scale); TrueType and SHX text is fitted so that its letter "A" is TextHeight
// millimetres tall. An empty text adds nothing.
void MakeText(CObjectData* object, const AnsiString& text, std::uint8_t flag);

// One character at size (tenths of a millimetre) at penX on line lineY (micrometres): the
// hatch lines of the object's fills, then the outlines; penX advances. angle only decides
// whether the first fill's step is divided by the cosine (not when it is exactly 90).
void AddTrueTypeChar(CObjectData* object, const AnsiString& fontName, std::int32_t code,
                     std::uint8_t charSet, std::int32_t size, std::int32_t weight,
                     std::uint8_t italic, std::int32_t escapement, double lineY, double& penX,
                     double angle, double spacing);

// Adds the fills and outlines of an outline already built (shared with arc text and
// graduation labels); an angle of 180 or more, or of 0 or less, counts as 0.
void AddCharFillsAndOutlines(CObjectData* object, const PolylineArray& outline,
                             double angle);
