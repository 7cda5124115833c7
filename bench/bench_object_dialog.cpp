// Opening the object dialog with many fonts installed: 500 TrueType families (tiny fixture
// fonts of one glyph, found through a fontconfig set-up of their own) and 100 stroke and
// shape font files in the Fonts folder. The list is filled by name; no face is drawn but
// the few visible entries.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/globals.h"
#include "editing/objects_form.h"
#include "platform/win/winpath.h"
#include "textgeom/stroke_font.h"

namespace {

namespace fs = std::filesystem;

// ---- A minimal TrueType file: one triangle glyph, a family name, nothing else --------------

struct Bytes {
  // Holds the bytes of one table as it is built; each writer appends to the end, so the order of
  // calls is the layout.
  std::string data;
  // Big-endian: the high byte goes first, so 500 is written as 0x01 then 0xF4.
  void U16(std::uint32_t v) {
    data += static_cast<char>((v >> 8) & 0xFF);
    data += static_cast<char>(v & 0xFF);
  }
  // Two big-endian halves, high half first: 0x00010000 becomes 00 01 00 00.
  void U32(std::uint32_t v) {
    U16(v >> 16);
    U16(v & 0xFFFF);
  }
  void Zeros(std::size_t n) { data.append(n, '\0'); }
};

// Each ASCII character becomes a big-endian two-byte unit with a zero high byte, so "AB" becomes
// "\0A\0B", twice the input's length.
std::string Utf16Be(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += '\0';
    out += c;
  }
  return out;
}

// Four name records share one string area, the family written three times and "Regular" once.
std::string NameTable(const std::string& family) {
  const std::string names[] = {Utf16Be(family), Utf16Be("Regular"), Utf16Be(family),
                               Utf16Be(family)};
  const std::uint16_t ids[] = {1, 2, 4, 6};
  Bytes t;
  t.U16(0);
  t.U16(4);
  // Where the strings start: a six-byte header plus four records of six 16-bit fields (12 bytes)
  // each, 6 + 48 = 54.
  t.U16(6 + 4 * 12);
  // Each record's offset is the running length of the strings before it, in the same order they
  // are appended below.
  std::uint32_t offset = 0;
  for (int i = 0; i < 4; ++i) {
    t.U16(3);
    t.U16(1);
    t.U16(0x409);
    t.U16(ids[i]);
    t.U16(static_cast<std::uint32_t>(names[i].size()));
    t.U16(offset);
    offset += static_cast<std::uint32_t>(names[i].size());
  }
  for (const std::string& n : names) t.data += n;
  return t.data;
}

std::string TrueTypeFont(const std::string& family) {
  Bytes head, hhea, maxp, hmtx, loca, glyf, cmap, post;
  head.U32(0x00010000);
  head.U32(0x00010000);
  head.U32(0);
  head.U32(0x5F0F3CF5);
  head.U16(0);
  head.U16(1000);
  head.Zeros(16);
  head.U16(0);
  head.U16(0);
  head.U16(500);
  head.U16(700);
  head.U16(0);
  head.U16(8);
  head.U16(2);
  head.U16(0);  // short loca
  head.U16(0);
  hhea.U32(0x00010000);
  hhea.U16(800);
  hhea.U16(0x10000 - 200);
  hhea.U16(0);
  hhea.U16(500);
  hhea.U16(0);
  hhea.U16(0);
  hhea.U16(500);
  hhea.U16(1);
  hhea.U16(0);
  hhea.U16(0);
  hhea.Zeros(8);
  hhea.U16(0);
  hhea.U16(1);
  maxp.U32(0x00010000);
  maxp.U16(1);
  maxp.U16(3);
  maxp.U16(1);
  maxp.Zeros(22);
  hmtx.U16(500);
  hmtx.U16(0);
  // The glyph: one contour of three on-curve points.
  glyf.U16(1);
  glyf.U16(0);
  glyf.U16(0);
  glyf.U16(500);
  glyf.U16(700);
  glyf.U16(2);
  glyf.U16(0);
  glyf.data += "\x01\x01\x01";
  glyf.U16(0);
  glyf.U16(500);
  glyf.U16(0x10000 - 250);
  glyf.U16(0);
  glyf.U16(0);
  glyf.U16(700);
  // The glyph comes to 29 bytes before this pad; the extra byte makes 30, so the half length
  // written into loca below is exactly 15.
  glyf.Zeros(1);
  loca.U16(0);
  loca.U16(static_cast<std::uint32_t>(glyf.data.size() / 2));
  cmap.U16(0);
  cmap.U16(1);
  cmap.U16(3);
  cmap.U16(1);
  cmap.U32(12);
  cmap.U16(4);
  cmap.U16(24);
  cmap.U16(0);
  cmap.U16(2);
  cmap.U16(2);
  cmap.U16(0);
  cmap.U16(0);
  cmap.U16(0xFFFF);
  cmap.U16(0);
  cmap.U16(0xFFFF);
  cmap.U16(1);
  cmap.U16(0);
  post.U32(0x00030000);
  post.Zeros(28);
  const std::pair<const char*, std::string> tables[] = {
      {"cmap", cmap.data}, {"glyf", glyf.data}, {"head", head.data}, {"hhea", hhea.data},
      {"hmtx", hmtx.data}, {"loca", loca.data}, {"maxp", maxp.data}, {"name", NameTable(family)},
      {"post", post.data}};
  // Nine tables, so the directory below is 9 × 16 = 144 bytes after the 12-byte header.
  const std::uint32_t count = static_cast<std::uint32_t>(std::size(tables));
  Bytes file;
  file.U32(0x00010000);
  file.U16(count);
  file.U16(128);
  file.U16(3);
  file.U16(count * 16 - 128);
  // The first table starts just past the header (12 bytes) and one 16-byte entry per table: 12 +
  // 144 = 156 for nine tables.
  std::uint32_t offset = 12 + 16 * count;
  std::string body;
  // Each directory entry is a tag, a zero word, the table's offset and its unpadded length; the
  // body keeps the tables in the same order.
  for (const auto& [tag, data] : tables) {
    file.data += tag;
    file.U32(0);
    file.U32(offset);
    file.U32(static_cast<std::uint32_t>(data.size()));
    std::string padded = data;
    // Pads to a multiple of four so every next offset stays four-byte aligned: a 6-byte table gets
    // 2 zeros, an 8-byte one none.
    padded.append((4 - padded.size() % 4) % 4, '\0');
    body += padded;
    offset += static_cast<std::uint32_t>(padded.size());
  }
  return file.data + body;
}

// ---- The fixture --------------------------------------------------------------------------

void Write(const fs::path& path, const std::string& content) {
  // Binary, so the font bytes reach the file unchanged.
  std::ofstream(path, std::ios::binary) << content;
}

// Fonts and program folder in a temporary folder; fontconfig reads only them.
void InstallFonts(int trueType, int strokeAndShape) {
  // Only the first call builds the fixture; later calls return at once whatever counts they pass.
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The process id in the name keeps parallel runs from sharing one folder.
  const fs::path top = fs::temp_directory_path() / ("brevix-bench-fonts-" + std::to_string(::getpid()));
  // Removed when the program ends.
  static const struct Cleanup {
    fs::path path;
    // Errors are ignored so a folder already gone does not throw at program exit.
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } cleanup{top};
  fs::create_directories(top / "ttf");
  fs::create_directories(top / "cache");
  fs::create_directories(top / "program" / "Fonts");
  for (int i = 0; i < trueType; ++i) {
    const std::string name = "Bench Face " + std::to_string(1000 + i);
    Write(top / "ttf" / ("face" + std::to_string(i) + ".ttf"), TrueTypeFont(name));
  }
  for (int i = 0; i < strokeAndShape; ++i)
    Write(top / "program" / "Fonts" / ("font" + std::to_string(i) + (i % 2 ? ".shx" : ".znf")), "");
  Write(top / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + (top / "ttf").string() +
                                "</dir>\n  <cachedir>" + (top / "cache").string() +
                                "</cachedir>\n</fontconfig>\n");
  ::setenv("FONTCONFIG_FILE", (top / "fonts.conf").c_str(), 1);
  ::setenv("BREVIX_PROGRAM_DIR", (top / "program").c_str(), 1);
  // A platform already chosen in the environment is kept; otherwise the dialog runs without a
  // display.
  if (!::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ExePath = win::ProgramFolder();
  // The list is created once and reused; only its loading runs here.
  if (!StrokeFontList) StrokeFontList = new TStringList;
  LoadStrokeFontList();
}

void BM_OpenObjectDialog(benchmark::State& state) {
  // Must come before the Qt application is made, so the font and program folder variables are set
  // before anything reads them.
  InstallFonts(500, 100);
  vcl::EnsureQtApplication();
  {
    // The first use scans the font folder (fontconfig's cache) and opens the faces once.
    TfrmObjects first(nullptr);
    // 600 is the 500 TrueType families plus the 100 stroke and shape files; fewer marks the run as
    // an error, so the timed loop does not run.
    if (first.FontName->Items->Count() < 600) state.SkipWithError("fixture fonts not found");
  }
  // Each iteration builds and destroys a whole dialog, so the time covers filling the list, not
  // just reading it.
  for (auto _ : state) {
    TfrmObjects form(nullptr);
    form.FontName->Repaint();
    benchmark::DoNotOptimize(form.FontName->Items->Count());
  }
}
BENCHMARK(BM_OpenObjectDialog)->Unit(benchmark::kMillisecond);

}  // namespace
