// The font manager: installing stroke, shape and TrueType files, the shape index of the
// three header forms, and the refused copy onto a font already there. (Its dialog is the
// main window's, tested there.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "document/globals.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/winencoding.h"
#include "tests/support/program_folder.h"
#include "tests/support/ui_script.h"
#include "tests/textgeom/textgeom_fixture.h"
#include "textgeom/font_manager.h"
#include "textgeom/shape_font.h"

namespace {

void PutU16(std::string& s, std::uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& s, std::uint32_t v) {
  PutU16(s, v & 0xFFFF);
  PutU16(s, v >> 16);
}

struct Entry {
  std::uint16_t length;
  std::uint32_t offset;
};
Entry EntryOf(const std::string& index, std::uint16_t code) {
  std::uint16_t length = 0;
  std::uint32_t offset = 0;
  ReadShapeIndexEntry(code, index, length, offset);
  return {length, offset};
}

// The ordinary form: numbers and lengths first, then each definition with its name.
std::string OrdinaryShapeFont(const std::vector<std::pair<std::uint16_t, std::string>>& shapes) {
  std::string shx = "AutoCAD-86 shapes 1.0\r\n\x1A";
  PutU16(shx, shapes.front().first);
  PutU16(shx, shapes.back().first);
  PutU16(shx, static_cast<std::uint32_t>(shapes.size()));
  for (const auto& [code, def] : shapes) {
    PutU16(shx, code);
    PutU16(shx, static_cast<std::uint32_t>(def.size()));
  }
  for (const auto& shape : shapes) shx += shape.second;
  return shx;
}

// A name, its terminator, then the commands 2, 8, 3, 0, 1, 0x40, 0x44, 0.
const std::string kNamedShape("A\0\x02\x08\x03\x00\x01\x40\x44\x00", 10);

class ShapeIndexTest : public TextGeomTest {};

TEST_F(ShapeIndexTest, OrdinaryFormIsIndexedByItsTableAndNamesAreSkipped) {
  const std::string shx = OrdinaryShapeFont({{65, kNamedShape}, {66, std::string("\0\x00", 2)}});
  std::string index;
  ASSERT_TRUE(ShapeIndexOf(shx, index));
  ASSERT_EQ(index.size(), kShapeIndexFileSize);
  const std::size_t defs = shx.size() - 12;
  EXPECT_EQ(EntryOf(index, 65).length, 9);  // the name "A" left out, its terminator kept
  EXPECT_EQ(EntryOf(index, 65).offset, defs + 1);
  EXPECT_EQ(EntryOf(index, 66).offset, defs + 10);
  EXPECT_EQ(EntryOf(index, 67).length, 0);
  // The interpreter reads the shape from there.
  PolylineArray out;
  double scale = 1, x = 0, y = 0;
  ShapeFontInterpreter(65, shx, index, scale, x, y, out);
  EXPECT_EQ(out, (PolylineArray{3, 3, 0, 7, 0, 7, -4}));
}

TEST_F(ShapeIndexTest, BigFontTableIsReadUpToItsFirstDefinitionAndTheFileEnd) {
  auto bigFont = [](std::uint32_t end, int entries) {
    std::string shx = "AutoCAD-86 bigfont 1.0\r\n\x1A";
    PutU16(shx, 8);   // with the marker: the 0x081A the layout is known by
    PutU16(shx, 2);   // shapes
    PutU16(shx, 1);   // ranges
    PutU32(shx, 0xA1A1FEFE);
    PutU16(shx, 0);   // the font's own entry: code, length, first definition
    PutU16(shx, 4);
    PutU32(shx, end);
    for (int i = 0; i < entries; ++i) {
      PutU16(shx, 0xB0A1 + i);
      PutU16(shx, 5 + i);
      PutU32(shx, 100 + i);
    }
    return shx;
  };
  std::string shx = bigFont(0, 3);
  const std::string complete = bigFont(static_cast<std::uint32_t>(shx.size() - 8), 3);
  std::string index;
  ASSERT_TRUE(ShapeIndexOf(complete, index));
  EXPECT_EQ(EntryOf(index, 0xB0A1).length, 5);
  EXPECT_EQ(EntryOf(index, 0xB0A1).offset, 100u);
  EXPECT_EQ(EntryOf(index, 0xB0A2).offset, 101u);
  EXPECT_EQ(EntryOf(index, 0xB0A3).length, 0);  // past the first definition
  // A first definition beyond the file: the walk ends with the file.
  ASSERT_TRUE(ShapeIndexOf(bigFont(0xFFFFFFF0, 3), index));
  EXPECT_EQ(EntryOf(index, 0xB0A3).length, 7);
}

TEST_F(ShapeIndexTest, UnicodeFontIsReadAsOneRunOfShapesAlsoWhenItsCountLooksLikeABigFont) {
  for (std::uint32_t count : {3u, 0x108u}) {
    SCOPED_TRACE(count);
    std::string shx = "AutoCAD-86 unifont 1.0\r\n\x1A";
    PutU32(shx, count);  // 0x108: the bytes 0x1A, 0x08 follow the header line
    PutU16(shx, 2);
    shx += std::string("\0\0", 2);  // the font's own description
    for (std::uint16_t code : {32, 126, 176, 65}) {
      PutU16(shx, code);
      PutU16(shx, 3);
      shx += std::string("\0\x40\0", 3);
    }
    std::string index;
    ASSERT_TRUE(ShapeIndexOf(shx, index));
    EXPECT_EQ(EntryOf(index, 32).length, 3);
    EXPECT_EQ(EntryOf(index, 32).offset, 37u);
    EXPECT_EQ(EntryOf(index, 126).offset, 44u);
    EXPECT_EQ(EntryOf(index, 176).length, 0);  // the walk stops at the first code above 127
    EXPECT_EQ(EntryOf(index, 65).length, 0);
  }
}

TEST_F(ShapeIndexTest, HeaderLineLongerThanItsBufferIsRefused) {
  std::string index = "x";
  EXPECT_FALSE(ShapeIndexOf(std::string(40, 'A') + "\r\n\x1A", index));
  EXPECT_FALSE(ShapeIndexOf("AutoCAD-86 shapes 1.0 without a line end", index));
  EXPECT_TRUE(index.empty());
  // A short file gives an index without entries.
  ASSERT_TRUE(ShapeIndexOf("AutoCAD-86 shapes 1.0\r\n", index));
  EXPECT_EQ(index, std::string(kShapeIndexFileSize, '\0'));
}

// A copy of DejaVu Sans Mono whose family is renamed (to a name of the same length), so no configured font has its name.
std::string RenamedTrueType() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto replaceAll = [&](const std::string& from, const std::string& to) {
    for (auto at = data.find(from); at != std::string::npos; at = data.find(from, at))
      data.replace(at, from.size(), to);
  };
  auto wide = [](const std::string& s) {
    std::string w;
    for (char c : s) w += std::string{'\0', c};
    return w;
  };
  replaceAll("DejaVu Sans Mono", "Brevix Font Mngr");
  replaceAll(wide("DejaVu Sans Mono"), wide("Brevix Font Mngr"));
  return data;
}

int CollectFamily(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM data) {
  reinterpret_cast<std::vector<std::string>*>(data)->push_back(lf->lfFaceName);
  return 1;
}

class FontManagerTest : public TextGeomTest {
 protected:
  void SetUp() override {
    TextGeomTest::SetUp();
    StrokeFontList = new TStringList;
  }
  void TearDown() override {
    delete StrokeFontList;
    StrokeFontList = nullptr;
  }
  // Installs the files named from the folder "pick", in order, as the dialog does.
  static void Install(const std::vector<std::string>& names) {
    for (const auto& name : names) InstallFontFile(ExePath + "pick/" + name);
  }
  std::vector<AnsiString> Catalogue() const {
    std::vector<AnsiString> names;
    for (int i = 0; i < StrokeFontList->Count(); ++i) names.push_back(StrokeFontList->Strings(i));
    return names;
  }
  const std::string shx_ = OrdinaryShapeFont({{65, kNamedShape}});
};

TEST_F(FontManagerTest, ShapeStrokeAndTrueTypeFilesAreInstalledEachByItsKind) {
  testsupport::WriteProgramFile("pick/Romans.SHX", shx_);
  testsupport::WriteProgramFile("pick/" + win::GbkToUtf8("宋体.znf"), "stroke font");
  testsupport::WriteProgramFile("pick/arial.ttf", RenamedTrueType());
  testsupport::WriteProgramFile("pick/notes.txt", "not offered");
  testsupport::UiScript ui;
  Install({"Romans.SHX", "宋体.znf", "arial.ttf"});

  EXPECT_EQ(testsupport::ReadProgramFile("Fonts/romans.shx"), shx_);
  EXPECT_EQ(testsupport::ReadProgramFile("Fonts/" + win::GbkToUtf8("宋体.znf")), "stroke font");
  const std::string index = testsupport::ReadProgramFile("Fonts/romans.~shx");
  ASSERT_EQ(index.size(), kShapeIndexFileSize);
  EXPECT_EQ(EntryOf(index, 65).length, 9);
  EXPECT_EQ(Catalogue(), (std::vector<AnsiString>{"romans.shx", "宋体.znf"}));
  // The TrueType file stays where it is and its face is known to the program.
  EXPECT_TRUE(testsupport::ReadProgramFile("Fonts/arial.ttf").empty());
  std::vector<std::string> families;
  EnumFontFamiliesA(nullptr, nullptr, CollectFamily, reinterpret_cast<LPARAM>(&families));
  EXPECT_NE(std::find(families.begin(), families.end(), "Brevix Font Mngr"), families.end());
  // And the shape font draws from its new place.
  PolylineArray glyph;
  LoadShapeGlyph("romans.shx", 65, glyph);
  EXPECT_EQ(glyph, (PolylineArray{3, 3, 0, 7, 0, 7, -4}));
  RemoveFontResourceA((ExePath + "pick/arial.ttf").c_str());
}

TEST_F(FontManagerTest, CopyOntoAFontThereIsRefusedAndLeavesItAsItWas) {
  testsupport::WriteProgramFile("Fonts/romans.shx", shx_);
  testsupport::WriteProgramFile("Fonts/romans.~shx", "old index");
  testsupport::WriteProgramFile("pick/ROMANS.SHX", OrdinaryShapeFont({{66, kNamedShape}}));
  testsupport::UiScript ui;
  ui.ExpectMessageBox("添加新字体", "字体文件已存在，未复制：romans.shx", IDOK);
  Install({"ROMANS.SHX"});
  EXPECT_EQ(testsupport::ReadProgramFile("Fonts/romans.shx"), shx_);
  EXPECT_EQ(testsupport::ReadProgramFile("Fonts/romans.~shx"), "old index");
  EXPECT_TRUE(Catalogue().empty());
}

TEST_F(FontManagerTest, ShapeFileWithABrokenHeaderIsNotCopied) {
  testsupport::WriteProgramFile("pick/bad.shx", std::string(60, 'x'));
  testsupport::UiScript ui;
  ui.ExpectMessageBox("添加新字体", "不是可用的 SHX 字体文件：bad.shx", IDOK);
  Install({"bad.shx"});
  EXPECT_TRUE(testsupport::ReadProgramFile("Fonts/bad.shx").empty());
  EXPECT_TRUE(Catalogue().empty());
}

}  // namespace
