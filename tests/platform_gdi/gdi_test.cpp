// The gdi layer against the fixed test fonts (DejaVu, WenQuanYi Zen Hei): native outline
// records, metrics, ABC widths, face fallback, enumeration and registration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/gdiinternal.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/winencoding.h"
#include "tests/support/program_folder.h"

namespace {

// The layer reads codes as ANSI bytes, so plain ASCII letters pass as they are.
constexpr UINT kCodeA = 'A';
constexpr UINT kCodeZhong = 0xD6D0;  // GBK of the character "middle"

// One TT_PRIM record: its type and the points that follow its header, the last being the curve's
// end point.
struct Curve {
  WORD type;
  std::vector<POINTFX> points;
};
// One TTPOLYGONHEADER record: the contour's start point and its curve records in order; closing
// back to the start is implied.
struct Contour {
  POINTFX start;
  std::vector<Curve> curves;
};

// Decodes a GGO_NATIVE buffer, failing the test on any record that does not fit.
std::vector<Contour> Decode(const std::vector<BYTE>& buffer) {
  // Walks the buffer record by record. Each polygon header's cb gives the contour's full byte
  // size, so the next contour starts at at + cb.
  std::vector<Contour> contours;
  std::size_t at = 0;
  while (at < buffer.size()) {
    TTPOLYGONHEADER header;
    EXPECT_TRUE(gdi::ReadPolygonHeader(buffer.data() + at, buffer.size() - at, header));
    EXPECT_EQ(header.dwType, TT_POLYGON_TYPE);
    EXPECT_LE(at + header.cb, buffer.size());
    // Stops on a cb smaller than a header, which would otherwise never advance at, or on a record
    // running past the buffer; the EXPECTs above have already failed the test.
    if (header.cb < gdi::kPolygonHeaderSize || at + header.cb > buffer.size()) break;
    Contour contour{header.pfxStart, {}};
    std::size_t p = at + gdi::kPolygonHeaderSize;
    const std::size_t end = at + header.cb;
    while (p < end) {
      Curve curve{};
      WORD count = 0;
      // p moves past the curve header even when the read fails, so the inner loop always ends.
      EXPECT_TRUE(gdi::ReadPolyCurveHeader(buffer.data() + p, end - p, curve.type, count));
      p += gdi::kPolyCurveHeaderSize;
      EXPECT_LE(p + count * gdi::kPointFxSize, end);
      // Reads no further than the contour's end even if count claims more points; the EXPECT above
      // reports the mismatch.
      for (WORD i = 0; i < count && p + gdi::kPointFxSize <= end; ++i) {
        POINTFX point;
        gdi::ReadPointFx(buffer.data() + p, end - p, point);
        curve.points.push_back(point);
        p += gdi::kPointFxSize;
      }
      contour.curves.push_back(curve);
    }
    contours.push_back(contour);
    at = end;
  }
  return contours;
}

// Only the integer parts of eM11 and eM22 are one, so the outline comes back untransformed.
// GetGlyphOutlineA refuses a null matrix, as BufferSizeProtocol checks.
MAT2 Identity() {
  MAT2 m{};
  m.eM11.value = 1;
  m.eM22.value = 1;
  return m;
}

// A memory context with one font selected; cleans up after itself.
class FontContext {
 public:
  // A negative height asks for that em height, and a positive one for the cell height (see
  // HeightIsCellHeight...), so -1000 gives outlines in units of a 1000-unit em.
  FontContext(const char* face, LONG height, BYTE italic = 0, LONG escapement = 0) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfItalic = italic;
    lf.lfEscapement = escapement;
    lf.lfCharSet = DEFAULT_CHARSET;
    // lf is zero-initialised and at most LF_FACESIZE - 1 bytes are copied, so the name stays
    // terminated.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    dc_ = CreateCompatibleDC(nullptr);
    font_ = CreateFontIndirectA(&lf);
    old_ = SelectObject(dc_, font_);
  }
  // The old object is selected back before DeleteObject, because the layer refuses to delete a
  // font still selected into a context (StaleAndSelectedHandlesAreRefused).
  ~FontContext() {
    SelectObject(dc_, old_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }

  // The outline buffer; empty with ok false when the call fails.
  std::vector<BYTE> Outline(UINT code, GLYPHMETRICS* gm = nullptr, bool* ok = nullptr) const {
    // Two calls: the first, with no buffer, returns the size needed, and the second fills a buffer
    // of exactly that size. A glyph with no outline, such as the space, returns size 0, so the
    // result is empty while ok is true.
    const MAT2 m = Identity();
    // Receives the metrics when the caller passes none, and always takes the second call's
    // metrics.
    GLYPHMETRICS local;
    const DWORD size = GetGlyphOutlineA(dc_, code, GGO_NATIVE, gm ? gm : &local, 0, nullptr, &m);
    if (ok) *ok = size != GDI_ERROR;
    if (size == GDI_ERROR) return {};
    std::vector<BYTE> buffer(size);
    EXPECT_EQ(GetGlyphOutlineA(dc_, code, GGO_NATIVE, &local, size, buffer.data(), &m), size);
    return buffer;
  }
  std::string Face() const {
    char name[LF_FACESIZE] = {};
    GetTextFaceA(dc_, LF_FACESIZE, name);
    return name;
  }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

struct Box {
  // Starts inverted so the first Add sets all four edges. An empty outline leaves it inverted.
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  void Add(POINTFX p) {
    const double x = gdi::FromFixed(p.x), y = gdi::FromFixed(p.y);
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
};

Box BoxOf(const std::vector<Contour>& contours) {
  Box box;
  for (const auto& c : contours) {
    box.Add(c.start);
    for (const auto& curve : c.curves)
      for (const auto& p : curve.points) box.Add(p);
  }
  return box;
}

// Compares the raw 16.16 words, so two points match only when the layer and the reference round to
// the same fixed values.
bool SamePoint(POINTFX a, POINTFX b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The on-curve points of the glyph as FreeType has them, scaled the way the layer scales.
std::vector<POINTFX> OnCurvePoints(const char* file, int index, UINT unicode, double emHeight) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Face(lib, file, index, &face);
  FT_Load_Char(face, unicode, FT_LOAD_NO_SCALE);
  // FT_LOAD_NO_SCALE leaves font units, scaled here by emHeight / units_per_EM. For a 2048-unit em
  // at 1000 that is about 0.488 per unit.
  const double s = emHeight / face->units_per_EM;
  std::vector<POINTFX> points;
  const FT_Outline& o = face->glyph->outline;
  for (int i = 0; i < o.n_points; ++i) {
    if (FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON)
      points.push_back(POINTFX{gdi::ToFixed(o.points[i].x * s), gdi::ToFixed(o.points[i].y * s)});
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return points;
}

struct OutlineCase {
  const char* face;
  const char* file;
  int index;
  UINT code;
  UINT unicode;
  std::size_t minContours;
};

// Every contour start must equal one of FreeType's on-curve points, scaled to em 1000 as the
// FontContext at -1000 is.
TEST(GdiOutline, ContoursAreWellFormedAndStartOnCurvePoints) {
  const OutlineCase cases[] = {
      {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, kCodeA, 'A', 2},
      {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, 'o', 'o', 2},
      {"WenQuanYi Zen Hei", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0, kCodeZhong,
       0x4E2D, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    FontContext fc(c.face, -1000);
    GLYPHMETRICS gm{};
    const auto contours = Decode(fc.Outline(c.code, &gm));
    ASSERT_GE(contours.size(), c.minContours);
    const auto onCurve = OnCurvePoints(c.file, c.index, c.unicode, 1000);
    for (const auto& contour : contours) {
      bool original = false;
      for (const auto& p : onCurve) original = original || SamePoint(p, contour.start);
      EXPECT_TRUE(original) << "contour starts off the curve";
      ASSERT_FALSE(contour.curves.empty());
      for (const auto& curve : contour.curves) {
        EXPECT_TRUE(curve.type == TT_PRIM_LINE || curve.type == TT_PRIM_QSPLINE);
        EXPECT_FALSE(curve.points.empty());
      }
    }
    // Control points bound the curve, so the black box lies within their box.
    const Box box = BoxOf(contours);
    // The metrics are whole numbers, while the box is in fractions, so the origin is compared with
    // the floor and ceiling within one unit and the extents within two.
    EXPECT_NEAR(gm.gmptGlyphOrigin.x, std::floor(box.x0), 1.0);
    EXPECT_NEAR(gm.gmptGlyphOrigin.y, std::ceil(box.y1), 1.0);
    EXPECT_NEAR(gm.gmBlackBoxX, std::ceil(box.x1) - std::floor(box.x0), 2.0);
    EXPECT_NEAR(gm.gmBlackBoxY, std::ceil(box.y1) - std::floor(box.y0), 2.0);
    EXPECT_GT(gm.gmCellIncX, 0);
  }
}

// DejaVu's A has two contours, the outer shape and the counter, both made only of straight
// segments.
TEST(GdiOutline, LetterAOfDejaVuHasItsCapHeightAndOnlyLines) {
  FontContext fc("DejaVu Sans", -1000);
  const auto contours = Decode(fc.Outline(kCodeA));
  ASSERT_EQ(contours.size(), 2u);
  for (const auto& c : contours)
    for (const auto& curve : c.curves) EXPECT_EQ(curve.type, TT_PRIM_LINE);
  const Box box = BoxOf(contours);
  EXPECT_NEAR(box.y0, 0.0, 1e-9);
  // The scaled value is 1493000 / 2048, about 728.99; the base sits exactly on y 0.
  EXPECT_NEAR(box.y1, 1493.0 * 1000 / 2048, 0.01);  // DejaVu's cap height, 1493 of 2048
}

TEST(GdiOutline, RoundLettersUseQuadraticSplinesEndingOnTheStart) {
  FontContext fc("DejaVu Sans", -1000);
  const auto contours = Decode(fc.Outline('o'));
  bool spline = false;
  for (const auto& c : contours) {
    for (const auto& curve : c.curves) spline = spline || curve.type == TT_PRIM_QSPLINE;
    const Curve& last = c.curves.back();
    // A closing spline must end on the contour start itself; a closing line is left implied
    // instead.
    if (last.type == TT_PRIM_QSPLINE) {
      EXPECT_TRUE(SamePoint(last.points.back(), c.start));
    }
  }
  EXPECT_TRUE(spline);
}

TEST(GdiOutline, BufferSizeProtocol) {
  FontContext fc("DejaVu Sans", -1000);
  const MAT2 m = Identity();
  GLYPHMETRICS gm;
  const DWORD size = GetGlyphOutlineA(fc.dc(), kCodeA, GGO_NATIVE, &gm, 0, nullptr, &m);
  ASSERT_NE(size, GDI_ERROR);
  ASSERT_GT(size, gdi::kPolygonHeaderSize);
  std::vector<BYTE> buffer(size);
  // A buffer one byte short is refused outright rather than truncated.
  EXPECT_EQ(GetGlyphOutlineA(fc.dc(), kCodeA, GGO_NATIVE, &gm, size - 1, buffer.data(), &m),
            GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineA(fc.dc(), kCodeA, GGO_NATIVE, &gm, size, buffer.data(), &m), size);
  EXPECT_EQ(GetGlyphOutlineA(fc.dc(), kCodeA, GGO_NATIVE, &gm, size, buffer.data(), nullptr),
            GDI_ERROR);
  // GGO_METRICS fills only gm and returns no buffer size.
  EXPECT_EQ(GetGlyphOutlineA(fc.dc(), kCodeA, GGO_METRICS, &gm, 0, nullptr, &m), 0u);
}

TEST(GdiOutline, SpaceHasNoOutlineButAnAdvance) {
  FontContext fc("DejaVu Sans", -1000);
  GLYPHMETRICS gm{};
  bool ok = false;
  EXPECT_TRUE(fc.Outline(' ', &gm, &ok).empty());
  EXPECT_TRUE(ok);
  // 651 units of 2048 at em 1000 is 317.87, rounded to 318.
  EXPECT_EQ(gm.gmCellIncX, std::lround(651.0 * 1000 / 2048));
}

TEST(GdiOutline, CharacterTheFaceLacksFails) {
  FontContext fc("DejaVu Sans", -1000);
  bool ok = true;
  // DejaVu Sans has no glyph for this GBK code, and the call fails instead of drawing a fallback
  // glyph.
  fc.Outline(kCodeZhong, nullptr, &ok);
  EXPECT_FALSE(ok);
  fc.Outline(0xB0, nullptr, &ok);  // a lone lead byte is no character
  EXPECT_FALSE(ok);
}

TEST(GdiFont, UnknownFaceFallsBackToTheDefaultFace) {
  FontContext unknown("Aerial", -1000);
  FontContext fallback(gdi::DefaultFaceName(), -1000);
  // The fallback face reports its own name, and draws the same outlines as the default face asked
  // for by name.
  EXPECT_EQ(unknown.Face(), gdi::DefaultFaceName());
  EXPECT_EQ(unknown.Outline(kCodeZhong), fallback.Outline(kCodeZhong));
  EXPECT_FALSE(unknown.Outline(kCodeA).empty());
}

TEST(GdiFont, FaceNamesIgnoreCaseAndMayBeChinese) {
  FontContext lower("dejavu sans", -1000);
  FontContext proper("DejaVu Sans", -1000);
  // Face() echoes the name as it was asked for, not the family's own spelling, while the glyphs
  // are the family's.
  EXPECT_EQ(lower.Face(), "dejavu sans");
  EXPECT_EQ(lower.Outline(kCodeA), proper.Outline(kCodeA));
  // The Chinese family name of WenQuanYi Zen Hei finds the same font as its English name.
  FontContext chinese("文泉驿正黑", -1000);
  FontContext english("WenQuanYi Zen Hei", -1000);
  EXPECT_EQ(chinese.Face(), "文泉驿正黑");
  EXPECT_EQ(chinese.Outline(kCodeZhong), english.Outline(kCodeZhong));
}

TEST(GdiFont, HeightIsCellHeightWhenPositiveAndEmHeightWhenNegative) {
  for (const LONG height : {1000, -1000, 50}) {
    FontContext fc("DejaVu Sans", height);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(fc.dc(), &tm));
    // Positive heights are checked against the whole cell, negative ones against the cell minus
    // internal leading, which is the em. 50 checks a small cell too.
    const LONG measured = height > 0 ? tm.tmHeight : tm.tmHeight - tm.tmInternalLeading;
    EXPECT_EQ(measured, std::abs(height));
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  }
}

TEST(GdiFont, ItalicUsesTheObliqueStyleOrSlants) {
  for (const char* face : {"DejaVu Sans", "WenQuanYi Zen Hei"}) {
    FontContext upright(face, -1000);
    FontContext italic(face, -1000, 1);
    // An upright bar widens by the slant times its height.
    const Box a = BoxOf(Decode(upright.Outline('I')));
    const Box b = BoxOf(Decode(italic.Outline('I')));
    EXPECT_GT(b.x1 - b.x0, a.x1 - a.x0 + 100) << face;
  }
}

TEST(GdiFont, EscapementTurnsOutlinesCounterClockwise) {
  FontContext upright("DejaVu Sans", -1000);
  // Escapement is in tenths of a degree, so 900 is a quarter turn counter-clockwise, taking (x, y)
  // to (-y, x). That is why the turned box's x edges come from the upright y edges negated and
  // swapped.
  FontContext turned("DejaVu Sans", -1000, 0, 900);
  const Box a = BoxOf(Decode(upright.Outline(kCodeA)));
  const Box b = BoxOf(Decode(turned.Outline(kCodeA)));
  EXPECT_NEAR(b.x0, -a.y1, 0.01);
  EXPECT_NEAR(b.x1, -a.y0, 0.01);
  EXPECT_NEAR(b.y0, a.x0, 0.01);
  EXPECT_NEAR(b.y1, a.x1, 0.01);
}

TEST(GdiWidths, AbcWidthsAddUpToTheAdvanceAndMatchTheBlackBox) {
  FontContext fc("DejaVu Sans", -1000);
  for (const UINT code : {kCodeA, UINT('j'), UINT('W')}) {
    SCOPED_TRACE(code);
    ABC abc{};
    ASSERT_TRUE(GetCharABCWidthsA(fc.dc(), code, code, &abc));
    GLYPHMETRICS gm{};
    fc.Outline(code, &gm);
    // abcB is unsigned, so it is cast to add with the signed A and C.
    EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, gm.gmCellIncX);
    EXPECT_EQ(abc.abcA, gm.gmptGlyphOrigin.x);
    EXPECT_EQ(abc.abcB, gm.gmBlackBoxX);
  }
  ABC j{};
  GetCharABCWidthsA(fc.dc(), 'j', 'j', &j);
  EXPECT_LT(j.abcA, 0);  // the descender of j reaches left of the pen
  // A range call fills one ABC for each code from first to last, three here for A to C.
  ABC range[3];
  ASSERT_TRUE(GetCharABCWidthsA(fc.dc(), 'A', 'C', range));
  EXPECT_GT(range[2].abcB, 0u);
}

TEST(GdiWidths, SpaceAndMissingCharactersStillAdvance) {
  FontContext fc("DejaVu Sans", -1000);
  ABC space{}, missing{};
  GetCharABCWidthsA(fc.dc(), ' ', ' ', &space);
  EXPECT_EQ(space.abcA, 0);
  // For the space the whole advance is in B, with A zero.
  EXPECT_EQ(space.abcB, std::lround(651.0 * 1000 / 2048));
  GetCharABCWidthsA(fc.dc(), kCodeZhong, kCodeZhong, &missing);
  // A character the face lacks still gets a positive advance, unlike GetGlyphOutlineA, which fails
  // for it.
  EXPECT_GT(missing.abcA + static_cast<int>(missing.abcB) + missing.abcC, 0);
}

TEST(GdiHandles, StaleAndSelectedHandlesAreRefused) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontA(-100, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, "DejaVu Sans");
  HGDIOBJ old = SelectObject(dc, font);
  EXPECT_NE(old, nullptr);
  // A font still selected into a context cannot be deleted.
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_EQ(SelectObject(dc, old), font);
  EXPECT_TRUE(DeleteObject(font));
  // After the real delete the handle is stale: a second delete fails and selecting it returns
  // nullptr.
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_EQ(SelectObject(dc, font), nullptr);
  EXPECT_TRUE(DeleteDC(dc));
  ABC abc;
  // A deleted context is refused too.
  EXPECT_FALSE(GetCharABCWidthsA(dc, 'A', 'A', &abc));
}

// The LPARAM carries the vector of names; returning 1 asks for the next family.
int Collect(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM data) {
  EXPECT_EQ(type, TRUETYPE_FONTTYPE);
  reinterpret_cast<std::vector<std::string>*>(data)->push_back(lf->lfFaceName);
  return 1;
}

// Returns 0 to stop; EnumFontFamiliesA then returns 0 after one call, as ListsEveryFamilyOnce...
// checks.
int StopAtOnce(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM data) {
  ++*reinterpret_cast<int*>(data);
  return 0;
}

// With no family every family is listed once; with a family name its styles are listed instead.
std::vector<std::string> Families(const char* family = nullptr) {
  std::vector<std::string> names;
  EnumFontFamiliesA(nullptr, family, Collect, reinterpret_cast<LPARAM>(&names));
  return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(GdiEnum, ListsEveryFamilyOnceInNameOrder) {
  const auto names = Families();
  EXPECT_TRUE(Contains(names, "DejaVu Sans"));
  EXPECT_TRUE(Contains(names, "WenQuanYi Zen Hei"));
  EXPECT_TRUE(Contains(names, "文泉驿正黑"));
  // Several DejaVu Sans styles are installed, yet the family appears once in the family list.
  EXPECT_EQ(std::count(names.begin(), names.end(), "DejaVu Sans"), 1);
  // The order ignores case, as face names do.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }));
  const auto styles = Families("dejavu sans");
  EXPECT_GE(styles.size(), 4u);  // Book, Bold, Oblique, Bold Oblique at least
  int calls = 0;
  EXPECT_EQ(EnumFontFamiliesA(nullptr, nullptr, StopAtOnce, reinterpret_cast<LPARAM>(&calls)), 0);
  EXPECT_EQ(calls, 1);
}

TEST(GdiRegister, RegisteredFileIsFoundEnumeratedAndRemoved) {
  testsupport::WriteRenamedFont("Fonts/测试.ttf", "Brevix Test Face");
  // The path differs in case and separator from "Fonts/测试.ttf" as written, so registration has to
  // find the file regardless of both.
  const std::string path = testsupport::ProgramFolder() + "FONTS\\测试.ttf";
  EXPECT_EQ(FontContext("Brevix Test Face", -1000).Face(), gdi::DefaultFaceName());
  EXPECT_EQ(AddFontResourceA(path.c_str()), 1);
  // A second registration of the same file still returns 1 but does not add the face again, so one
  // removal below takes it away.
  EXPECT_EQ(AddFontResourceA(path.c_str()), 1);  // again: nothing added twice
  FontContext fc("brevix test face", -1000);
  EXPECT_EQ(fc.Face(), "brevix test face");
  FontContext mono("DejaVu Sans Mono", -1000);
  // Its A matches DejaVu Sans Mono, so the face now draws from the registered file's glyphs and
  // not from the fallback.
  EXPECT_EQ(fc.Outline(kCodeA), mono.Outline(kCodeA));
  EXPECT_TRUE(Contains(Families(), "Brevix Test Face"));
  EXPECT_TRUE(RemoveFontResourceA(path.c_str()));
  EXPECT_FALSE(Contains(Families(), "Brevix Test Face"));
  // Removing a file no longer registered fails.
  EXPECT_FALSE(RemoveFontResourceA(path.c_str()));
}

TEST(GdiRegister, FileThatIsNoFontRegistersNothing) {
  testsupport::WriteProgramFile("Fonts/broken.ttf", "not a font at all");
  // Both a file that is not a font and a file that does not exist register 0 fonts.
  EXPECT_EQ(AddFontResourceA((testsupport::ProgramFolder() + "Fonts\\broken.ttf").c_str()), 0);
  EXPECT_EQ(AddFontResourceA((testsupport::ProgramFolder() + "Fonts\\missing.ttf").c_str()), 0);
}

TEST(GdiFixed, SixteenSixteenKeepsTheIntegerWordAndRoundsTheFraction) {
  // 0.75 of 65536 is 49152, which is 0xC000.
  const FIXED a = gdi::ToFixed(12.75);
  EXPECT_EQ(a.value, 12);
  EXPECT_EQ(a.fract, 0xC000);
  const FIXED b = gdi::ToFixed(-0.5);
  // The integer word is the floor, so -0.5 is -1 plus 0x8000 / 65536.
  EXPECT_EQ(b.value, -1);
  EXPECT_EQ(b.fract, 0x8000);
  EXPECT_DOUBLE_EQ(gdi::FromFixed(b), -0.5);
}

// Outlines built by hand, for the paths the test fonts do not take.
struct HandOutline {
  // contours holds the index of each contour's last point, as FT_Outline does.
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> contours;
  // The view points into these vectors, so it is valid only while this object lives and the
  // vectors are not resized.
  FT_Outline View() {
    FT_Outline o{};
    o.n_points = static_cast<short>(points.size());
    o.n_contours = static_cast<short>(contours.size());
    o.points = points.data();
    o.tags = tags.data();
    o.contours = contours.data();
    return o;
  }
};

std::vector<Contour> EncodeHand(HandOutline& hand) {
  const FT_Outline o = hand.View();
  // The tests expect the default Affine to leave the hand coordinates exactly as given.
  return Decode(gdi::detail::EncodeNativeOutline(o, gdi::detail::Affine{}));
}

double X(POINTFX p) { return gdi::FromFixed(p.x); }
double Y(POINTFX p) { return gdi::FromFixed(p.y); }

TEST(GdiEncode, ContourBeginningOffCurveStartsAtItsFirstOnCurvePoint) {
  // The contour starts with the off-curve point (0,10). The start moves to (0,0), the lines to
  // (10,0) and (10,10) follow, and a spline through (0,10) closes back to (0,0).
  HandOutline h{{{0, 10}, {0, 0}, {10, 0}, {10, 10}},
                {FT_CURVE_TAG_CONIC, FT_CURVE_TAG_ON, FT_CURVE_TAG_ON, FT_CURVE_TAG_ON},
                {3}};
  const auto c = EncodeHand(h);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(X(c[0].start), 0);
  EXPECT_EQ(Y(c[0].start), 0);
  ASSERT_EQ(c[0].curves.size(), 2u);
  EXPECT_EQ(c[0].curves[0].type, TT_PRIM_LINE);
  EXPECT_EQ(c[0].curves[0].points.size(), 2u);
  EXPECT_EQ(c[0].curves[1].type, TT_PRIM_QSPLINE);
  EXPECT_TRUE(SamePoint(c[0].curves[1].points.back(), c[0].start));
}

TEST(GdiEncode, LinesCloseImplicitlyAndOnePointContoursAreDropped) {
  // Contour ends {0, 3}: the first contour is the single point (5,5) and is dropped. The second
  // starts at (0,0) and keeps only two line points.
  HandOutline h{{{5, 5}, {0, 0}, {10, 0}, {10, 10}},
                {FT_CURVE_TAG_ON, FT_CURVE_TAG_ON, FT_CURVE_TAG_ON, FT_CURVE_TAG_ON},
                {0, 3}};
  const auto c = EncodeHand(h);
  ASSERT_EQ(c.size(), 1u);
  ASSERT_EQ(c[0].curves.size(), 1u);
  EXPECT_EQ(c[0].curves[0].points.size(), 2u);  // (10,0) (10,10); back to (0,0) implied
}

TEST(GdiEncode, ContourWithoutOnCurvePointsStartsAtAMidpoint) {
  // With no on-curve point the start is the midpoint of the last and first points, (0,10) and
  // (0,0), which is (0,5). One spline then carries the four control points and ends back at (0,5),
  // five points in all.
  HandOutline h{{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                std::vector<char>(4, FT_CURVE_TAG_CONIC), {3}};
  const auto c = EncodeHand(h);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(X(c[0].start), 0);
  EXPECT_EQ(Y(c[0].start), 5);
  ASSERT_EQ(c[0].curves.size(), 1u);
  EXPECT_EQ(c[0].curves[0].points.size(), 5u);
  EXPECT_TRUE(SamePoint(c[0].curves[0].points.back(), c[0].start));
}

TEST(GdiEncode, CubicSegmentsBecomeQuadraticPiecesNearTheCurve) {
  // A cubic from (0,0) through controls (0,1000) and (1000,1000) to (1000,0) cannot be sent as one
  // record, so it must come back as several quadratic pieces.
  HandOutline h{{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}},
                {FT_CURVE_TAG_ON, FT_CURVE_TAG_CUBIC, FT_CURVE_TAG_CUBIC, FT_CURVE_TAG_ON},
                {3}};
  const auto c = EncodeHand(h);
  ASSERT_EQ(c.size(), 1u);
  ASSERT_GT(c[0].curves.size(), 2u);
  // (x, y) is the end of the previous piece, the start of the current quadratic. It begins at the
  // contour start (0,0).
  double x = 0, y = 0;
  for (const auto& curve : c[0].curves) {
    if (curve.type != TT_PRIM_QSPLINE) continue;
    ASSERT_EQ(curve.points.size(), 2u);
    // The midpoint of each quadratic piece lies on the cubic within a small error.
    const double mx = 0.25 * x + 0.5 * X(curve.points[0]) + 0.25 * X(curve.points[1]);
    const double my = 0.25 * y + 0.5 * Y(curve.points[0]) + 0.25 * Y(curve.points[1]);
    double best = 1e9;
    // Samples the cubic at 2001 values of t. With x controls 0, 0, 1000, 1000 and y controls 0,
    // 1000, 1000, 0, the zero terms of each Bernstein sum drop out.
    for (int i = 0; i <= 2000; ++i) {
      const double t = i / 2000.0, u = 1 - t;
      const double cx = 3 * u * t * t * 1000 + t * t * t * 1000;
      const double cy = 3 * u * u * t * 1000 + 3 * u * t * t * 1000;
      best = std::min(best, std::hypot(cx - mx, cy - my));
    }
    EXPECT_LT(best, 0.5);
    x = X(curve.points[1]);
    y = Y(curve.points[1]);
  }
  // The last piece must end exactly on the cubic's end point.
  EXPECT_EQ(x, 1000);
  EXPECT_EQ(y, 0);
}

}  // namespace
