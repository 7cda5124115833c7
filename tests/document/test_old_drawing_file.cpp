/*
 * Checks how CLayData::Load reads older drawing files, which OldFile assembles byte by byte. Such
 * a file has a 52-byte head that starts with the version text, a 16-bit object count at offset 52,
 * and 1122-byte records from offset 54. After each record comes any data its kind carries: curves
 * laid out by Curves, or a length-prefixed rich text from Rtf. Fake generators record each text
 * they build in GeneratedTexts, so the tests can see which objects were rebuilt and from what. The
 * tests cover pen conversion, fitting objects into their stored boxes, files cut short, reopening
 * after a save, and RtfPlainText.
 */
#include "document/rtf_text.h"
#include "tests/document/file_fixture.h"

namespace {

using filetest::FileTest;
using filetest::GeneratedTexts;

// An older drawing file built byte by byte: the section right after the 52-byte head.
class OldFile {
 public:
  // The head starts zeroed, so the header text must be shorter than 20 bytes to stay clear of the
  // word at offset 20. Fifteen 16-bit words follow at 22 through 50; after loading,
  // doc.PenBlock[0] reads back their 999.
  explicit OldFile(const char* header) : bytes_(52, '\0') {
    std::memcpy(bytes_.data(), header, std::strlen(header));
    Put<std::uint16_t>(20, 52);
    for (int w = 0; w < 15; ++w) Put<std::uint16_t>(22 + 2 * w, 999);  // never used
    // These two bytes are the object count at offset 52, which Bytes fills in.
    bytes_.append(2, '\0');
  }
  // Returns the new record for further Set calls. The reference is good only until the next Record
  // call, because emplace_back may reallocate records_.
  std::string& Record(ObjectKind kind, DBOX box) {
    records_.emplace_back(1122, '\0');
    std::string& r = records_.back();
    Set<double>(r, 4, box.x0);
    Set<double>(r, 12, box.y0);
    Set<double>(r, 20, box.x1);
    Set<double>(r, 28, box.y1);
    r[357] = static_cast<char>(kind);
    // Byte 358 is set to 1, the same value a new object saves there in the record tests.
    r[358] = 1;
    return r;
  }
  // The data goes right after the last record's fixed 1122 bytes, where the loader reads that
  // record's curves or text.
  void Then(const std::string& data) { records_.back() += data; }
  std::string Bytes() const {
    std::string out = bytes_;
    const std::uint16_t n = static_cast<std::uint16_t>(records_.size());
    std::memcpy(out.data() + 52, &n, 2);
    for (const std::string& r : records_) out += r;
    return out;
  }
  template <typename T>
  static void Set(std::string& r, std::size_t off, T v) {
    std::memcpy(r.data() + off, &v, sizeof v);
  }
  static void SetText(std::string& r, std::size_t off, const std::string& text) {
    std::memcpy(r.data() + off, text.data(), text.size());
  }

 private:
  template <typename T>
  void Put(std::size_t off, T v) {
    Set(bytes_, off, v);
  }
  std::string bytes_;
  std::vector<std::string> records_;
};

// Layout: a uint32 run count, then for each run an int16 type, a uint32 point count (half the
// number of doubles) and the raw doubles.
std::string Curves(const std::vector<std::vector<double>>& runs) {
  std::string out;
  AppendField(out, static_cast<std::uint32_t>(runs.size()));
  for (const auto& run : runs) {
    AppendField(out, std::int16_t{META_POLYLINE});
    AppendField(out, static_cast<std::uint32_t>(run.size() / 2));
    out.append(reinterpret_cast<const char*>(run.data()), run.size() * sizeof(double));
  }
  return out;
}

std::string Rtf(const std::string& rtf) {
  std::string out;
  AppendField(out, static_cast<std::uint32_t>(rtf.size()));
  return out + rtf;
}

// The pen set starts with six keys, all 1, in section Pass2. The load overwrites five of them,
// leaves PulseOcuS at 1, adds no key and renames the section to Pass0.
TEST_F(FileTest, OldPenValuesReplaceThePenBlock) {
  CParameterArray pens("Pass2");
  for (const char* key : {"LaserPower", "QFrequency", "POnStepLong", "PulseOcuS", "POffDelayMid",
                          "plaseroffspeed"})
    pens.AddInt(key, 1);
  filetest::PenSet = &pens;
  filetest::RegisterFakeEngine();
  WriteBytes("old.vq", OldFile("Zan-o File V3").Bytes());
  CLayData doc;
  EXPECT_EQ(doc.Load(PathOf("old.vq"), kLoadApplyPens), kFileOk);
  EXPECT_EQ(doc.ObjectCount, 0);
  EXPECT_EQ(pens.GetInt("LaserPower"), 50);
  EXPECT_EQ(pens.GetInt("QFrequency"), 20000);
  EXPECT_EQ(pens.GetInt("POnStepLong"), 5);
  EXPECT_EQ(pens.GetInt("POffDelayMid"), 20);
  EXPECT_EQ(pens.GetInt("plaseroffspeed"), 1500);
  EXPECT_EQ(pens.GetInt("PulseOcuS"), 1);
  EXPECT_EQ(pens.GetCount(), 6);
  EXPECT_EQ(pens.GetSectionName(), "Pass0");
  EXPECT_EQ(doc.PenBlock[0], 999);
  // Every check above is EXPECT, so this reset always runs and PenSet never points past the test.
  filetest::PenSet = nullptr;
}

TEST_F(FileTest, OldObjectsFillTheirStoredBoxes) {
  filetest::RegisterFakeGenerators();
  OldFile file("Zan-o File VIII");
  file.Record(okVector, DBOX(100, 200, 120, 220));
  // The curve spans 10 by 5 and the box 20 by 20, so x scales by 2 and y by 4 from (100, 200). The
  // point x 10 lands at 100 + 20 = 120, and y 5 lands at 200 + 20 = 220.
  file.Then(Curves({{0, 0, 10, 0, 10, 5}}));  // 10 by 5: scaled 2 in x, 4 in y
  std::string& text = file.Record(okText, DBOX(0, 0, 6000, 500));
  // The double at 390 comes back as the text object's TextHeight.
  OldFile::Set<double>(text, 390, 4.0);
  file.Then(Rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 first\\par second\\par }"));
  std::string& arc = file.Record(okArcText, DBOX(0, 1000, 4000, 2000));
  OldFile::SetText(arc, 478, "A");
  OldFile::SetText(arc, 538, "7");
  // With "A" at 478, "7" at 538 and 3 at 360, the generated text is "A007".
  OldFile::Set<std::int32_t>(arc, 360, 3);
  std::string& serial = file.Record(okSerialText, DBOX(0, 0, 1, 1));
  serial[618] = 0;  // a text-file object, yet generated from its number
  OldFile::SetText(serial, 478, "S");
  OldFile::SetText(serial, 538, "12");
  OldFile::SetText(serial, 619, "none.txt");
  // The five records load as four objects; this record is dropped.
  file.Record(static_cast<ObjectKind>(9), DBOX(0, 0, 1, 1));  // not a kind of that version
  WriteBytes("old.vq", file.Bytes());

  CLayData doc;
  ASSERT_EQ(doc.Load(PathOf("old.vq"), 0), 0);
  ASSERT_EQ(doc.ObjectCount, 4);
  // Only the three text-making objects call a generator, in file order. The rich text's two
  // paragraphs are joined by CRLF.
  EXPECT_EQ(GeneratedTexts,
            (std::vector<std::string>{"first\r\nsecond", "A007", "S12"}));
  const CObjectData& v = *doc.ObjectAt(0);
  EXPECT_DOUBLE_EQ(v.Box.x0, 100);
  EXPECT_DOUBLE_EQ(v.Box.y1, 220);
  EXPECT_DOUBLE_EQ(v.SegmentAt(0)->Points[2], 120);
  EXPECT_DOUBLE_EQ(v.SegmentAt(0)->Points[5], 220);
  const CObjectData& t = *doc.ObjectAt(1);
  EXPECT_EQ(t.Text, "first\r\nsecond");
  EXPECT_EQ(t.TextHeight, 4.0);
  EXPECT_DOUBLE_EQ(t.Box.x1, 6000);
  EXPECT_EQ(doc.ObjectAt(3)->TextFileName, "none.txt");
  // These values are the same for every loaded object, whatever its record bytes held.
  for (std::int32_t i = 0; i < 4; ++i) {
    const CObjectData& o = *doc.ObjectAt(i);
    EXPECT_EQ(o.Selected, 1);
    EXPECT_EQ(o.PenIndex, 0);
    EXPECT_EQ(o.FillMode, 2);
    EXPECT_EQ(o.AxisMode, 2);
    EXPECT_EQ(o.RepeatCount, 0);
  }
  EXPECT_EQ(doc.SelectedCount, 4);
}

TEST_F(FileTest, OldFileCutShortKeepsWhatWasWhole) {
  filetest::RegisterFakeGenerators();
  OldFile file("Zan-o File V3");
  file.Record(okDateText, DBOX(0, 0, 10, 10));
  file.Record(okText, DBOX(0, 0, 10, 10));
  file.Then(Rtf(std::string(150, 'x')));
  std::string bytes = file.Bytes();
  const std::uint32_t tooLong = 1000;
  // 54 + 2 × 1122 is the end of the second record, where its text length starts. Raising the
  // length from 150 to 1000 runs past the end of the file, so only the first object loads, and
  // Load still returns 0.
  std::memcpy(bytes.data() + 54 + 2 * 1122, &tooLong, 4);
  WriteBytes("old.vq", bytes);
  CLayData doc;
  EXPECT_EQ(doc.Load(PathOf("old.vq"), 0), 0);
  EXPECT_EQ(doc.ObjectCount, 1);
  // The file now ends 500 bytes into the second record; the first object is still kept.
  bytes.resize(54 + 1122 + 500);  // inside the second record
  WriteBytes("old.vq", bytes);
  CLayData cut;
  EXPECT_EQ(cut.Load(PathOf("old.vq"), 0), 0);
  EXPECT_EQ(cut.ObjectCount, 1);
}

// An older drawing cut inside a vector object's curves lost the object's whole curves too.
TEST_F(FileTest, OldFileCutInsideCurvesKeepsTheCurvesReadWhole) {
  OldFile file("Zan-o File V3");
  file.Record(okVector, DBOX(0, 0, 20, 10));
  file.Then(Curves({{0, 0, 10, 0}, {0, 5, 10, 5}, {0, 0, 0, 5}}));
  std::string bytes = file.Bytes();
  // Cutting the last 8 bytes breaks only the third run, so two of the three runs load whole.
  bytes.resize(bytes.size() - 8);  // the last point's y
  WriteBytes("old.vq", bytes);
  CLayData doc;
  EXPECT_EQ(doc.Load(PathOf("old.vq"), 0), 0);
  ASSERT_EQ(doc.ObjectCount, 1);
  const CObjectData& o = *doc.ObjectAt(0);
  EXPECT_EQ(o.SegmentCount, 2);
  // The two runs left span 10 by 5 and are still scaled to the stored 20 by 10 box.
  EXPECT_DOUBLE_EQ(o.Box.x1, 20);  // fitted into its stored box all the same
  EXPECT_DOUBLE_EQ(o.Box.y1, 10);
}

// Converted arc texts came out with no text (dropped on the next open) and serial objects
// with a text-file source the older reader never used (messages, another box).
TEST_F(FileTest, ConvertedOldDrawingReopensAsItWasShown) {
  filetest::RegisterFakeGenerators();
  OldFile file("Zan-o File VIII");
  std::string& arc = file.Record(okArcText, DBOX(0, 1000, 4000, 2000));
  OldFile::SetText(arc, 478, "A");
  OldFile::SetText(arc, 538, "7");
  OldFile::Set<std::int32_t>(arc, 360, 3);
  OldFile::Set<double>(arc, 84, 30.0);
  std::string& serial = file.Record(okSerialText, DBOX(500, 500, 2500, 900));
  serial[618] = 0;
  OldFile::SetText(serial, 478, "S");
  OldFile::SetText(serial, 538, "12");
  OldFile::SetText(serial, 619, "none.txt");
  std::string& text = file.Record(okText, DBOX(0, 3000, 3000, 3500));
  OldFile::Set<double>(text, 84, -15.0);
  file.Then(Rtf("{\\rtf1 abc}"));
  WriteBytes("old.vq", file.Bytes());

  testsupport::UiScript script;  // no message may show on either open
  CLayData old;
  ASSERT_EQ(old.Load(PathOf("old.vq"), 0), 0);
  ASSERT_EQ(old.ObjectCount, 3);
  EXPECT_EQ(old.ObjectAt(0)->Text, "A007");
  // Byte 618 was written as 0, yet the loaded serial object has SerialSource 1.
  EXPECT_EQ(old.ObjectAt(1)->SerialSource, 1);
  EXPECT_EQ(old.ObjectAt(1)->TextFileName, "none.txt");  // kept, just not the source
  // After the save and reload, every box corner and curve point must match the first load to
  // within 1e-6.
  ASSERT_EQ(old.Save(PathOf("new.vq")), 0);
  CLayData back;
  ASSERT_EQ(back.Load(PathOf("new.vq"), 0), 0);
  ASSERT_EQ(back.ObjectCount, 3);
  for (std::int32_t i = 0; i < 3; ++i) {
    const CObjectData& a = *old.ObjectAt(i);
    const CObjectData& b = *back.ObjectAt(i);
    SCOPED_TRACE(i);
    EXPECT_NEAR(b.Box.x0, a.Box.x0, 1e-6);
    EXPECT_NEAR(b.Box.y0, a.Box.y0, 1e-6);
    EXPECT_NEAR(b.Box.x1, a.Box.x1, 1e-6);
    EXPECT_NEAR(b.Box.y1, a.Box.y1, 1e-6);
    ASSERT_EQ(b.SegmentCount, a.SegmentCount);
    for (std::int32_t k = 0; k < a.SegmentCount; ++k) {
      const CurvePoints& p = a.SegmentAt(k)->Points;
      const CurvePoints& q = b.SegmentAt(k)->Points;
      ASSERT_EQ(q.size(), p.size());
      for (std::size_t j = 0; j < p.size(); ++j) EXPECT_NEAR(q[j], p[j], 1e-6) << k << "/" << j;
    }
  }
}

// An older barcode whose data its symbology refuses was dropped on conversion.
TEST_F(FileTest, OldObjectThatCannotBeBuiltStaysInItsStoredBox) {
  filetest::RegisterFakeGenerators();
  TextGenerators g = RegisteredTextGenerators();
  // A throwing barcode generator makes the build fail, yet the object is kept unbuilt in its
  // stored box, with the text from offset 538.
  g.MakeLinearBarcode = &filetest::ThrowingBarcode;
  RegisterTextGenerators(g);
  OldFile file("Zan-o File V3");
  std::string& code = file.Record(okLinearBarcode, DBOX(100, 200, 3000, 900));
  OldFile::SetText(code, 538, "abc");
  WriteBytes("old.vq", file.Bytes());
  CLayData doc;
  ASSERT_EQ(doc.Load(PathOf("old.vq"), 0), 0);
  ASSERT_EQ(doc.ObjectCount, 1);
  const CObjectData& o = *doc.ObjectAt(0);
  EXPECT_TRUE(o.IsUnbuilt());
  EXPECT_EQ(o.SerialNumberText, "abc");
  EXPECT_DOUBLE_EQ(o.Box.x0, 100);
  EXPECT_DOUBLE_EQ(o.Box.y1, 900);
}

TEST_F(FileTest, OldTextIsCutTo99Characters) {
  filetest::RegisterFakeGenerators();
  OldFile file("Zan-o File V3");
  file.Record(okText, DBOX(0, 0, 10, 10));
  file.Then(Rtf(std::string(150, 'x')));  // plain text is taken as it is
  WriteBytes("old.vq", file.Bytes());
  CLayData doc;
  ASSERT_EQ(doc.Load(PathOf("old.vq"), 0), 0);
  ASSERT_EQ(doc.ObjectCount, 1);
  EXPECT_EQ(doc.ObjectAt(0)->Text, std::string(99, 'x'));
}

// Control words and groups drop out and escaped braces and backslashes stay as text. \tab becomes
// a tab, and \par becomes CRLF except the last one. Hex escapes become raw bytes, a cut-off escape
// is dropped, and input that is not RTF is returned unchanged.
TEST(RtfPlainText, VisibleTextOnly) {
  const struct {
    const char* rtf;
    const char* text;
  } cases[] = {
      {"{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
       "{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs18 "
       "\\'d6\\'d0\\'ce\\'c4 A\\par\n}",
       "\xD6\xD0\xCE\xC4 A"},
      {"{\\rtf1 a\\{b\\}\\\\c\\tab d}", "a{b}\\c\td"},
      {"{\\rtf1{\\*\\generator Riched20;}one\\par two\\par\\par}", "one\r\ntwo\r\n"},
      {"{\\rtf1 cut\\'d", "cut"},
      {"plain text", "plain text"},
  };
  for (const auto& c : cases) EXPECT_EQ(RtfPlainText(c.rtf), c.text) << c.rtf;
}

// Rich text written by newer editors carries Chinese as \uN; dropping it lost the characters.
TEST(RtfPlainText, UnicodeEscapesBecomeGbk) {
  const struct {
    const char* rtf;
    const char* text;
  } cases[] = {
      {"{\\rtf1 x\\u20013?y}", "x\xD6\xD0y"},                   // uc1: one fallback character
      {"{\\rtf1\\uc0 x\\u20013 y}", "x\xD6\xD0y"},              // no fallback at all
      {"{\\rtf1\\uc2 \\u20013\\'d6\\'d0z}", "\xD6\xD0z"},         // hex fallback, two wide
      {"{\\rtf1 \\u-255?!}", "\xA3\xA1!"},                         // negative: 65536 + N
      {"{\\rtf1 a\\u55357?\\u56832?b}", "a?b"},                   // GBK has no emoji: fallback
      {"{\\rtf1\\uc0 a\\u55357\\u56832 b}", "ab"},                // ... and none is given
      {"{\\rtf1{\\uc0 \\u20013}\\u20013?}", "\xD6\xD0\xD6\xD0"},      // \uc ends with its group
  };
  for (const auto& c : cases) EXPECT_EQ(RtfPlainText(c.rtf), c.text) << c.rtf;
}

}  // namespace
