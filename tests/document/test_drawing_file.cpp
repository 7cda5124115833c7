/*
 * Tests for how a drawing is saved to and loaded from its file. The file has a 514-byte head, with
 * a section offset at byte 20 and 16-bit pen words from byte 22. A 16-bit object count follows,
 * then a 1520-byte record per object, each followed by a 32-bit curve count and its curves. The
 * tests compare saved bytes with kept golden files and damage or cut files to check what loading
 * keeps. They drive the chunked ByteReader and section reader and writer directly, and check that
 * a failed save leaves the old file in place. Tests that fix the Now function clear it again with
 * an empty function once loading is done.
 */
#include <gtest/gtest-spi.h>

#include <fstream>
#include <functional>
#include <random>

#include "document/drawing_file.h"
#include "document/variable_content.h"
#include "document/regeneration.h"
#include "tests/document/file_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/golden.h"

namespace {

using filetest::At;
using filetest::FileTest;
using filetest::GeneratedTexts;

// Golden files are looked up under the directory compiled in as BREVIX_DOCUMENT_TEST_DATA, so a
// name such as "empty.vq" becomes that directory plus "/empty.vq".
std::string GoldenPath(const std::string& name) {
  return std::string(BREVIX_DOCUMENT_TEST_DATA) + "/" + name;
}


// The flat list holds x,y pairs, so its size is halved to give the point count; a Square from the
// fixture gives 10 doubles, so 5 points.
void AddVector(CLayData& doc, const std::vector<double>& points) {
  doc.AddObject(META_POLYLINE, static_cast<std::int32_t>(points.size() / 2), 1, points.data());
}

// Saving a new drawing must match the golden bytes, take the path as its FileName and clear
// Modified; the file then loads back with no objects.
TEST_F(FileTest, EmptyDrawingIsTheGoldenFile) {
  CLayData doc;
  doc.Modified = 1;
  ASSERT_EQ(doc.Save(PathOf("empty.vq")), 0);
  testsupport::ExpectGoldenBytes(GoldenPath("empty.vq"), ReadBytes("empty.vq"));
  EXPECT_EQ(doc.FileName, PathOf("empty.vq"));
  EXPECT_EQ(doc.Modified, 0);
  CLayData back;
  EXPECT_EQ(back.Load(PathOf("empty.vq"), kLoadApplyPens), kFileOk);
  EXPECT_EQ(back.ObjectCount, 0);
}

TEST_F(FileTest, VectorObjectBytes) {
  CLayData doc;
  const double line[] = {0, 0, 100, 0, 100, 50, 0, 50};
  doc.AddObject(0, 0, 0, nullptr);
  CObjectData& o = *doc.ObjectAt(0);
  o.AddSegment(META_POLYLINE, 4, line, 1);
  const double arc[] = {0, 0, 200, 200, 200, 100, 0, 100, 1};
  o.AddSegment(META_ARC, 5, arc, 1);
  o.Angle = 30.0;
  ASSERT_EQ(doc.Save(PathOf("v.vq")), 0);
  const std::string f = ReadBytes("v.vq");
  // The expected size is 516 (head plus count), one 1520-byte record, a 4-byte curve count, and
  // the polyline: 6-byte head plus 4 points × 16 = 64. The arc is stored as a 6-byte head plus 11
  // doubles = 88, the same 11 values the reload shows.
  ASSERT_EQ(f.size(), 516u + 1520 + 4 + (6 + 64) + (6 + 88));
  // Bytes 8 to 19 of the head are written as zeros.
  for (std::size_t i = 8; i < 20; ++i) EXPECT_EQ(f[i], 0);
  // The object count sits at offset 514, just before the first record.
  EXPECT_EQ(At<std::uint16_t>(f, 514), 1);
  EXPECT_EQ(At<double>(f, 516 + 84), 0.0);  // vector objects store no angle
  // Byte 357 of a record holds the object's kind.
  EXPECT_EQ(At<std::uint8_t>(f, 516 + 357), okVector);
  // c is where the first record ends and its 32-bit curve count begins.
  const std::size_t c = 516 + 1520;
  EXPECT_EQ(At<std::uint32_t>(f, c), 2u);
  EXPECT_EQ(At<std::int16_t>(f, c + 4), META_POLYLINE);
  EXPECT_EQ(At<std::uint32_t>(f, c + 6), 4u);
  // The points start 10 bytes past c (count 4, code 2, point count 4); the double at index 5 is
  // the y of the third point (100, 50).
  EXPECT_EQ(At<double>(f, c + 10 + 8 * 5), 50.0);
  // The arc's head follows the polyline's 6-byte head and its 64 bytes of points.
  const std::size_t a = c + 10 + 64;
  EXPECT_EQ(At<std::int16_t>(f, a), META_ARC);
  EXPECT_EQ(At<std::uint32_t>(f, a + 2), 5u);
  EXPECT_EQ(At<double>(f, a + 6 + 8 * 8), 1.0);  // the direction value
  EXPECT_EQ(o.Angle, 30.0);                      // the object itself keeps its angle

  CLayData back;
  ASSERT_EQ(back.Load(PathOf("v.vq"), 0), 0);
  ASSERT_EQ(back.ObjectCount, 1);
  const CObjectData& r = *back.ObjectAt(0);
  EXPECT_EQ(r.SegmentCount, 2);
  EXPECT_EQ(r.SegmentAt(0)->Points, std::vector<double>(line, line + 8));
  EXPECT_EQ(r.SegmentAt(1)->Points.size(), 11u);
  // Every object read back is selected, and the drawing's SelectedCount agrees.
  EXPECT_EQ(r.Selected, 1);
  EXPECT_EQ(back.SelectedCount, 1);
}

// Every kind written and read back; the fake generators prove which text each kind is
// regenerated from and that the stored matrix is applied to the new curves.
const ObjectKind kGeneratedKinds[] = {okText,   okSerialText,    okDateText, okDataMatrix,
                                      okPdf417, okLinearBarcode, okArcText,  okGraduation};

// A vector object and one object of every generated kind, each 10 mm right of the last. The
// date comes from a fixed Now, so the file holds nothing of the day it was made.
void AddEveryKind(CLayData& doc) {
  // Generated kinds are rebuilt on load through the registered generators; the fakes record each
  // text they are given in GeneratedTexts.
  filetest::RegisterFakeGenerators();
  vcl::SetNowFunction([] { return EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7, 0); });
  AddVector(doc, filetest::Square(100, 100, 500));
  for (ObjectKind kind : kGeneratedKinds) {
    const std::int32_t i = doc.AddObject(0, 0, 0, nullptr);
    CObjectData& o = *doc.ObjectAt(i);
    o.Kind = kind;
    o.Text = "ab";
    o.SerialPrefix = "P";
    o.SerialNumberText = "7";
    o.SerialWidth = 3;
    o.DateFormat = 2;
    o.Name = "kind" + std::to_string(kind);
    // Each object gets a block 3000 wide for three characters, so 1000 per character; scaled twice
    // in x, "ab" later rebuilds 2 × 1000 × 2 = 4000 wide.
    filetest::AddBlock(&o, "xyz");  // 3000 x 1000
    o.ApplyTransform(true, 2, 0, 0, 1, 0, 0);  // twice as wide
    // AddObject returns the new index, and the vector object holds index 0, so the generated kinds
    // land at x = 10000 through 80000.
    o.MoveBy(10000.0 * i, 20000, true);
  }
}

TEST_F(FileTest, EveryKindRoundTrip) {
  const auto& kinds = kGeneratedKinds;
  CLayData doc;
  AddEveryKind(doc);
  ASSERT_EQ(doc.Save(PathOf("all.vq")), 0);
  // The saving pass filled GeneratedTexts as well; clearing it leaves only the texts that the load
  // rebuilds.
  GeneratedTexts.clear();
  CLayData back;
  ASSERT_EQ(back.Load(PathOf("all.vq"), kLoadApplyPens), kFileOk);
  // Loading is the last step that reads the date, so the real clock is restored here.
  vcl::SetNowFunction({});
  ASSERT_EQ(back.ObjectCount, 9);
  EXPECT_EQ(back.SelectedCount, 9);
  // The expected texts follow the kinds in order. Plain and arc text use Text, and the date comes
  // from the fixed Now in format 2. Serial text and the three barcode kinds use the prefix plus
  // the number padded to width 3, so "7" becomes "P007". Graduation gives "GRAD".
  EXPECT_EQ(GeneratedTexts, (std::vector<std::string>{"ab", "P007", "20260304", "P007", "P007",
                                                      "P007", "ab", "GRAD"}));
  const double widths[] = {4000, 8000, 16000, 8000, 8000, 8000, 4000, 8000};
  for (int i = 1; i <= 8; ++i) {
    const CObjectData& o = *back.ObjectAt(i);
    EXPECT_EQ(o.Kind, kinds[i - 1]);
    EXPECT_EQ(o.Name, "kind" + std::to_string(kinds[i - 1]));
    EXPECT_DOUBLE_EQ(o.Box.x0, 10000.0 * i) << i;
    EXPECT_DOUBLE_EQ(o.Box.y0, 20000) << i;
    EXPECT_DOUBLE_EQ(o.Box.x1 - o.Box.x0, widths[i - 1]) << i;
    EXPECT_DOUBLE_EQ(o.Box.y1 - o.Box.y0, 1000) << i;
    EXPECT_EQ(o.Selected, 1);
  }
  // The selection box ends at the last object: x0 80000 plus its 8000 width.
  EXPECT_DOUBLE_EQ(back.SelectionBox.x1, 80000 + 8000);
}

// The drawing file and the undo snapshot of the same document, byte for byte.
TEST_F(FileTest, EveryKindIsTheGoldenDrawingAndSnapshot) {
  CLayData doc;
  AddEveryKind(doc);
  ASSERT_EQ(doc.Save(PathOf("all.vq")), 0);
  testsupport::ExpectGoldenBytes(GoldenPath("every_kind.vq"), ReadBytes("all.vq"));
  // SaveHistory(1) writes the undo snapshot to His/LayerHis1.tmp and moves HistoryTop to 1.
  doc.SaveHistory(1);
  ASSERT_EQ(doc.HistoryTop, 1);
  testsupport::ExpectGoldenBytes(GoldenPath("every_kind_snapshot.tmp"),
                                 ReadBytes("His/LayerHis1.tmp"));
  vcl::SetNowFunction({});
}

// A failed comparison says where the golden file and the result part, not only that they do.
TEST_F(FileTest, KeptFileComparisonNamesTheFirstDifference) {
  // While goldens are being regenerated, ExpectGolden writes the file instead of comparing, so no
  // failure could be seen.
  if (testsupport::RegeneratingGoldens()) GTEST_SKIP() << "regenerating writes, not compares";
  std::ofstream(PathOf("lines.golden"), std::ios::binary) << "one\ntwo\nthree\n";
  EXPECT_NONFATAL_FAILURE(
      testsupport::ExpectGoldenLines(PathOf("lines.golden"), "one\nTWO\nthree\n"),
      "first difference at line 2 of 3\n  golden: two\n  actual: TWO");
  EXPECT_NONFATAL_FAILURE(testsupport::ExpectGoldenLines(PathOf("lines.golden"), "one\ntwo\n"),
                          "line 3 of 3\n  golden: three\n  actual: (end)");
  // "one\ntw" agrees for six bytes; the lower-case 'o' in the golden file against 'O' puts the
  // first difference at offset 6.
  EXPECT_NONFATAL_FAILURE(testsupport::ExpectGoldenBytes(PathOf("lines.golden"), "one\ntwO"),
                          "first difference at offset 6\n  golden from 0: 6F 6E 65 0A 74 77 6F");
  EXPECT_NONFATAL_FAILURE(testsupport::ExpectGoldenBytes(PathOf("missing.golden"), "x"),
                          "no golden file");
  // A matching text raises no failure at all.
  testsupport::ExpectGoldenLines(PathOf("lines.golden"), "one\ntwo\nthree\n");
}

// With no generators registered, text objects cannot be rebuilt and only the vector object loads.
// With generators, the empty text is still dropped, and "three" moves to index 2 with its Index
// renumbered to match.
TEST_F(FileTest, UnregisteredKindsAndEmptyTextsAreNotAdded) {
  CLayData doc;
  AddVector(doc, filetest::Square(0, 0, 10));
  for (const char* text : {"one", "", "three"}) {
    CObjectData& o = *doc.ObjectAt(doc.AddObject(0, 0, 0, nullptr));
    o.Kind = okText;
    o.Text = text;
  }
  ASSERT_EQ(doc.Save(PathOf("t.vq")), 0);
  {
    CLayData back;  // no generators: only the vector object comes back
    EXPECT_EQ(back.Load(PathOf("t.vq"), 0), 0);
    EXPECT_EQ(back.ObjectCount, 1);
  }
  filetest::RegisterFakeGenerators();
  CLayData back;
  EXPECT_EQ(back.Load(PathOf("t.vq"), 0), 0);
  ASSERT_EQ(back.ObjectCount, 3);
  EXPECT_EQ(back.ObjectAt(2)->Text, "three");
  EXPECT_EQ(back.ObjectAt(2)->Index, 2);
  EXPECT_EQ(back.SelectedCount, 3);
}

// Objects whose curves could not be built here (a font missing, data the symbology refuses)
// were deleted on load without a word, and the next save lost them for good.
void DrawsNothingInAMissingFont(CObjectData* o, const AnsiString& t, std::uint8_t flag) {
  // This stands in for text drawing where the font is missing: objects in "gone.znf" get no
  // curves, and every other font draws as the fake does.
  if (o->FontName != "gone.znf") filetest::FakeText(o, t, flag);
}
// The returned name is the missing font; an empty string means the font is present.
AnsiString GoneFont(const CObjectData& o, const AnsiString&) {
  return o.FontName == "gone.znf" ? "gone.znf" : "";
}

TEST_F(FileTest, ObjectThatCannotBeBuiltIsKeptAsStored) {
  filetest::RegisterFakeGenerators();
  CLayData doc;
  // The four objects are a barcode whose builder will throw on reload, a text in the missing font,
  // a text that builds, and an empty text in the missing font.
  const ObjectKind kinds[] = {okPdf417, okText, okText, okText};
  const char* const fonts[] = {"Arial", "gone.znf", "Arial", "gone.znf"};
  const char* const texts[] = {"t", "t", "ok", ""};  // the last one is empty: nothing to build
  for (int i = 0; i < 4; ++i) {
    CObjectData& o = *doc.ObjectAt(doc.AddObject(0, 0, 0, nullptr));
    o.Kind = kinds[i];
    o.FontName = fonts[i];
    o.Text = texts[i];
    o.SerialNumberText = "1";
    o.Name = "n" + IntToStr(i);
    // At save time the working fake generators build the curves, so each object is stored whole.
    GenerateCurvesSafely(o, texts[i]);
    o.MoveBy(1000.0 * i, 2000, true);
  }
  ASSERT_EQ(doc.Save(PathOf("a.vq")), 0);
  const std::string stored = ReadBytes("a.vq");

  // The generators are swapped only for the load that follows, starting from the registered set so
  // the other kinds still build.
  TextGenerators g = RegisteredTextGenerators();
  g.MakePdf417 = &filetest::ThrowingBarcode;
  g.MakeText = &DrawsNothingInAMissingFont;
  g.MissingFont = &GoneFont;
  RegisterTextGenerators(g);
  CLayData back;
  EXPECT_EQ(back.Load(PathOf("a.vq"), 0), 0);
  ASSERT_EQ(back.ObjectCount, 3);  // the empty text still goes
  const CObjectData& bad = *back.ObjectAt(0);
  const CObjectData& missing = *back.ObjectAt(1);
  EXPECT_EQ(bad.BuildFailure, "the symbology cannot encode these data");
  EXPECT_EQ(missing.BuildFailure, "缺少字体文件 gone.znf");
  EXPECT_EQ(back.ObjectAt(2)->BuildFailure, "");
  for (const CObjectData* o : {&bad, &missing}) {
    EXPECT_EQ(o->SegmentCount, 0);
    EXPECT_TRUE(o->IsUnbuilt());
    EXPECT_EQ(o->Selected, 1);
  }
  // The unbuilt object keeps the box stored in its record: moved to 1000,2000 and 1000 wide.
  EXPECT_DOUBLE_EQ(missing.Box.x0, 1000);
  EXPECT_DOUBLE_EQ(missing.Box.y0, 2000);
  EXPECT_DOUBLE_EQ(missing.Box.x1, 2000);

  // Saved again, the objects that were not built are written back byte for byte.
  ASSERT_EQ(back.Save(PathOf("b.vq")), 0);
  const std::string again = ReadBytes("b.vq");
  // The two unbuilt objects come first in the file, so their records are compared where they stand
  // in both saves.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(again.substr(516 + 1520 * i, 1520), stored.substr(516 + 1520 * i, 1520)) << i;

  // Once the font is there again, the object is built where it stood.
  filetest::RegisterFakeGenerators();
  CLayData later;
  ASSERT_EQ(later.Load(PathOf("b.vq"), 0), 0);
  ASSERT_EQ(later.ObjectCount, 3);
  EXPECT_EQ(later.ObjectAt(1)->SegmentCount, 1);
  EXPECT_EQ(later.ObjectAt(1)->BuildFailure, "");
  EXPECT_DOUBLE_EQ(later.ObjectAt(1)->Box.x0, 1000);
}

TEST_F(FileTest, TextFileObjectReadsItsItem) {
  filetest::RegisterFakeGenerators();
  // The item file holds one line with three items separated by blanks.
  testsupport::WriteProgramFile("items.txt", "a b c\r\n");
  CLayData doc;
  for (int current : {1, 7}) {
    CObjectData& o = *doc.ObjectAt(doc.AddObject(0, 0, 0, nullptr));
    o.Kind = okSerialText;
    o.SerialSource = 0;
    o.TextFileName = PathOf("items.txt");
    o.TextFileFirstLine = 1;
    o.TextFileCurrentLine = current;
    o.SerialPrefix = "<";
    o.SerialSuffix = ">";
  }
  ASSERT_EQ(doc.Save(PathOf("f.vq")), 0);
  testsupport::UiScript script;
  // Loading must show exactly this message box, answered with OK.
  script.ExpectMessageBox("错误", "文件读完", IDOK);
  CLayData back;
  EXPECT_EQ(back.Load(PathOf("f.vq"), 0), 0);
  ASSERT_EQ(back.ObjectCount, 2);
  EXPECT_EQ(GeneratedTexts[0], "<c>");
  EXPECT_EQ(back.ObjectAt(0)->TextFileLineText, "c");
}

// The reader must find the objects through the 16-bit section offset at byte 20 instead of
// assuming 514. Here 86 filler bytes are put before the count, so the offset becomes 514 + 86 =
// 600.
TEST_F(FileTest, SectionOffsetIsTakenFromTheFile) {
  CLayData doc;
  AddVector(doc, filetest::Square(5, 5, 50));
  ASSERT_EQ(doc.Save(PathOf("a.vq")), 0);
  std::string f = ReadBytes("a.vq");
  std::string moved = f.substr(0, 514) + std::string(86, '\x5A') + f.substr(514);
  const std::uint16_t offset = 600;
  std::memcpy(moved.data() + 20, &offset, 2);
  WriteBytes("b.vq", moved);
  CLayData back;
  ASSERT_EQ(back.Load(PathOf("b.vq"), 0), 0);
  ASSERT_EQ(back.ObjectCount, 1);
  EXPECT_EQ(back.ObjectAt(0)->SegmentAt(0)->Points, filetest::Square(5, 5, 50));
}

// One kind of damage: how it changes the good file's bytes, and the Load result and object count
// it must give.
struct Damage {
  const char* name;
  std::function<void(std::string&)> apply;
  std::int32_t result;
  std::int32_t objects;
};

TEST_F(FileTest, DamagedFilesGiveThePartsResult) {
  CLayData doc;
  for (int i = 0; i < 3; ++i) AddVector(doc, filetest::Square(i * 100.0, 0, 50));
  ASSERT_EQ(doc.Save(PathOf("good.vq")), 0);
  const std::string good = ReadBytes("good.vq");
  // Each object here is a 1520-byte record, a 4-byte curve count, a 6-byte curve head and 5 points
  // × 16 = 80 bytes.
  const std::size_t objectSize = 1520 + 4 + 6 + 80;
  // The third record starts after the 516 leading bytes and two whole objects.
  const std::size_t third = 516 + 2 * objectSize;
  const Damage cases[] = {
      {"cut inside the third record", [&](std::string& f) { f.resize(third + 700); }, 0, 2},
      {"cut inside the third curve", [&](std::string& f) { f.resize(third + 1520 + 20); }, 0, 2},
      {"cut before the count", [](std::string& f) { f.resize(515); }, 0, 0},
      {"point count beyond the file",
       [&](std::string& f) {
         const std::uint32_t n = 0x7FFFFFFF;
         // This points at the second object's point count: past its record, its curve count and
         // the curve's 2-byte code.
         std::memcpy(f.data() + 516 + objectSize + 1520 + 4 + 2, &n, 4);
       },
       0, 1},
      {"curve count beyond the file",
       [&](std::string& f) {
         const std::uint32_t n = 0xFFFFFFFF;
         std::memcpy(f.data() + 516 + 1520, &n, 4);
       },
       0, 1},  // its one real curve is whole
      {"object count beyond the file", [](std::string& f) { f[514] = '\xFF'; f[515] = '\xFF'; },
       0, 3},
      {"section offset beyond the file", [](std::string& f) { f[20] = '\xFF'; f[21] = '\xFF'; },
       0, 0},
      {"unknown header", [](std::string& f) { f[0] = 'M'; }, 1, 0},
      {"lower-case header", [](std::string& f) { f[0] = 'n'; }, 1, 0},
      {"header cut short", [](std::string& f) { f.resize(30); }, 1, 0},
      {"empty file", [](std::string& f) { f.clear(); }, 1, 0},
  };
  // Each case starts from a fresh copy of the good bytes. Only header damage gives result 1. Cuts
  // and impossible counts still return 0 and keep the objects that were read whole before the
  // damage.
  for (const Damage& d : cases) {
    std::string f = good;
    d.apply(f);
    WriteBytes("bad.vq", f);
    CLayData back;
    EXPECT_EQ(back.Load(PathOf("bad.vq"), 0), d.result) << d.name;
    EXPECT_EQ(back.ObjectCount, d.objects) << d.name;
    // Every object that is kept must have its one curve, so no object comes back half read.
    for (std::int32_t i = 0; i < back.ObjectCount; ++i)
      EXPECT_EQ(back.ObjectAt(i)->SegmentCount, 1) << d.name;
  }
  CLayData none;
  // A path that does not exist gives kFileFailed, not the result for a damaged file.
  EXPECT_EQ(none.Load(PathOf("missing.vq"), 0), kFileFailed);
}

// A drawing cut inside its last object lost that object's whole curves along with the cut one.
TEST_F(FileTest, CutInsideCurvesKeepsTheCurvesReadWhole) {
  CLayData doc;
  AddVector(doc, filetest::Square(0, 0, 50));
  CObjectData& o = *doc.ObjectAt(0);
  for (int i = 1; i < 3; ++i) {
    const std::vector<double> p = filetest::Square(i * 100.0, 0, 50);
    o.AddSegment(META_POLYLINE, 5, p.data(), 1);
  }
  ASSERT_EQ(doc.Save(PathOf("good.vq")), 0);
  const std::string good = ReadBytes("good.vq");
  // curves is the offset of the first curve head; each curve is a 6-byte head and 80 bytes of
  // points.
  const std::size_t curves = 516 + 1520 + 4, curve = 6 + 80;
  const struct {
    std::size_t size;
    std::int32_t objects, segments;
  } cases[] = {
      {curves + 2 * curve + 6 + 40, 1, 2},  // inside the third curve's points
      {curves + 2 * curve + 3, 1, 2},       // inside its head
      {curves + 40, 0, 0},                  // inside the first: nothing whole to keep
  };
  for (const auto& c : cases) {
    WriteBytes("bad.vq", good.substr(0, c.size));
    CLayData back;
    EXPECT_EQ(back.Load(PathOf("bad.vq"), 0), 0) << c.size;
    ASSERT_EQ(back.ObjectCount, c.objects) << c.size;
    // When even the first curve is cut, the object is dropped and there is nothing more to check.
    if (c.objects == 0) continue;
    const CObjectData& kept = *back.ObjectAt(0);
    EXPECT_EQ(kept.SegmentCount, c.segments);
    EXPECT_EQ(kept.SegmentAt(1)->Points, filetest::Square(100, 0, 50));
    // The box is worked out from the curves that were kept. The second curve is Square(100, 0,
    // 50), so it ends at 100 + 50 = 150.
    EXPECT_DOUBLE_EQ(kept.Box.x1, 150);
    EXPECT_EQ(kept.Selected, 1);
  }
}

// Garbage records may hold serial numbers longer than their width: the warning that shows
// is answered, whatever it says.
struct AnswerEverything : vcl::UiHook {
  // Every dialog shown during loading gets its default answer instead of waiting for a script.
  int Show(vcl::UiRequest& request) override { return vcl::DefaultAnswer(request); }
};

TEST_F(FileTest, GarbageAfterTheHeaderNeverCrashes) {
  filetest::RegisterFakeGenerators();
  AnswerEverything answer;
  // The previous hook is kept so it can be put back after the rounds.
  vcl::UiHook* previous = vcl::SetUiHook(&answer);
  CLayData doc;
  ASSERT_EQ(doc.Save(PathOf("h.vq")), 0);
  const std::string head = ReadBytes("h.vq").substr(0, 514);
  std::mt19937 random(9);
  for (int round = 0; round < 40; ++round) {
    std::string f = head;
    // Each round appends up to 19999 random bytes after a valid head, from a fixed seed so the
    // runs repeat.
    const std::size_t size = random() % 20000;
    for (std::size_t i = 0; i < size; ++i) f.push_back(static_cast<char>(random()));
    // On even rounds the count is set to 3 and the first record's kind byte to 0, so the loader
    // goes into reading records and curves from random data.
    if (round % 2 == 0 && f.size() >= 516 + 358) {
      f[514] = 3;  // a few objects, some of them vector records
      f[515] = 0;
      f[516 + 357] = 0;
    }
    WriteBytes("g.vq", f);
    CLayData back;
    EXPECT_EQ(back.Load(PathOf("g.vq"), 0), 0) << round;
    // However the data reads, the count stays within what its 16-bit field can hold.
    EXPECT_LE(back.ObjectCount, 65535);
  }
  vcl::SetUiHook(previous);
}

TEST_F(FileTest, PenBlockWords) {
  CParameterArray pens("Pass3");
  const char* keys[] = {"Plaserspeed",  "plaseroffspeed", "PLongJumpDelay", "LaserPower",
                        "QFrequency",   "PulseOcuS",      "POnStepLong",    "POnDelayBef",
                        "POnDelayMid",  "POnDelayEnd",    "BigAngleDelay",  "POffStepLong",
                        "POffDelayMid"};
  // The thirteen keys get the values 100 to 112 in order. A key at position i is written as word
  // 22 + 2i, except that words 12 and 14 come from the document's PenBlock, so POffDelayMid moves
  // on to word 13, offset 48.
  for (int i = 0; i < 13; ++i) pens.AddInt(keys[i], 100 + i);
  pens.SetInt("QFrequency", 50000);
  pens.SetFloat("POnStepLong", 5.7);
  pens.SetFloat("plaseroffspeed", 1500.9);
  pens.SetInt("LaserPower", 70000);  // keeps its low 16 bits
  // The fake engine reads pens through this global, which is cleared again at the end.
  filetest::PenSet = &pens;
  filetest::RegisterFakeEngine();
  CLayData doc;
  doc.PenBlock[12] = 1212;
  doc.PenBlock[14] = 1414;
  ASSERT_EQ(doc.Save(PathOf("p.vq")), 0);
  const std::string f = ReadBytes("p.vq");
  EXPECT_EQ(At<std::uint16_t>(f, 22), 100);      // Plaserspeed
  EXPECT_EQ(At<std::uint16_t>(f, 24), 1500);     // plaseroffspeed, truncated
  // 70000 keeps only its low 16 bits: 70000 − 65536 = 4464.
  EXPECT_EQ(At<std::uint16_t>(f, 28), 70000 - 65536);
  EXPECT_EQ(At<std::uint16_t>(f, 30), 50000);
  EXPECT_EQ(At<std::uint16_t>(f, 34), 5);        // POnStepLong loses its fraction
  EXPECT_EQ(At<std::uint16_t>(f, 46), 1212);
  EXPECT_EQ(At<std::uint16_t>(f, 48), 112);      // POffDelayMid
  EXPECT_EQ(At<std::uint16_t>(f, 50), 1414);

  CParameterArray fresh("Pass5");
  for (int i = 0; i < 13; ++i) fresh.AddInt(keys[i], 0);
  filetest::PenSet = &fresh;
  CLayData back;
  ASSERT_EQ(back.Load(PathOf("p.vq"), kLoadApplyPens), kFileOk);
  // Loading with kLoadApplyPens writes the words into the pen set, truncated as they were stored,
  // and renames its section to "Pass0".
  EXPECT_EQ(fresh.GetSectionName(), "Pass0");
  EXPECT_EQ(fresh.GetInt("QFrequency"), 50000);
  EXPECT_EQ(fresh.GetFloat("POnStepLong"), 5.0);
  EXPECT_EQ(fresh.GetInt("plaseroffspeed"), 1500);
  EXPECT_EQ(fresh.Count(), 13);  // nothing added for the unused words
  EXPECT_EQ(back.PenBlock[12], 1212);
  CParameterArray untouched("Pass5");
  filetest::PenSet = &untouched;
  // Without the flag the pen set keeps its section and values.
  CLayData positive;
  ASSERT_EQ(positive.Load(PathOf("p.vq"), 0), 0);
  EXPECT_EQ(untouched.GetSectionName(), "Pass5");
  filetest::PenSet = nullptr;
}

// A save that cannot be finished is reported and leaves the old file whole.
// A drawing whose section spans several write pieces: one object with a curve far longer
// than a piece between two short ones, then enough small objects to fill more pieces.
void AddPieceSpanningDrawing(CLayData& doc) {
  // The first object holds a 5-point square, a 100000-point curve of 1.6 MB and a 2-point tail. It
  // is followed by 1500 small squares, 1501 objects in all.
  AddVector(doc, filetest::Square(0, 0, 5));
  CObjectData& o = *doc.ObjectAt(0);
  std::vector<double> longCurve(2 * 100000);
  // Values repeat with period 977, so a point that has shifted in the file shows up as a mismatch.
  for (std::size_t i = 0; i < longCurve.size(); ++i) longCurve[i] = static_cast<double>(i % 977);
  o.AddSegment(META_POLYLINE, 100000, longCurve.data(), 1);
  const double tail[] = {1, 2, 3, 4};
  o.AddSegment(META_POLYLINE, 2, tail, 1);
  for (int i = 0; i < 1500; ++i) AddVector(doc, filetest::Square(i * 10.0, 7, 3));
}

// Compares object counts, curve counts and every point, stopping at the first difference.
void ExpectSameCurves(const CLayData& a, const CLayData& b, const std::string& where) {
  ASSERT_EQ(a.ObjectCount, b.ObjectCount) << where;
  for (std::int32_t i = 0; i < a.ObjectCount; ++i) {
    const CObjectData& x = *a.ObjectAt(i);
    const CObjectData& y = *b.ObjectAt(i);
    ASSERT_EQ(x.SegmentCount, y.SegmentCount) << where << " object " << i;
    for (std::int32_t k = 0; k < x.SegmentCount; ++k)
      ASSERT_EQ(x.SegmentAt(k)->Points, y.SegmentAt(k)->Points) << where << " " << i << "/" << k;
  }
}

// A reader callback over bytes that ends early at end: it returns 0 at or past end and a short
// count across it. The bytes are captured by reference, so the string must outlive the returned
// source.
ByteSource SourceOf(const std::string& bytes, std::size_t end) {
  return [&bytes, end](std::uint64_t offset, void* out, std::size_t n) -> std::size_t {
    if (offset >= end) return 0;
    const std::size_t k = std::min<std::size_t>(n, end - offset);
    std::memcpy(out, bytes.data() + offset, k);
    return k;
  };
}

TEST_F(FileTest, SectionSpanningManyPiecesReadsBackInWindowsOfAnySize) {
  CLayData doc;
  AddPieceSpanningDrawing(doc);
  ASSERT_EQ(doc.Save(PathOf("long.vq")), 0);
  const std::string f = ReadBytes("long.vq");
  // 1501 objects each give a record, a curve count and one 86-byte square. The first object adds
  // its long curve, 6 + 16 × 100000 bytes, and its tail, 6 + 32 bytes.
  ASSERT_EQ(f.size(), 516 + 1501 * (1520 + 4 + 86) + (6 + 16 * 100000) + (6 + 32));
  std::string section;
  AppendObjectSection(section, doc);
  // The section writer used for snapshots must give exactly the file's bytes from the object count
  // on.
  EXPECT_TRUE(f.compare(514, std::string::npos, section) == 0) << "file and snapshot writer";
  CLayData whole;
  ASSERT_EQ(whole.Load(PathOf("long.vq"), 0), kFileOk);
  ExpectSameCurves(whole, doc, "loaded");
  // Window sizes smaller than a field, than a record, and larger than the long curve.
  for (const std::size_t window : {1, 5, 1519, 4096, 4 << 20}) {
    ByteReader reader(SourceOf(f, f.size()), f.size(), window);
    ASSERT_TRUE(reader.Seek(514));
    // Reading starts at the object count, 514, and must reach the end without reporting a cut.
    SectionRead read = ReadObjectSection(reader, SectionFlavour::DrawingFile, kMaxObjects);
    EXPECT_FALSE(read.cut) << window;
    CLayData back;
    for (auto& o : read.objects) back.AddObjectCopy(*o);
    ExpectSameCurves(back, doc, "window " + std::to_string(window));
  }
}

// A file that turns out shorter than its size said (cut while it was read) ends where it
// ended: what was read whole is kept, nothing beyond it is made up.
TEST_F(FileTest, FileShorterThanItsSizeEndsTheReading) {
  CLayData doc;
  AddPieceSpanningDrawing(doc);
  std::string f;
  AppendObjectSection(f, doc);
  // In a bare section the first record ends after the 2-byte count and 1520 bytes.
  const std::size_t firstRecord = 2 + 1520;
  const struct {
    std::size_t end;
    std::size_t objects;
  } cases[] = {
      {1, 0},                                  // inside the count
      {firstRecord - 9, 0},                    // inside the first record
      {firstRecord + 4 + 86 + 6 + 800000, 1},  // inside the long curve: its object is kept cut
      {f.size() - 50, 1500},                   // inside the last object's only curve
  };
  for (const auto& c : cases) {
    for (const std::size_t window : {7, 1 << 20}) {
      ByteReader reader(SourceOf(f, c.end), f.size(), window);
      SectionRead read = ReadObjectSection(reader, SectionFlavour::Snapshot, kMaxObjects);
      EXPECT_TRUE(read.cut) << c.end << " " << window;
      ASSERT_EQ(read.objects.size(), c.objects) << c.end << " " << window;
      if (c.objects == 1) {
        // The cut object keeps only its whole first curve, the square.
        EXPECT_EQ(read.objects[0]->SegmentCount, 1);
      }
    }
  }
}

TEST(ByteReaderInPieces, TakeAndReadAcrossWindows) {
  std::string bytes(100, '\0');
  for (int i = 0; i < 100; ++i) bytes[i] = static_cast<char>(i);
  // With a window of 8, every Take and Read below crosses a window boundary.
  ByteReader reader(SourceOf(bytes, bytes.size()), bytes.size(), 8);
  ASSERT_TRUE(reader.Seek(5));
  std::uint8_t two[2];
  ASSERT_TRUE(reader.Read(two, 2));
  // Take hands back 20 bytes in one run even though the window is 8. After Seek(5) and a 2-byte
  // read they start at byte 7.
  const std::uint8_t* run = reader.Take(20);  // longer than the window, across its end
  ASSERT_NE(run, nullptr);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(run[i], 7 + i);
  std::uint8_t rest[80];
  // From position 27 only 73 bytes remain, so asking for 74 fails.
  EXPECT_FALSE(reader.Read(rest, 74));
  EXPECT_EQ(reader.Position(), 27u);  // a failed read leaves the place
  EXPECT_TRUE(reader.Read(rest, 73));
  EXPECT_EQ(rest[72], 99);
  // At the end of the data Take gives null.
  EXPECT_EQ(reader.Take(1), nullptr);
}

// A refused piece ends the writing: nothing after it is handed on.
TEST_F(FileTest, RefusedPieceStopsTheSection) {
  CLayData doc;
  AddPieceSpanningDrawing(doc);
  for (int refused = 1; refused <= 3; ++refused) {
    int pieces = 0;
    const bool written = WriteObjectSection(doc, [&](const char*, std::size_t) {
      // The sink refuses the piece whose number equals refused, so with refused = 1 the very first
      // piece fails. The count then shows that no further piece was offered.
      return ++pieces < refused;
    });
    EXPECT_FALSE(written);
    EXPECT_EQ(pieces, refused);
  }
}

TEST_F(FileTest, FailedSaveKeepsTheOldFile) {
  CLayData small;
  AddVector(small, filetest::Square(0, 0, 1));
  ASSERT_EQ(small.Save(PathOf("keep.vq")), 0);
  const std::string before = ReadBytes("keep.vq");
  CLayData big;
  for (int i = 0; i < 50; ++i) AddVector(big, filetest::Square(i, 0, 1));
  big.Modified = 1;
  // The drawing of 50 objects is far larger than 4096 bytes, so the write cannot finish under this
  // limit.
  const testsupport::FileSizeLimit limit(4096);
  ASSERT_TRUE(limit.Active());
  EXPECT_EQ(big.Save(PathOf("keep.vq")), -1);
  // The old file's bytes are unchanged, and Modified stays set. FileName still takes the new path
  // even though the save failed.
  EXPECT_EQ(ReadBytes("keep.vq"), before);
  EXPECT_EQ(big.Modified, 1);
  EXPECT_EQ(big.FileName, PathOf("keep.vq"));
  // A path inside a folder that does not exist also gives −1.
  EXPECT_EQ(big.Save(PathOf("no such folder\\x.vq")), -1);
}

}  // namespace
