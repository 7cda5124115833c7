/*
 * Checks the per-piece refresh of variable objects, in which counters advance, text file items
 * cycle and date text is rewritten before curves are rebuilt, and also checks regeneration from
 * the object dialog. The fixture registers fake text generators and a fake engine. Their
 * GeneratedTexts and RebuiltObjects lists record what each pass produced, and FlatPathNow chooses
 * whether the flat path is in force. Each object is added with an "old" block and moved to start
 * at (5000, 6000), so tests can check that regeneration keeps that corner.
 */
#include "tests/document/file_fixture.h"

namespace {

using filetest::FileTest;
using filetest::GeneratedTexts;

class Refresh : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    filetest::RegisterFakeGenerators();
    filetest::RegisterFakeEngine();
    // The flat path is on by default; StepListsOnlyOnTheFlatPath switches it both ways.
    filetest::FlatPathNow = true;
  }
  // Adds an object of the given kind with its counter text and increment, gives it one fake block,
  // and places it at (5000, 6000) so later boxes can be compared with that corner.
  CObjectData& Add(ObjectKind kind, const char* number, std::int32_t increment) {
    CObjectData& o = *doc.ObjectAt(doc.AddObject(0, 0, 0, nullptr));
    o.Kind = kind;
    o.SerialNumberText = number;
    o.SerialIncrement = increment;
    filetest::AddBlock(&o, "old");
    o.MoveBy(5000, 6000, true);
    return o;
  }
  CLayData doc;
};

TEST_F(Refresh, CountersCountOnAndKeepTheirCorner) {
  CObjectData& serial = Add(okSerialText, "9", 1);
  serial.SerialWidth = 3;
  serial.SerialPrefix = "<";
  CObjectData& bar = Add(okLinearBarcode, "007", 1);
  CObjectData& dm = Add(okDataMatrix, "9999999999", 5);  // ten digits, past 32 bits
  GeneratedTexts.clear();
  // The result is 1 here with three objects refreshed and 0 when nothing is due, so it is not a
  // count of objects.
  EXPECT_EQ(doc.RefreshVariableObjects(), 1);
  // Worked values: "9" + 1 = 10 is padded to width 3 behind the prefix as "<010"; "007" + 1 comes
  // out as "8", without its zeros; 9999999999 + 5 = 10000000004, past 32 bits.
  EXPECT_EQ(GeneratedTexts, (std::vector<std::string>{"<010", "8", "10000000004"}));
  EXPECT_EQ(serial.SerialNumberText, "10");
  EXPECT_EQ(serial.SerialMarkCounter, 1);
  EXPECT_EQ(bar.SerialNumberText, "8");
  EXPECT_EQ(dm.SerialNumberText, "10000000004");
  EXPECT_DOUBLE_EQ(serial.Box.x0, 5000);
  EXPECT_DOUBLE_EQ(serial.Box.y0, 6000);
  // The right edge at 9000 shows that the regenerated 4000 µm wide block is anchored at the old
  // corner.
  EXPECT_DOUBLE_EQ(serial.Box.x1, 9000);
  // All three counter objects were rebuilt, one each.
  EXPECT_EQ(filetest::RebuiltObjects.size(), 3u);
}

TEST_F(Refresh, EveryNthRefreshAdvances) {
  CObjectData& o = Add(okSerialText, "1", 1);
  // The number is recorded after each of six refreshes; it advances after the second and the
  // fifth, three refreshes apart.
  o.SerialEveryN = 3;
  std::vector<std::string> numbers;
  for (int i = 0; i < 6; ++i) {
    doc.RefreshVariableObjects();
    numbers.push_back(o.SerialNumberText.str());
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "1", "2", "2", "2", "3"}));
  // The mark counter counts every refresh, whether or not the number advanced.
  EXPECT_EQ(o.SerialMarkCounter, 6);
}

TEST_F(Refresh, TextFileItemsWrapAtTheCycle) {
  std::string items;
  // Twenty lines, i0 to i19, each ending in CRLF.
  for (int i = 0; i < 20; ++i) items += "i" + std::to_string(i) + "\r\n";
  testsupport::WriteProgramFile("items.txt", items);
  CObjectData& o = Add(okSerialText, "", 1);
  o.SerialSource = 0;
  o.TextFileName = PathOf("items.txt");
  o.TextFileFirstLine = 10;
  o.TextFileLastLine = 3;
  GeneratedTexts.clear();
  for (int i = 0; i < 5; ++i) doc.RefreshVariableObjects();
  EXPECT_EQ(GeneratedTexts, (std::vector<std::string>{"i11", "i12", "i13", "i10", "i11"}));
  // The object keeps the text of the last item read.
  EXPECT_EQ(o.TextFileLineText, "i11");
}

TEST_F(Refresh, TextFileThatCannotBeReadIsReportedTwice) {
  CObjectData& o = Add(okSerialText, "", 1);
  o.SerialSource = 0;
  o.TextFileName = PathOf("missing.txt");
  o.TextFileLineText = "last";
  testsupport::UiScript script;
  // One refresh of an unreadable file shows the same error box twice, and the object keeps its
  // previous line text "last".
  script.ExpectMessageBox("错误", "文件读完", IDOK).ExpectMessageBox("错误", "文件读完", IDOK);
  GeneratedTexts.clear();
  EXPECT_EQ(doc.RefreshVariableObjects(), 1);
  EXPECT_EQ(GeneratedTexts, (std::vector<std::string>{"last"}));
}

TEST_F(Refresh, WhatIsNotDue) {
  // None of these is due: a counter whose increment is 0, a PDF417 with no number, and the plain
  // text, graduation and vector kinds.
  Add(okSerialText, "4", 0);
  Add(okPdf417, "", 1);
  Add(okText, "4", 1);
  Add(okGraduation, "4", 1);
  Add(okVector, "4", 1);
  GeneratedTexts.clear();
  EXPECT_EQ(doc.RefreshVariableObjects(), 0);
  EXPECT_TRUE(GeneratedTexts.empty());
  EXPECT_TRUE(filetest::RebuiltObjects.empty());
  vcl::SetNowFunction([] { return EncodeDate(2030, 1, 2) + EncodeTime(3, 4, 5, 0); });
  CObjectData& date = Add(okDateText, "", 0);
  date.SerialEveryN = 7;  // dates refresh at every piece whatever their settings
  // Format 7 is hours and minutes, so 03:04:05 gives "03:04".
  date.DateFormat = 7;
  GeneratedTexts.clear();
  EXPECT_EQ(doc.RefreshVariableObjects(), 1);
  vcl::SetNowFunction({});
  EXPECT_EQ(GeneratedTexts, (std::vector<std::string>{"03:04"}));
}

TEST_F(Refresh, StepListsOnlyOnTheFlatPath) {
  Add(okArcText, "1", 1);
  // The arc text object is rebuilt only while the flat path is on.
  for (const bool flat : {true, false}) {
    filetest::FlatPathNow = flat;
    filetest::RebuiltObjects.clear();
    doc.RefreshVariableObjects();
    EXPECT_EQ(filetest::RebuiltObjects.size(), flat ? 1u : 0u) << flat;
  }
}

// A symbol that cannot encode its data leaves that object without curves; the pass goes on
// and the object's matrix is not disturbed.
TEST_F(Refresh, BadBarcodeStopsNoRun) {
  // Only the linear barcode generator is swapped for one that throws; the other fake generators
  // stay registered.
  TextGenerators g = RegisteredTextGenerators();
  g.MakeLinearBarcode = &filetest::ThrowingBarcode;
  RegisterTextGenerators(g);
  CObjectData& bad = Add(okLinearBarcode, "1", 1);
  CObjectData& good = Add(okSerialText, "1", 1);
  // The matrix entry is saved so the check after the pass can show it was left alone.
  const double matrix = bad.Matrix[2][0];
  EXPECT_EQ(doc.RefreshVariableObjects(), 1);
  EXPECT_EQ(bad.SegmentCount, 0);
  EXPECT_EQ(bad.Matrix[2][0], matrix);
  EXPECT_EQ(good.SerialNumberText, "2");
  EXPECT_EQ(good.SegmentCount, 1);
}

// Regeneration by the object dialog keeps place, size and rotation.
TEST_F(Refresh, RegenerateKeepsTheBox) {
  CObjectData& o = Add(okText, "", 0);
  o.Text = "ab";
  // The factor 20000/3000 scales the 3000 µm wide block to 20 mm from the corner (5000, 6000),
  // while the height keeps its scale.
  o.ScaleBy(5000, 6000, 20000.0 / 3000, 1);  // 20 mm wide
  CObjectData source;
  source.Kind = okText;
  source.Text = "abcd";
  filetest::AddBlock(&source, "abcd");
  // The longer text "abcd" still fills 5000 to 25000, because the object keeps its scaled box
  // instead of the size of the source's block.
  o.Regenerate(&source);
  EXPECT_EQ(o.Text, "abcd");
  EXPECT_DOUBLE_EQ(o.Box.x0, 5000);
  EXPECT_DOUBLE_EQ(o.Box.x1, 25000);
  EXPECT_DOUBLE_EQ(o.Box.y1, 7000);

  CObjectData barcode;  // barcodes keep their generated size
  barcode.Kind = okPdf417;
  filetest::AddBlock(&barcode, "a");
  barcode.MoveBy(100, 100, true);
  CObjectData barSource;
  barSource.Kind = okPdf417;
  barSource.SerialNumberText = "123";
  filetest::AddBlock(&barSource, "x");
  barcode.Regenerate(&barSource);
  EXPECT_DOUBLE_EQ(barcode.Box.x0, 100);
  // The barcode keeps its 3000 µm generated width at its place, x = 100.
  EXPECT_DOUBLE_EQ(barcode.Box.x1, 3100);

  CObjectData other;
  other.Kind = okDateText;
  filetest::AddBlock(&other, "zz");
  CObjectData empty;
  empty.Kind = okText;
  const DBOX before = o.Box;
  // A source of another kind, a source with no curves and a null source each leave the text and
  // the box unchanged.
  o.Regenerate(&other);
  o.Regenerate(&empty);
  o.Regenerate(nullptr);
  EXPECT_EQ(o.Text, "abcd");
  EXPECT_DOUBLE_EQ(o.Box.x1, before.x1);
}

}  // namespace
