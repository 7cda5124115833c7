// One character of a TrueType face as closed polylines in document micrometres, placed at
// a pen position on a text line, and the pen's advance. Outlines are read at em height
// 1000 and scaled afterwards; names containing ".shx" go to the shape fonts, ".znf" names
// give nothing (stroke fonts are laid out elsewhere).
#pragma once

#include <cstdint>

#include "platform/gdi/wingdi.h"
#include "platform/win/wintypes.h"
#include "textgeom/polyline_array.h"

struct GlyphPoint {
  double x = 0;
  double y = 0;
};

// The character placed at penX on line lineY at size (tenths of a millimetre); penX advances
// by |A| + B + |C|. outline is replaced.
void CharOutline(const AnsiString& fontName, std::int32_t code, std::uint8_t charSet,
                 std::int32_t size, std::int32_t weight, std::uint8_t italic,
                 std::int32_t escapement, double lineY, double& penX, PolylineArray& outline);
// The same with the TrueType outline turned by angle degrees about the glyph origin first.
void CharOutlineRotated(double angle, const AnsiString& fontName, std::int32_t code,
                        std::uint8_t charSet, std::int32_t size, std::int32_t weight,
                        std::uint8_t italic, std::int32_t escapement, double lineY,
                        double& penX, PolylineArray& outline);
// The raw outline at em height 1000, one closed polyline per contour; empty when the face
// has no outline for the code.
void GlyphOutlineToPolylines(const AnsiString& faceName, std::int32_t code, std::uint8_t charSet,
                             std::int32_t weight, std::uint8_t italic, std::int32_t escapement,
                             PolylineArray& outline);
// Integer words only (rounded down), times 100, y turned to grow downwards.
GlyphPoint GlyphPointFromFixed(FIXED x, FIXED y);
// A, B and C widths at height, times 100 (micrometres at the sizes the layout uses).
void CharAbcWidths(const AnsiString& faceName, std::int32_t code, std::uint8_t charSet,
                   std::int32_t height, std::int32_t weight, std::uint8_t italic,
                   std::int32_t escapement, double& a, double& b, double& c);
// Appends 2^depth points of the quadratic piece p0-p1-p2, ending in p2 (p0 is not appended).
void SubdivideQuadSpline(GlyphPoint p0, GlyphPoint p1, GlyphPoint p2, int depth,
                         std::vector<double>& out);
void SetPointPair(GlyphPoint& point, double x, double y);
// Scales by size / 1000, then moves the left edge to penX and adds lineY to every y.
void PlaceGlyph(PolylineArray& outline, double size, double penX, double lineY);

// The em height at size (tenths of a millimetre) of the face in micrometres: what a text
// is fitted to when its reference letter has no outline. 0 when the face has no metrics.
double FaceNominalHeight(const AnsiString& faceName, std::int32_t size);

// The characters of text (GBK, each once, in text order) that the face holds no glyph for;
// line breaks and blanks are no characters here. Empty when the face holds them all.
AnsiString CharactersTheFaceLacks(const AnsiString& faceName, const AnsiString& text,
                                  std::uint8_t charSet, std::uint8_t italic);

// The one device context the text geometry measures in (GUI thread).
HDC TextDeviceContext();
