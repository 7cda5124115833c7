// Fonts, device contexts and the queries on them. Glyphs are loaded unscaled (so never
// hinted and never from embedded bitmaps) and scaled in doubles, so results do not depend
// on FreeType's hinting or on the requested size's pixel grid.
#include <ft2build.h>
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/gdi/gdiinternal.h"
#include "platform/win/winencoding.h"
#include "platform/win/winpath.h"

using gdi::detail::Affine;
using gdi::detail::FontLibrary;

namespace {

// Outlines come in font units, unhinted and never as bitmaps, so every transform below scales from
// font units.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
constexpr double kSlant = 0.2;           // shear of a slanted roman face
constexpr double kDefaultCellHeight = 16;  // lfHeight 0

// Live handles, so that a stale or foreign handle is refused instead of followed. Kept for
// the whole process (never destroyed), so handles held by other statics stay valid at exit.
struct Handles {
  std::set<HFONT> fonts;
  std::set<HDC> dcs;
};
Handles& Live() {
  static auto* handles = new Handles;
  return *handles;
}

// lfFaceName need not end in a zero byte, so at most LF_FACESIZE bytes are read.
std::string FaceNameOf(const LOGFONTA& lf) {
  return std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
}

// The caller holds the library lock. The asked name is looked up as UTF-8. An empty or unknown
// name gets the default face and the default face name. slanted is set only when italic was asked
// and the chosen face is roman, so the shear supplies the slant the face lacks. face stays null
// only when the library has no faces at all.
HFONT MakeFont(const LOGFONTA& lf) {
  auto& library = FontLibrary::Instance();
  auto* font = new HFONT__;
  font->logFont = lf;
  const bool italic = lf.lfItalic != 0;
  const std::string asked = FaceNameOf(lf);
  font->face = asked.empty() ? nullptr : library.Find(win::GbkToUtf8(asked), lf.lfWeight, italic);
  font->faceName = asked;
  if (!font->face) {
    font->face = library.Default(lf.lfWeight, italic);
    font->faceName = gdi::DefaultFaceName();
  }
  font->slanted = italic && font->face && font->face->slant == FC_SLANT_ROMAN;
  Live().fonts.insert(font);
  return font;
}

// Gives null for a DC that is not live, so a deleted or foreign handle is never dereferenced.
HFONT FontOf(HDC dc) {
  if (!dc || !Live().dcs.count(dc)) return nullptr;
  return dc->font;
}

// Opens the FreeType face or reuses it. Gives null when the font has no face entry or the file
// could not be opened.
FT_Face FaceOf(HFONT font) {
  if (!font || !font->face) return nullptr;
  return FontLibrary::Instance().Face(*font->face);
}

// Height of the font's cell in font units: the Windows ascent plus descent.
double CellUnits(FT_Face face) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // The OS/2 Windows ascent and descent are used when their sum is above zero. Otherwise the cell
  // is FreeType's ascender minus its (negative) descender, and units per em is the last resort.
  // Example: usWinAscent 900 and usWinDescent 200 give a cell of 1100.
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0)
    return double(os2->usWinAscent) + double(os2->usWinDescent);
  const double cell = double(face->ascender) - double(face->descender);
  return cell > 0 ? cell : double(face->units_per_EM);
}

double WinAscentUnits(FT_Face face) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // Uses the same source that CellUnits picks, so the ascent stays within the cell in
  // MetricsOfFont.
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) return os2->usWinAscent;
  return face->ascender;
}

// Device units per font unit.
double ScaleOf(HFONT font, FT_Face face) {
  const double height = font->logFont.lfHeight;
  if (height > 0) return height / CellUnits(face);
  if (height < 0) return -height / std::max<double>(face->units_per_EM, 1);
  return kDefaultCellHeight / CellUnits(face);
}

// Scale and, for a slanted roman face, the shear; what ABC widths see.
Affine UprightTransform(HFONT font, FT_Face face) {
  const double s = ScaleOf(font, face);
  return Affine{s, font->slanted ? kSlant * s : 0.0, 0.0, s};
}

// A plain 2 x 2 product a times b, so applying the result applies b first.
Affine Compose(const Affine& a, const Affine& b) {  // a after b
  return Affine{a.xx * b.xx + a.xy * b.yx, a.xx * b.xy + a.xy * b.yy,
                a.yx * b.xx + a.yy * b.yx, a.yx * b.xy + a.yy * b.yy};
}

// Glyph space to device space: upright transform, then the escapement turn, then matrix.
Affine OutlineTransform(HFONT font, FT_Face face, const MAT2& m) {
  // lfEscapement is in tenths of a degree: 900 turns the glyph by 90 degrees.
  const double turn = font->logFont.lfEscapement / 10.0 * M_PI / 180.0;
  const Affine rotate{std::cos(turn), -std::sin(turn), std::sin(turn), std::cos(turn)};
  // MAT2 gives x' = eM11 x + eM21 y and y' = eM12 x + eM22 y, hence eM21 in the xy slot and eM12
  // in the yx slot.
  const Affine matrix{gdi::FromFixed(m.eM11), gdi::FromFixed(m.eM21), gdi::FromFixed(m.eM12),
                      gdi::FromFixed(m.eM22)};
  return Compose(matrix, Compose(rotate, UprightTransform(font, face)));
}

// The glyph of a GBK code (one byte below 0x100, else lead * 256 + trail); 0 when none.
FT_UInt GlyphOfCode(FT_Face face, UINT code) {
  if (code > 0xFFFF) return 0;
  std::string bytes;
  // A code above 0xFF gives two bytes, lead first: 0xB0A1 becomes B0 then A1.
  if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
  bytes.push_back(static_cast<char>(code & 0xFF));
  const std::u32string text = win::GbkToUnicode(bytes);
  // A code that does not decode to exactly one character, or that decodes to the replacement or
  // zero character, has no glyph.
  if (text.size() != 1 || text[0] == 0xFFFD || text[0] == 0) return 0;
  FT_UInt glyph = FT_Get_Char_Index(face, text[0]);
  // A symbol-charmap font keeps its glyphs at 0xF000 plus the code, so a code below 0x100 is tried
  // there as well: 0x41 is looked up at 0xF041.
  if (!glyph && face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL &&
      text[0] < 0x100)
    glyph = FT_Get_Char_Index(face, 0xF000 + text[0]);
  return glyph;
}

// Fails for a glyph that cannot be loaded or is not an outline. The loaded outline lives in
// face->glyph until the next load on the same face, which is why callers hold the library lock
// while they use it.
bool LoadOutline(FT_Face face, FT_UInt glyph) {
  return FT_Load_Glyph(face, glyph, kLoadFlags) == 0 &&
         face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

// Moves the loaded outline's points to device units in 16.16 fixed point.
void TransformInPlace(FT_Outline& outline, const Affine& t) {
  for (int i = 0; i < outline.n_points; ++i) {
    FT_Vector& v = outline.points[i];
    const double x = double(v.x), y = double(v.y);
    // Each coordinate is clamped to plus or minus 2.1e9 so that a huge transform cannot overflow a
    // 32-bit FT_Pos.
    v.x = static_cast<FT_Pos>(std::clamp(std::round(t.X(x, y) * 65536), -2.1e9, 2.1e9));
    v.y = static_cast<FT_Pos>(std::clamp(std::round(t.Y(x, y) * 65536), -2.1e9, 2.1e9));
  }
}

// ToShort rounds before clamping. ToLong only clamps, so the cast cuts toward zero.
SHORT ToShort(double v) { return static_cast<SHORT>(std::clamp(std::round(v), -32768.0, 32767.0)); }
LONG ToLong(double v) { return static_cast<LONG>(std::clamp(v, -2.1e9, 2.1e9)); }

GLYPHMETRICS MetricsOf(FT_Outline& outline, double advanceX, double advanceY) {
  GLYPHMETRICS gm{1, 1, {0, 0}, ToShort(advanceX), ToShort(advanceY)};
  if (outline.n_points == 0) return gm;
  FT_BBox box;
  FT_Outline_Get_BBox(&outline, &box);
  const double x0 = std::floor(box.xMin / 65536.0), x1 = std::ceil(box.xMax / 65536.0);
  const double y0 = std::floor(box.yMin / 65536.0), y1 = std::ceil(box.yMax / 65536.0);
  gm.gmBlackBoxX = static_cast<UINT>(std::max(1.0, std::min(x1 - x0, 2.1e9)));
  gm.gmBlackBoxY = static_cast<UINT>(std::max(1.0, std::min(y1 - y0, 2.1e9)));
  gm.gmptGlyphOrigin = POINT{ToLong(x0), ToLong(y1)};
  return gm;
}

// Uses only the upright transform, with no escapement and no matrix. B is the ink width rounded
// outward, A the left bearing, and C the rest of the rounded advance, so A + B + C equals the
// advance. A glyph that fails to load gives all zeros; one without points puts the whole advance
// into B. Example: advance 10 with ink from 0.6 to 8.2 gives A 0, B 9, C 1.
ABC AbcOf(HFONT font, FT_Face face, UINT code) {
  ABC abc{0, 0, 0};
  if (!LoadOutline(face, GlyphOfCode(face, code))) return abc;
  const Affine t = UprightTransform(font, face);
  const double advance = std::round(face->glyph->metrics.horiAdvance * t.xx);
  FT_Outline& outline = face->glyph->outline;
  if (outline.n_points == 0) {
    abc.abcB = static_cast<UINT>(std::max(0.0, advance));
    return abc;
  }
  TransformInPlace(outline, t);
  FT_BBox box;
  FT_Outline_Get_BBox(&outline, &box);
  const double a = std::floor(box.xMin / 65536.0);
  const double b = std::max(0.0, std::ceil(box.xMax / 65536.0) - a);
  abc.abcA = ToLong(a);
  abc.abcB = static_cast<UINT>(std::min(b, 4.2e9));
  abc.abcC = ToLong(advance - a - b);
  return abc;
}

// Scales font units by ScaleOf and rounds. Descent is height minus ascent, so the two always add
// up to the height. Internal leading is the cell minus the em: with lfHeight -20 the em is 20, and
// the rest of the height is leading.
TEXTMETRICA MetricsOfFont(HFONT font, FT_Face face) {
  TEXTMETRICA tm{};
  const double s = ScaleOf(font, face);
  tm.tmHeight = ToLong(std::round(CellUnits(face) * s));
  tm.tmAscent = ToLong(std::round(WinAscentUnits(face) * s));
  tm.tmDescent = tm.tmHeight - tm.tmAscent;
  tm.tmInternalLeading = tm.tmHeight - ToLong(std::round(face->units_per_EM * s));
  // External leading is FreeType's line height beyond the cell, and it is never negative.
  const double lineGap = double(face->height) - CellUnits(face);
  tm.tmExternalLeading = ToLong(std::max(0.0, std::round(lineGap * s)));
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // When the face has no OS/2 table, the average width falls back to half the widest advance.
  tm.tmAveCharWidth = ToLong(std::round((os2 ? os2->xAvgCharWidth : face->max_advance_width / 2) * s));
  tm.tmMaxCharWidth = ToLong(std::round(face->max_advance_width * s));
  tm.tmWeight = font->logFont.lfWeight > 0 ? font->logFont.lfWeight : FW_NORMAL;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = font->logFont.lfItalic ? 1 : 0;
  // In TEXTMETRIC, the TMPF_FIXED_PITCH bit set means variable pitch, so it is set only for faces
  // that are not fixed width.
  tm.tmPitchAndFamily = TMPF_VECTOR | TMPF_TRUETYPE | (FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH);
  // A face with a glyph for code point 0x4E2D reports the GB2312 character set; every other face
  // reports ANSI.
  tm.tmCharSet = FT_Get_Char_Index(face, 0x4E2D) ? GB2312_CHARSET : ANSI_CHARSET;
  return tm;
}

}  // namespace

// Never fails for a non-null pointer. A font with no usable face is still created, and later
// queries on it fail.
HFONT CreateFontIndirectA(const LOGFONTA* logFont) {
  if (!logFont) return nullptr;
  std::lock_guard lock(FontLibrary::Instance().Lock());
  return MakeFont(*logFont);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                  LPCSTR faceName) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName) {
    // win::GbkPrefixLength gives how many bytes, at most LF_FACESIZE - 1, to copy. lf was zeroed,
    // so the copied name is followed by a zero byte.
    const std::size_t n = win::GbkPrefixLength(faceName, LF_FACESIZE - 1);
    std::memcpy(lf.lfFaceName, faceName, n);
  }
  return CreateFontIndirectA(&lf);
}

// Only live fonts are deleted; any other handle is refused because it is not in the font set. A
// font still selected into any DC is refused as well.
BOOL DeleteObject(HGDIOBJ object) {
  std::lock_guard lock(FontLibrary::Instance().Lock());
  auto* font = static_cast<HFONT>(object);
  if (!font || !Live().fonts.count(font)) return FALSE;
  for (HDC dc : Live().dcs) {
    if (dc->font == font) return FALSE;  // GDI refuses to delete a selected object
  }
  Live().fonts.erase(font);
  delete font;
  return TRUE;
}

// Each DC owns a stock font made from a zeroed LOGFONT, so it gets the default face and the
// 16-unit default cell. The argument is ignored.
HDC CreateCompatibleDC(HDC) {
  std::lock_guard lock(FontLibrary::Instance().Lock());
  auto* dc = new HDC__;
  LOGFONTA lf{};
  dc->stockFont = MakeFont(lf);
  dc->font = dc->stockFont;
  Live().dcs.insert(dc);
  return dc;
}

// The stock font is deleted along with the DC. A font selected at that moment stays live and can
// be deleted afterwards.
BOOL DeleteDC(HDC dc) {
  std::lock_guard lock(FontLibrary::Instance().Lock());
  if (!dc || !Live().dcs.count(dc)) return FALSE;
  Live().dcs.erase(dc);
  Live().fonts.erase(dc->stockFont);
  delete dc->stockFont;
  delete dc;
  return TRUE;
}

// Returns the font that was selected before, which a caller reselects before deleting its own
// font. Returns null and leaves the DC unchanged when either handle is not live.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  std::lock_guard lock(FontLibrary::Instance().Lock());
  auto* font = static_cast<HFONT>(object);
  if (!dc || !Live().dcs.count(dc) || !font || !Live().fonts.count(font)) return nullptr;
  HFONT previous = dc->font;
  dc->font = font;
  return previous;
}

// Serves only GGO_NATIVE and GGO_METRICS, with the glyph-index and unhinted flags allowed, and
// requires a matrix. With GGO_GLYPH_INDEX the code is used as a glyph index; otherwise a code
// without a glyph fails. The outline is transformed in place to 16.16 device units, so the metrics
// and the native bytes describe the same points.
DWORD GetGlyphOutlineA(HDC dc, UINT code, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize,
                       void* buffer, const MAT2* matrix) {
  const UINT kind = format & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
  if (!matrix || (kind != GGO_NATIVE && kind != GGO_METRICS)) return GDI_ERROR;
  std::lock_guard lock(FontLibrary::Instance().Lock());
  HFONT font = FontOf(dc);
  FT_Face face = FaceOf(font);
  if (!face) return GDI_ERROR;
  const bool byIndex = (format & GGO_GLYPH_INDEX) != 0;
  const FT_UInt glyph = byIndex ? code : GlyphOfCode(face, code);
  if ((!byIndex && glyph == 0) || !LoadOutline(face, glyph)) return GDI_ERROR;
  const Affine t = OutlineTransform(font, face, *matrix);
  FT_Outline& outline = face->glyph->outline;
  const double advance = face->glyph->metrics.horiAdvance;
  TransformInPlace(outline, t);
  if (metrics) *metrics = MetricsOf(outline, t.X(advance, 0), t.Y(advance, 0));
  if (kind == GGO_METRICS) return 0;
  // Converts the 16.16 points back to device units for the encoder.
  const double unit = 1.0 / 65536.0;
  const std::vector<BYTE> bytes = gdi::detail::EncodeNativeOutline(outline, Affine{unit, 0, 0, unit});
  // A null buffer or a size of 0 asks only for the size; a buffer that is too small gives
  // GDI_ERROR.
  if (bufferSize == 0 || !buffer) return static_cast<DWORD>(bytes.size());
  if (bufferSize < bytes.size()) return GDI_ERROR;
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  return static_cast<DWORD>(bytes.size());
}

// widths must hold last - first + 1 entries. The loop stops at code == last instead of testing
// code <= last, so a last of UINT's maximum cannot wrap around forever.
BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths) {
  if (!widths || last < first) return FALSE;
  std::lock_guard lock(FontLibrary::Instance().Lock());
  HFONT font = FontOf(dc);
  FT_Face face = FaceOf(font);
  if (!face) return FALSE;
  for (UINT code = first;; ++code) {
    widths[code - first] = AbcOf(font, face, code);
    if (code == last) break;
  }
  return TRUE;
}

// Fails when the DC is not live or its font has no face.
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
  if (!metrics) return FALSE;
  std::lock_guard lock(FontLibrary::Instance().Lock());
  HFONT font = FontOf(dc);
  FT_Face face = FaceOf(font);
  if (!face) return FALSE;
  *metrics = MetricsOfFont(font, face);
  return TRUE;
}

// Returns the number of bytes copied, not counting the zero byte. The name is cut to at most size
// - 1 bytes by win::GbkPrefixLength.
int GetTextFaceA(HDC dc, int size, char* faceName) {
  std::lock_guard lock(FontLibrary::Instance().Lock());
  HFONT font = FontOf(dc);
  if (!font || !faceName || size <= 0) return 0;
  const std::string& name = font->faceName;
  const std::size_t n = win::GbkPrefixLength(name, static_cast<std::size_t>(size - 1));
  std::memcpy(faceName, name.data(), n);
  faceName[n] = '\0';
  return static_cast<int>(n);
}

// The file name is resolved to a host path first. Returns the number of faces added, or the count
// already registered for that path.
int AddFontResourceA(LPCSTR fileName) {
  if (!fileName) return 0;
  return FontLibrary::Instance().Register(win::ResolvePath(fileName));
}

// Resolves the name the same way AddFontResourceA does, so both calls refer to the same registered
// path.
BOOL RemoveFontResourceA(LPCSTR fileName) {
  if (!fileName) return FALSE;
  return FontLibrary::Instance().Unregister(win::ResolvePath(fileName)) ? TRUE : FALSE;
}
