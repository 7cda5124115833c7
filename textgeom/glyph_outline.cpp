/*
 * Turns characters into polylines: TrueType glyphs come from GDI's native outline (lines and
 * quadratic B-splines, flattened by subdivision) read at a fixed 1000-unit em, then scaled to the
 * requested size and placed at the pen. Names containing ".shx" go to the shape-font reader, and
 * ".znf" names give nothing. GlyphStore caches outlines and ABC widths keyed by the whole font
 * request and empties itself when gdi::FontSetGeneration changes or its byte budget fills. Every
 * GDI query uses one shared memory DC, with the font selected for that query only by SelectedFont.
 */
#include "textgeom/glyph_outline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/winencoding.h"
#include "textgeom/font_files.h"
#include "textgeom/shape_font.h"
#include "textgeom/text_codes.h"

namespace {

// Outlines are read at this em so that PlaceGlyph's size * 0.001 scales them to the requested
// size.
constexpr std::int32_t kOutlineEmHeight = 1000;
// Each quadratic piece becomes 2^3 = 8 line segments.
constexpr int kSplineDepth = 3;
constexpr double kRotationPi = 3.1415926535828;

// A font made from a face name, selected into the text context for one query.
class SelectedFont {
 public:
  // lf starts zeroed, so the face name, cut at a GBK character boundary to at most LF_FACESIZE - 1
  // bytes, stays terminated.
  SelectedFont(const AnsiString& face, std::int32_t height, std::int32_t weight,
               std::uint8_t italic, std::int32_t escapement, std::uint8_t charSet) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfEscapement = escapement;
    lf.lfCharSet = charSet;
    std::memcpy(lf.lfFaceName, face.data(), win::GbkPrefixLength(face, LF_FACESIZE - 1));
    font_ = CreateFontIndirectA(&lf);
    old_ = SelectObject(TextDeviceContext(), font_);
  }
  // The previous font goes back into the DC before this one is deleted, since GDI will not delete
  // a font still selected.
  ~SelectedFont() {
    SelectObject(TextDeviceContext(), old_);
    DeleteObject(font_);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

 private:
  HFONT font_;
  HGDIOBJ old_;
};

// Outlines and widths of characters already asked for: a serial number or a date is built
// again for every part marked, from the same few characters. What a face gives depends only
// on the request and the set of faces, so the store is emptied when that set changes, and
// when it grows past its budget.
class GlyphStore {
 public:
  // Every request parameter that changes GDI's answer; outline keys always carry kOutlineEmHeight
  // as height.
  struct Key {
    std::string face;
    std::int32_t code, height, weight, escapement;
    std::uint8_t charSet, italic;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    std::size_t operator()(const Key& k) const {
      std::size_t h = std::hash<std::string>()(k.face);
      // charSet and italic are packed into one value (charSet << 8 | italic) before mixing.
      for (const std::int64_t v : {std::int64_t{k.code}, std::int64_t{k.height},
                                   std::int64_t{k.weight}, std::int64_t{k.escapement},
                                   std::int64_t{k.charSet} << 8 | k.italic})
        h = h * 1000003u ^ std::hash<std::int64_t>()(v);
      return h;
    }
  };
  struct Widths {
    double a, b, c;
  };

  static GlyphStore& Instance() {
    static GlyphStore store;
    return store;
  }

  // generation: gdi::FontSetGeneration() from before the faces were asked; what was read
  // while the set changed is not kept.
  bool FindOutline(const Key& key, PolylineArray& outline) {
    return Find(outlines_, key, outline);
  }
  // Width entries count no value bytes, only the face name and the fixed overhead.
  void KeepOutline(const Key& key, const PolylineArray& outline, std::uint64_t generation) {
    Keep(outlines_, key, outline, outline.size() * sizeof(double), generation);
  }
  bool FindWidths(const Key& key, Widths& widths) { return Find(widths_, key, widths); }
  void KeepWidths(const Key& key, const Widths& widths, std::uint64_t generation) {
    Keep(widths_, key, widths, 0, generation);
  }

 private:
  // 16 << 20 = 16,777,216 bytes of estimated size across both maps.
  static constexpr std::size_t kBudget = 16u << 20;
  // A fixed estimate per entry for key fields and map overhead.
  static constexpr std::size_t kEntryBytes = 128;

  template <typename Map, typename Value>
  bool Find(const Map& map, const Key& key, Value& value) {
    std::lock_guard lock(mutex_);
    Follow();
    const auto it = map.find(key);
    if (it == map.end()) return false;
    value = it->second;
    return true;
  }
  template <typename Map, typename Value>
  void Keep(Map& map, const Key& key, const Value& value, std::size_t valueBytes,
            std::uint64_t generation) {
    std::lock_guard lock(mutex_);
    Follow();
    // Follow has already moved to the current generation; a value read under an older one may come
    // from a different set of faces, so it is dropped.
    if (generation != generation_) return;
    const std::size_t bytes = valueBytes + key.face.size() + kEntryBytes;
    // Overflow clears both maps outright: with bytes_ at the budget less 100 and an entry of 200,
    // the maps empty and bytes_ becomes 200.
    if (bytes_ + bytes > kBudget) Clear(generation_);
    // emplace keeps an existing entry, so bytes are counted only for a new key.
    if (map.emplace(key, value).second) bytes_ += bytes;
  }

  // Runs under the mutex on every Find and Keep, so a changed font set empties the store before
  // any lookup.
  void Follow() {
    const std::uint64_t now = gdi::FontSetGeneration();
    if (now != generation_) Clear(now);
  }
  void Clear(std::uint64_t generation) {
    outlines_.clear();
    widths_.clear();
    bytes_ = 0;
    generation_ = generation;
  }

  std::mutex mutex_;
  std::uint64_t generation_ = 0;
  std::size_t bytes_ = 0;
  std::unordered_map<Key, PolylineArray, Hash> outlines_;
  std::unordered_map<Key, Widths, Hash> widths_;
};

GlyphPoint Mid(GlyphPoint a, GlyphPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

void Append(std::vector<double>& out, GlyphPoint p) {
  out.push_back(p.x);
  out.push_back(p.y);
}

// A quadratic B-spline record from the current point: a piece over each control point to
// the midpoint of the next, the last piece ending on the last point.
void AppendSpline(const std::vector<GlyphPoint>& q, std::vector<double>& contour) {
  // A single point is a straight segment to it.
  if (q.size() == 1) {
    Append(contour, q[0]);
    return;
  }
  // The current point is the contour's last pair; ReadContour always appends the start first, so
  // it exists.
  GlyphPoint current{contour[contour.size() - 2], contour.back()};
  // With three points q0, q1, q2: one piece current→q0→mid(q0,q1), then the closing piece
  // mid(q0,q1)→q1→q2.
  for (std::size_t i = 0; i + 2 < q.size(); ++i) {
    const GlyphPoint end = Mid(q[i], q[i + 1]);
    SubdivideQuadSpline(current, q[i], end, kSplineDepth, contour);
    current = end;
  }
  SubdivideQuadSpline(current, q[q.size() - 2], q.back(), kSplineDepth, contour);
}

// Reads one contour of the native buffer; false when a record does not fit (the rest of
// the buffer is then ignored).
bool ReadContour(const BYTE* data, std::size_t size, std::size_t& used, PolylineArray& out) {
  TTPOLYGONHEADER header;
  if (!gdi::ReadPolygonHeader(data, size, header)) return false;
  // cb is the whole polygon's bytes and must fit in what is left of the buffer.
  if (header.cb < gdi::kPolygonHeaderSize || header.cb > size) return false;
  std::vector<double> contour;
  const GlyphPoint start = GlyphPointFromFixed(header.pfxStart.x, header.pfxStart.y);
  Append(contour, start);
  std::size_t at = gdi::kPolygonHeaderSize;
  while (at < header.cb) {
    WORD type = 0, count = 0;
    if (!gdi::ReadPolyCurveHeader(data + at, header.cb - at, type, count)) return false;
    at += gdi::kPolyCurveHeaderSize;
    // All count points must lie inside this polygon.
    if (count == 0 || count * gdi::kPointFxSize > header.cb - at) return false;
    std::vector<GlyphPoint> points;
    for (WORD i = 0; i < count; ++i, at += gdi::kPointFxSize) {
      POINTFX p;
      gdi::ReadPointFx(data + at, gdi::kPointFxSize, p);
      points.push_back(GlyphPointFromFixed(p.x, p.y));
    }
    if (type == TT_PRIM_LINE) {
      for (const auto& p : points) Append(contour, p);
    } else {
      AppendSpline(points, contour);
    }
  }
  // Repeating the start closes the contour.
  Append(contour, start);
  AppendPolyline(out, contour);
  // The caller advances by cb to the next polygon header.
  used = header.cb;
  return true;
}

void RotateOutline(PolylineArray& outline, double angle) {
  // Degrees to radians.
  const double r = angle * kRotationPi / 180.0;
  const double c = std::cos(r), s = std::sin(r);
  ForEachPolyline(outline, [&](const double* first, std::size_t count) {
    // ForEachPolyline hands out const pointers; the points are changed in place.
    auto* p = const_cast<double*>(first);
    for (std::size_t i = 0; i < count; ++i) {
      const double x = p[2 * i], y = p[2 * i + 1];
      p[2 * i] = c * x + s * y;
      p[2 * i + 1] = c * y - s * x;
    }
  });
}

// Steps 1 to 6 of the outline of one character, with an optional turn of the outline.
void BuildCharOutline(const double* angle, const AnsiString& fontName, std::int32_t code,
                      std::uint8_t charSet, std::int32_t size, std::int32_t weight,
                      std::uint8_t italic, std::int32_t escapement, double lineY, double& penX,
                      PolylineArray& outline) {
  // No outline and no pen advance for ".znf" names.
  if (ContainsNoCase(fontName, ".znf")) return;
  if (ContainsNoCase(fontName, ".shx")) {
    ShapeCharOutline(fontName, code, static_cast<double>(size), lineY, penX, outline);
    return;
  }
  double a = 0, b = 0, c = 0;
  CharAbcWidths(fontName, code, charSet, size, weight, italic, escapement, a, b, c);
  // Half of both side bearings goes on each side of the glyph: with a = -200 and c = 600, gap is
  // 400, the pen moves 400 before and 400 + b after.
  const double gap = (std::fabs(a) + std::fabs(c)) * 0.5;
  penX += gap;
  GlyphOutlineToPolylines(fontName, code, charSet, weight, italic, escapement, outline);
  // The turn is made at em scale about the glyph's origin, before PlaceGlyph, which then uses the
  // turned left edge.
  if (angle) RotateOutline(outline, *angle);
  PlaceGlyph(outline, size, penX, lineY);
  penX += gap + b;
}

}  // namespace

HDC TextDeviceContext() {
  // Created on first call and kept for the program's life; every query in this file shares it.
  static HDC dc = CreateCompatibleDC(nullptr);
  return dc;
}

GlyphPoint GlyphPointFromFixed(FIXED x, FIXED y) {
  // Uses only the integer part of each FIXED, times 100; y is negated so the font's upward y runs
  // downward.
  return GlyphPoint{x.value * 100.0, -(y.value * 100.0)};
}

void SetPointPair(GlyphPoint& point, double x, double y) {
  point.x = x;
  point.y = y;
}

// Splits at t = 0.5, where m is the curve's midpoint; depth d appends 2^d points ending at p2, and
// p0 is never appended because the contour already ends there.
void SubdivideQuadSpline(GlyphPoint p0, GlyphPoint p1, GlyphPoint p2, int depth,
                         std::vector<double>& out) {
  if (depth < 1) {
    Append(out, p2);
    return;
  }
  GlyphPoint m;
  SetPointPair(m, (p0.x + 2 * p1.x + p2.x) / 4, (p0.y + 2 * p1.y + p2.y) / 4);
  SubdivideQuadSpline(p0, Mid(p0, p1), m, depth - 1, out);
  SubdivideQuadSpline(m, Mid(p1, p2), p2, depth - 1, out);
}

void CharAbcWidths(const AnsiString& faceName, std::int32_t code, std::uint8_t charSet,
                   std::int32_t height, std::int32_t weight, std::uint8_t italic,
                   std::int32_t escapement, double& a, double& b, double& c) {
  GlyphStore& store = GlyphStore::Instance();
  const GlyphStore::Key key{faceName, code, height, weight, escapement, charSet, italic};
  GlyphStore::Widths widths{};
  if (!store.FindWidths(key, widths)) {
    // Read before asking GDI, so a font-set change during the query keeps the answer out of the
    // store.
    const std::uint64_t generation = gdi::FontSetGeneration();
    SelectedFont font(faceName, height, weight, italic, escapement, charSet);
    ABC abc{0, 0, 0};
    // When the call fails abc stays zero, and those zeros are stored like any answer.
    GetCharABCWidthsA(TextDeviceContext(), static_cast<UINT>(code), static_cast<UINT>(code),
                      &abc);
    widths = {abc.abcA * 100.0, abc.abcB * 100.0, abc.abcC * 100.0};
    store.KeepWidths(key, widths, generation);
  }
  a = widths.a;
  b = widths.b;
  c = widths.c;
}

namespace {

void ReadGlyphOutline(const AnsiString& faceName, std::int32_t code, std::uint8_t charSet,
                      std::int32_t weight, std::uint8_t italic, std::int32_t escapement,
                      PolylineArray& outline) {
  // Always read at the fixed em; the requested size is applied later by PlaceGlyph.
  SelectedFont font(faceName, kOutlineEmHeight, weight, italic, escapement, charSet);
  MAT2 identity{};
  // eM11 and eM22 at 1 with zero fractions and zero off-diagonals: no transform.
  identity.eM11.value = 1;
  identity.eM22.value = 1;
  GLYPHMETRICS gm;
  const HDC dc = TextDeviceContext();
  // A null buffer asks only for the size needed.
  const DWORD size =
      GetGlyphOutlineA(dc, static_cast<UINT>(code), GGO_NATIVE, &gm, 0, nullptr, &identity);
  // A blank glyph such as a space gives size 0 and so an empty outline.
  if (size == GDI_ERROR || size == 0) return;
  std::vector<BYTE> buffer(size);
  if (GetGlyphOutlineA(dc, static_cast<UINT>(code), GGO_NATIVE, &gm, size, buffer.data(),
                       &identity) == GDI_ERROR)
    return;
  std::size_t at = 0;
  while (at < buffer.size()) {
    std::size_t used = 0;
    // Stops at the first contour that does not fit, keeping those before it.
    if (!ReadContour(buffer.data() + at, buffer.size() - at, used, outline)) break;
    at += used;
  }
}

}  // namespace

void GlyphOutlineToPolylines(const AnsiString& faceName, std::int32_t code, std::uint8_t charSet,
                             std::int32_t weight, std::uint8_t italic, std::int32_t escapement,
                             PolylineArray& outline) {
  // The result replaces whatever outline held.
  outline.clear();
  GlyphStore& store = GlyphStore::Instance();
  const GlyphStore::Key key{faceName, code, kOutlineEmHeight, weight, escapement, charSet, italic};
  if (store.FindOutline(key, outline)) return;
  const std::uint64_t generation = gdi::FontSetGeneration();
  ReadGlyphOutline(faceName, code, charSet, weight, italic, escapement, outline);
  // Empty outlines are stored as well, so a blank or missing glyph is not asked again.
  store.KeepOutline(key, outline, generation);
}

void PlaceGlyph(PolylineArray& outline, double size, double penX, double lineY) {
  // The outline is at em 1000, so size 350 gives k = 0.35.
  const double k = size * 0.001;
  double minX = std::numeric_limits<double>::infinity();
  ForEachPolyline(outline, [&](const double* first, std::size_t count) {
    auto* p = const_cast<double*>(first);
    for (std::size_t i = 0; i < 2 * count; ++i) p[i] *= k;
    for (std::size_t i = 0; i < count; ++i) minX = std::min(minX, p[2 * i]);
  });
  // An empty outline leaves minX infinite and is not moved.
  if (!std::isfinite(minX)) return;
  ForEachPolyline(outline, [&](const double* first, std::size_t count) {
    auto* p = const_cast<double*>(first);
    for (std::size_t i = 0; i < count; ++i) {
      // The leftmost point lands on penX; the glyph's own left bearing is not kept, the gap in
      // BuildCharOutline stands for it.
      p[2 * i] += penX - minX;
      p[2 * i + 1] += lineY;
    }
  });
}

void CharOutline(const AnsiString& fontName, std::int32_t code, std::uint8_t charSet,
                 std::int32_t size, std::int32_t weight, std::uint8_t italic,
                 std::int32_t escapement, double lineY, double& penX, PolylineArray& outline) {
  BuildCharOutline(nullptr, fontName, code, charSet, size, weight, italic, escapement, lineY,
                   penX, outline);
}

void CharOutlineRotated(double angle, const AnsiString& fontName, std::int32_t code,
                        std::uint8_t charSet, std::int32_t size, std::int32_t weight,
                        std::uint8_t italic, std::int32_t escapement, double lineY,
                        double& penX, PolylineArray& outline) {
  BuildCharOutline(&angle, fontName, code, charSet, size, weight, italic, escapement, lineY,
                   penX, outline);
}

AnsiString CharactersTheFaceLacks(const AnsiString& faceName, const AnsiString& text,
                                  std::uint8_t charSet, std::uint8_t italic) {
  // Checked at normal weight and no escapement, whatever the text will use.
  SelectedFont font(faceName, kOutlineEmHeight, FW_NORMAL, italic, 0, charSet);
  MAT2 identity{};
  identity.eM11.value = 1;
  identity.eM22.value = 1;
  AnsiString lacking;
  std::vector<std::int32_t> seen;
  ForEachTextCode(text, [] {}, [&](std::int32_t code) {
    // Codes up to the space and repeats are skipped, so each lacking code is listed once.
    if (code <= ' ' || std::find(seen.begin(), seen.end(), code) != seen.end()) return;
    seen.push_back(code);
    GLYPHMETRICS gm;
    // Only a GDI_ERROR from the metrics query counts as lacking.
    if (GetGlyphOutlineA(TextDeviceContext(), static_cast<UINT>(code), GGO_METRICS, &gm, 0,
                         nullptr, &identity) != GDI_ERROR)
      return;
    // Codes above 0xFF go out as two bytes, lead first: 0xB0A1 becomes 0xB0, 0xA1.
    if (code > 0xFF) lacking += static_cast<char>(code >> 8);
    lacking += static_cast<char>(code & 0xFF);
  });
  return lacking;
}

double FaceNominalHeight(const AnsiString& faceName, std::int32_t size) {
  SelectedFont font(faceName, size, FW_NORMAL, 0, 0, DEFAULT_CHARSET);
  TEXTMETRICA tm{};
  if (!GetTextMetricsA(TextDeviceContext(), &tm)) return 0;
  // The em height without internal leading, times 100 like the other values; 0 when the metrics
  // cannot be read.
  return (tm.tmHeight - tm.tmInternalLeading) * 100.0;
}
