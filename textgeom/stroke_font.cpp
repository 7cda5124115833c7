/*
 * Reads single-line glyphs from stroke font files as coordinates, extents and object polylines,
 * and lists the Fonts folder's font files. The shared index maps a 16-bit code to a directory
 * record in the font. The record's low word is the offset of the glyph's 16-bit words, which
 * WalkStrokeWords follows to an end word, treating pen-up words as stroke breaks. GlyphExtent,
 * ReadStrokeGlyph and AddStrokeGlyph are each one pass of that walk, with their own handling of
 * the x, y parity.
 */
#include "textgeom/stroke_font.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "document/globals.h"
#include "document/object_data.h"
#include "platform/vcl/vcl_classes.h"
#include "platform/win/winencoding.h"
#include "platform/win/winpath.h"
#include "textgeom/font_files.h"

namespace {

// The code that StrokeCodeOfByte gives the byte 'A': 0x2000 + 0x41.
constexpr std::uint16_t kCodeA = 0x2041;

// Reads are little-endian, and callers check that the bytes lie within data.
std::uint32_t U16At(const std::string& data, std::size_t at) {
  return static_cast<std::uint8_t>(data[at]) | static_cast<std::uint8_t>(data[at + 1]) << 8;
}
std::uint32_t U32At(const std::string& data, std::size_t at) {
  return U16At(data, at) | U16At(data, at + 2) << 16;
}

const AnsiString& IndexPath() {
  // Cached per thread and rebuilt when ExePath changes.
  thread_local AnsiString base, path;
  if (path.empty() || base != ExePath) {
    base = ExePath;
    path = FontPath("Chinese.set");
  }
  return path;
}

// The directory record of the code, when both the index and the font hold it.
std::optional<std::uint64_t> DirectoryRecord(const AnsiString& fontPath, std::uint16_t code,
                                             std::shared_ptr<const std::string>& font) {
  const auto index = ReadFontFile(IndexPath());
  // The index has two bytes per code, holding the record's byte offset in the font, so records
  // start within the font's first 64 KiB.
  const std::size_t at = 2 * static_cast<std::size_t>(code);
  if (!index || index->size() < at + 2) return std::nullopt;
  const std::uint32_t record = U16At(*index, at);
  // The font is read only after the index holds the code; on an earlier return font stays empty.
  font = ReadFontFile(fontPath);
  if (!font || font->size() < record + 8) return std::nullopt;
  return U32At(*font, record) | static_cast<std::uint64_t>(U32At(*font, record + 4)) << 32;
}

// Calls word(w) for every coordinate word and penUp() at every pen-up of the glyph, up to
// its end word or the end of the file. False when the font cannot be read.
template <typename Word, typename PenUp>
bool WalkStrokeWords(const AnsiString& fontPath, std::uint16_t code, Word word, PenUp penUp) {
  std::shared_ptr<const std::string> font;
  const auto record = DirectoryRecord(fontPath, code, font);
  // Covers the case where the index failed before DirectoryRecord read the font, so an unreadable
  // font still gives false and a missing code gives an empty glyph.
  if (!font) font = ReadFontFile(fontPath);
  if (!font) return false;
  if (!record) return true;  // no directory record: an empty glyph
  const std::string& data = *font;
  for (std::size_t at = static_cast<std::uint32_t>(*record); at + 2 <= data.size(); at += 2) {
    const std::uint32_t w = U16At(data, at);
    if (w == kStrokeGlyphEnd) return true;
    if (w == kStrokePenUp)
      penUp();
    else
      word(static_cast<std::int16_t>(w));
  }
  return true;  // cut short by the file's end
}

struct Extent {
  std::int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Over all points of all strokes; pen-ups separate nothing here.
Extent GlyphExtent(const AnsiString& fontPath, std::uint16_t code) {
  Extent e;
  std::size_t words = 0;
  std::int32_t x = 0;
  WalkStrokeWords(
      fontPath, code,
      [&](std::int16_t w) {
        // Words alternate x then y, and pen-ups do not reset that parity here. The first complete
        // point sets the extent, so a glyph without points keeps all zeros. Example: points (3,
        // -5) and (10, 2) give min (3, -5) and max (10, 2).
        if (words++ % 2 == 0) {
          x = w;
          return;
        }
        const std::int32_t y = w;
        if (words == 2) e = Extent{x, y, x, y};
        e.minX = std::min(e.minX, x);
        e.maxX = std::max(e.maxX, x);
        e.minY = std::min(e.minY, y);
        e.maxY = std::max(e.maxY, y);
      },
      [] {});
  return e;
}

bool HasExtension(const AnsiString& lowerName, const char* extension) {
  const std::size_t n = std::char_traits<char>::length(extension);
  // The name must be strictly longer than the extension, so a bare extension does not count.
  return lowerName.size() > n && lowerName.compare(lowerName.size() - n, n, extension) == 0;
}

// Lower-case GBK names of the Fonts folder's files with this extension, sorted, unique.
std::vector<AnsiString> FontFilesWith(const char* extension) {
  std::vector<AnsiString> names;
  std::error_code ec;
  const std::filesystem::path folder = win::ResolvePath(ExePath + "Fonts");
  // A folder that cannot be opened only sets ec and yields no names.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string utf8 = entry.path().filename().string();
    const AnsiString gbk = win::Utf8ToGbk(utf8);
    if (win::GbkToUtf8(gbk) != utf8) continue;  // a name GBK cannot hold cannot be asked for
    const AnsiString lower = LowerFontName(gbk);
    if (HasExtension(lower, extension)) names.push_back(lower);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace

std::vector<AnsiString> ScanStrokeFonts() {
  std::vector<AnsiString> names = FontFilesWith(".znf");
  const std::vector<AnsiString> shapes = FontFilesWith(".shx");
  // The two groups keep separate orders, and no name can appear in both because their extensions
  // differ.
  names.insert(names.end(), shapes.begin(), shapes.end());
  return names;
}

void LoadStrokeFontList() {
  // Names are appended without clearing the list.
  if (!StrokeFontList) return;
  for (const auto& name : ScanStrokeFonts()) StrokeFontList->Add(name);
}

std::uint16_t StrokeCodeOfByte(std::uint8_t b) { return static_cast<std::uint16_t>(0x2000 + b); }

std::uint16_t StrokeCodeOfPair(std::uint8_t lead, std::uint8_t trail) {
  // Lead byte high, trail byte low: 0xB0 and 0xA1 give 0xB0A1.
  return static_cast<std::uint16_t>(lead * 256 + trail);
}

std::uint64_t StrokeGlyphEntry(const AnsiString& fontPath, std::uint16_t code) {
  std::shared_ptr<const std::string> font;
  return DirectoryRecord(fontPath, code, font).value_or(0);
}

bool ReadStrokeGlyph(const AnsiString& fontPath, std::uint16_t code,
                     std::vector<std::vector<std::int16_t>>& strokes) {
  strokes.clear();
  std::vector<std::int16_t> stroke;
  // Consecutive pen-ups add no empty strokes, and clear() leaves the moved-from vector empty for
  // the next stroke.
  auto end = [&] {
    if (!stroke.empty()) strokes.push_back(std::move(stroke));
    stroke.clear();
  };
  const bool ok = WalkStrokeWords(
      fontPath, code, [&](std::int16_t w) { stroke.push_back(w); }, end);
  // Keeps the last stroke when the glyph ends without a pen-up.
  end();
  return ok;
}

void StrokeGlyphMaxXMinY(const AnsiString& fontPath, std::uint16_t code, std::int32_t& maxX,
                         std::int32_t& minY) {
  const Extent e = GlyphExtent(fontPath, code);
  maxX = e.maxX;
  minY = e.minY;
}

void StrokeGlyphMinXMaxY(const AnsiString& fontPath, std::uint16_t code, std::int32_t& minX,
                         std::int32_t& maxY) {
  const Extent e = GlyphExtent(fontPath, code);
  minX = e.minX;
  maxY = e.maxY;
}

std::int32_t StrokeGlyphWidth(const AnsiString& fontPath, std::uint16_t code) {
  const Extent e = GlyphExtent(fontPath, code);
  return e.maxX - e.minX;
}

double StrokeBaselineLift(const AnsiString& fontPath, double k) {
  if (k == 1.0) return 0;
  std::int32_t minX = 0, maxY = 0;
  StrokeGlyphMinXMaxY(fontPath, kCodeA, minX, maxY);
  // Example: an 'A' reaching y = 900 at k = 0.5 lifts the baseline by 450.
  return maxY * (1 - k);
}

int AddStrokeGlyph(CObjectData* object, const AnsiString& fontPath, std::uint16_t code,
                   double x0, double y0, double s, double k) {
  if (!object) return 0;
  const double b = StrokeBaselineLift(fontPath, k);
  // Keeps its capacity between calls on the same thread.
  thread_local std::vector<double> points;
  points.clear();
  bool x = true;
  auto emit = [&] {
    if (points.size() >= 4)  // a single point is no stroke
      object->AddSegment(META_POLYLINE, static_cast<std::int32_t>(points.size() / 2),
                         points.data(), 1);
    points.clear();
    // After a pen-up, the next stroke starts on an x word again.
    x = true;
  };
  WalkStrokeWords(
      fontPath, code,
      [&](std::int16_t w) {
        // Example: with s = 2, x0 = 1 and k = 0.5, the x word 10 becomes 2 * (1 + 5) * UmPerMm.
        points.push_back(x ? s * (x0 + k * w) * UmPerMm : s * (y0 + k * w + b) * UmPerMm);
        x = !x;
      },
      emit);
  if (!x) points.pop_back();  // an odd last word has no y
  emit();
  return 0;
}
