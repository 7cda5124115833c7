// The part of Windows GDI that TrueType text geometry calls: fonts created by face name,
// a device context that selects them, glyph outlines in the native record format, ABC
// widths, text metrics, font enumeration and registration of font files. Built on
// FreeType and fontconfig; character codes are GBK (a two-byte code is lead * 256 + trail).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/wintypes.h"

using HGDIOBJ = void*;
struct HFONT__;
using HFONT = HFONT__*;
struct HDC__;
using HDC = HDC__*;
using LPCSTR = const char*;

inline constexpr DWORD GDI_ERROR = 0xFFFFFFFF;

// Glyph outline formats and flags.
inline constexpr UINT GGO_METRICS = 0;
inline constexpr UINT GGO_NATIVE = 2;
inline constexpr UINT GGO_GLYPH_INDEX = 0x0080;
inline constexpr UINT GGO_UNHINTED = 0x0100;

inline constexpr DWORD TT_POLYGON_TYPE = 24;
inline constexpr WORD TT_PRIM_LINE = 1;
inline constexpr WORD TT_PRIM_QSPLINE = 2;

inline constexpr int LF_FACESIZE = 32;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE GB2312_CHARSET = 134;
inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;  // set for variable-pitch fonts, as in GDI
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;

// 16.16 fixed point: value + fract / 65536.
struct FIXED {
  WORD fract;
  SHORT value;
};
struct POINTFX {
  FIXED x;
  FIXED y;
};
struct POINT {
  LONG x;
  LONG y;
};
struct MAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
};
struct GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;
  SHORT gmCellIncX;
  SHORT gmCellIncY;
};
struct ABC {
  int32_t abcA;
  UINT abcB;
  int32_t abcC;
};
// The records of a GGO_NATIVE buffer. The buffer is a little-endian byte stream: for each
// contour a polygon header (cb counts the header and all its curves), then curve records
// of 4 + 8 * cpfx bytes; read it with the codecs below, never by casting.
struct TTPOLYGONHEADER {
  DWORD cb;
  DWORD dwType;
  POINTFX pfxStart;
};
struct TTPOLYCURVE {
  WORD wType;
  WORD cpfx;
  POINTFX apfx[1];
};
struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

static_assert(sizeof(FIXED) == 4 && sizeof(POINTFX) == 8 && sizeof(MAT2) == 16);
static_assert(sizeof(GLYPHMETRICS) == 20 && sizeof(ABC) == 12);
static_assert(sizeof(TTPOLYGONHEADER) == 16 && sizeof(TTPOLYCURVE) == 12);
static_assert(sizeof(LOGFONTA) == 60);

using FONTENUMPROCA = int (*)(const LOGFONTA* logFont, const TEXTMETRICA* metrics,
                              DWORD fontType, LPARAM data);

// Font height: lfHeight > 0 is the cell height (ascent + descent), lfHeight < 0 the em
// height, 0 a default. A face name that neither fontconfig nor a registered file knows
// falls back to gdi::DefaultFaceName(). Weight and italic choose among the family's styles;
// italic is slanted when the family has no italic style. lfEscapement (tenths of a degree)
// turns the outlines counter-clockwise.
HFONT CreateFontIndirectA(const LOGFONTA* logFont);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                  LPCSTR faceName);
BOOL DeleteObject(HGDIOBJ object);

// A memory device context of 1 device unit per pixel; it starts with a default font.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Selects a font into the context; returns the previous font, null on a bad argument.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// GGO_NATIVE: the unhinted outline (always unhinted; GGO_UNHINTED is accepted), every
// contour starting on an on-curve point, lines and quadratic splines only (cubic outlines
// are split into quadratic pieces). With no buffer the result is the size needed; a
// character the face does not hold gives GDI_ERROR. GGO_METRICS fills the metrics only and
// returns 0. matrix is required, as in GDI.
DWORD GetGlyphOutlineA(HDC dc, UINT code, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize,
                       void* buffer, const MAT2* matrix);
// A, B and C widths in device units for every code from first to last; a character the
// face does not hold gets the widths of the face's default glyph.
BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
// The face name (GBK) of the selected font as resolved; returns the length copied.
int GetTextFaceA(HDC dc, int size, char* faceName);

// Calls proc once per family (family null) or once per style of the named family, in order
// of family name; stops when proc returns 0 and returns proc's last result.
int EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA proc, LPARAM data);

// Makes the faces of a font file (a system path, GBK, resolved like every path) known for
// the rest of the process; returns the number of faces, 0 when the file is not a font.
int AddFontResourceA(LPCSTR fileName);
BOOL RemoveFontResourceA(LPCSTR fileName);

namespace gdi {

// The face used for names nobody knows; the setup script installs it.
const char* DefaultFaceName();
// The family that fontconfig's own matching (its aliases and defaults) gives for a family
// name, in GBK; empty when nothing matches or GBK cannot hold the name. For choosing a face
// to offer in place of one that is not installed; fonts created by name never use it.
std::string SubstituteFaceName(const char* family);
// Moves on whenever the set of faces changes (a font file added or removed), so that what
// was measured from the faces can be kept until then.
std::uint64_t FontSetGeneration();

inline constexpr std::size_t kPolygonHeaderSize = 16;
inline constexpr std::size_t kPolyCurveHeaderSize = 4;
inline constexpr std::size_t kPointFxSize = 8;

// Codecs of the GGO_NATIVE buffer; false when fewer bytes than the record remain.
bool ReadPolygonHeader(const BYTE* data, std::size_t size, TTPOLYGONHEADER& header);
// Reads wType and cpfx only; the points follow at data + kPolyCurveHeaderSize.
bool ReadPolyCurveHeader(const BYTE* data, std::size_t size, WORD& type, WORD& count);
bool ReadPointFx(const BYTE* data, std::size_t size, POINTFX& point);
void WritePolygonHeader(BYTE* data, const TTPOLYGONHEADER& header);
void WritePolyCurveHeader(BYTE* data, WORD type, WORD count);
void WritePointFx(BYTE* data, const POINTFX& point);

FIXED ToFixed(double value);
double FromFixed(FIXED value);

}  // namespace gdi
