/*
 * Checks that saving a CObjectData writes a fixed record of kObjectRecordSize bytes into the
 * global CurrentAttributes buffer, with each field at a fixed byte offset, and that restoring
 * reads that buffer back. SavedRecord copies the buffer right after a save, so each test can read
 * bytes with the fixture's At and TextAt. CurrentAttributes is shared by every object. A restore
 * therefore takes whatever the most recent save left there, and a save must come directly before
 * the restore it feeds.
 */
#include "tests/document/file_fixture.h"

namespace {

using filetest::At;
using filetest::TextAt;

// The copy is taken at once because the next save from any object overwrites the same global
// buffer.
std::string SavedRecord(const CObjectData& o) {
  o.SaveCurrentAttributes();
  return std::string(reinterpret_cast<const char*>(CurrentAttributes.Bytes), kObjectRecordSize);
}

TEST(ObjectRecord, NewObjectAtItsOffsets) {
  // Every byte is set to 0xAB first, so a gap byte that the save skips stays nonzero and fails the
  // zero checks below.
  std::memset(CurrentAttributes.Bytes, 0xAB, kObjectRecordSize);  // gaps must be cleared
  CObjectData o;
  const std::string r = SavedRecord(o);
  EXPECT_EQ(At<std::uint8_t>(r, 358), 1);
  EXPECT_EQ(At<std::uint8_t>(r, 376), 48);
  EXPECT_EQ(At<double>(r, 700), 90.0);
  EXPECT_EQ(TextAt(r, 101), "NoName");
  EXPECT_EQ(TextAt(r, 708), "Aerial");
  EXPECT_EQ(At<double>(r, 1416), 1.0);
  EXPECT_EQ(At<double>(r, 1424), 0.0);
  EXPECT_EQ(At<double>(r, 1448), 1.0);
  EXPECT_EQ(At<double>(r, 1480), 1.0);
  EXPECT_EQ(At<std::int32_t>(r, 92), 255);
  EXPECT_EQ(At<double>(r, 4), 9.9e10);
  EXPECT_EQ(At<double>(r, 68), -1.0);
  // These single bytes lie between fields; each must come out zero.
  for (std::size_t gap : {359u, 377u, 381u, 447u, 461u, 499u, 589u, 605u, 615u, 659u, 755u, 1365u,
                          1371u})
    EXPECT_EQ(At<std::uint8_t>(r, gap), 0) << gap;
  for (std::size_t i = 1330; i < 1338; ++i) EXPECT_EQ(At<std::uint8_t>(r, i), 0) << i;
  for (std::size_t i = 1499; i < 1520; ++i) EXPECT_EQ(At<std::uint8_t>(r, i), 0) << i;
  // "NoName" fills 101 to 106, so 107 through 356 must be zero: a text field is zero-padded to the
  // end of its space, not only terminated.
  for (std::size_t i = 107; i < 357; ++i) EXPECT_EQ(At<std::uint8_t>(r, i), 0) << i;
}

// Each member gets a value of its own, so a field written at the wrong offset reads as a wrong
// number.
TEST(ObjectRecord, FieldsAtExactOffsets) {
  CObjectData o;
  o.Index = 17;
  o.Kind = okLinearBarcode;
  // The box's four doubles start at offset 4, eight bytes apart: x0 at 4, y0 at 12, x1 at 20 and
  // y1 at 28.
  o.Box = DBOX(1.5, 2.5, 3.5, 4.5);
  o.Angle = 33.0;
  o.SerialIncrement = -3;
  o.GradModulusStart = 606606;
  o.GradExtraLinesReversed = 7;
  o.SerialNumberText = "1234567890";
  o.TextFileName = "C:\\items.txt";
  o.TextFileLineText = "item";
  o.Text = "TEXT";
  o.SerialSource = 0;
  o.ArcEndAngle = 134.6;
  o.ArcEvenSpacing = 9;
  o.SpareWordB = 1372;
  o.PenIndex = 6;
  o.CvScale = 14.88;
  o.RepeatCount = 3;
  o.Matrix[2][0] = 500.0;
  const std::string r = SavedRecord(o);
  EXPECT_EQ(At<std::int32_t>(r, 0), 17);
  EXPECT_EQ(At<double>(r, 12), 2.5);
  EXPECT_EQ(At<double>(r, 28), 4.5);
  EXPECT_EQ(At<double>(r, 84), 33.0);
  EXPECT_EQ(At<std::uint8_t>(r, 357), okLinearBarcode);
  EXPECT_EQ(At<std::int32_t>(r, 364), -3);
  EXPECT_EQ(At<std::int32_t>(r, 606), 606606);
  EXPECT_EQ(At<std::uint8_t>(r, 658), 7);
  EXPECT_EQ(TextAt(r, 864), "1234567890");
  EXPECT_EQ(At<std::uint8_t>(r, 944), 0);
  EXPECT_EQ(TextAt(r, 945), "C:\\items.txt");
  EXPECT_EQ(TextAt(r, 1058), "item");
  EXPECT_EQ(TextAt(r, 1214), "TEXT");
  EXPECT_EQ(At<double>(r, 1346), 134.6);
  EXPECT_EQ(At<std::uint8_t>(r, 1363), 9);
  EXPECT_EQ(At<std::int32_t>(r, 1372), 1372);
  EXPECT_EQ(At<std::int32_t>(r, 1400), 6);
  // The matrix is 3 by 3 doubles from 1416, 24 bytes a row: 1416 + 2 × 24 + 0 × 8 = 1464. The
  // diagonal checked in the first test (1416, 1448, 1480) uses the same layout.
  EXPECT_EQ(At<double>(r, 1464), 500.0);  // row 2, column 0
  EXPECT_EQ(At<double>(r, 1488), 14.88);
  EXPECT_EQ(At<std::uint8_t>(r, 1498), 3);
}

TEST(ObjectRecord, TextsCutToTheirFields) {
  CObjectData o;
  o.Name = std::string(300, 'n');
  o.FontName = std::string(29, 'f');
  o.TextFileName = std::string(150, 't');
  // A two-byte character across the limit is left out whole.
  o.TextFileLineText = std::string(98, 'i') + "\xD6\xD0";
  const std::string r = SavedRecord(o);
  EXPECT_EQ(TextAt(r, 101), std::string(255, 'n'));
  // The 255 kept characters end at 355, and their terminator takes the field's last byte at 356.
  EXPECT_EQ(At<std::uint8_t>(r, 356), 0);
  EXPECT_EQ(TextAt(r, 708), std::string(29, 'f'));
  EXPECT_EQ(At<std::uint8_t>(r, 737), 0);
  EXPECT_EQ(TextAt(r, 945), std::string(100, 't'));
  EXPECT_EQ(TextAt(r, 1058), std::string(98, 'i'));
}

TEST(ObjectRecord, RestoreKeepsCurvesPlaceAndClearsEscapement) {
  CObjectData source;
  source.ArraySpacingY = 2.5;
  source.Kind = okText;
  source.Name = "词";
  source.Index = 40;
  // Only this save fills the buffer before `o` restores, so `o` takes source's fields.
  source.SaveCurrentAttributes();
  CObjectData o;
  o.Index = 2;
  o.FontEscapement = 900;
  for (int i = 0; i < 3; ++i) {
    const std::vector<double> p = filetest::Square(i * 10.0, 0, 5);
    o.AddSegment(META_POLYLINE, 5, p.data(), 1);
  }
  // Restore replaces the stored fields but keeps the object's segments and its own Index, and
  // resets FontEscapement to 0.
  o.RestoreCurrentAttributes();
  EXPECT_EQ(o.SegmentCount, 3);
  EXPECT_EQ(o.ArraySpacingY, 2.5);
  EXPECT_EQ(o.Kind, okText);
  EXPECT_EQ(o.Name, "词");
  EXPECT_EQ(o.FontEscapement, 0);
  EXPECT_EQ(o.Index, 2);  // the list position, not the stored index
  o.SaveCurrentAttributes();
  EXPECT_EQ(At<double>(std::string(reinterpret_cast<const char*>(CurrentAttributes.Bytes),
                                   kObjectRecordSize), 1392),
            2.5);
}

// A saved record is restored into a fresh object and saved again. Every byte must match, so each
// field read must be written back at the same offset.
TEST(ObjectRecord, RestoreThenSaveGivesTheSameBytes) {
  // A record as this system writes it, every field set to something of its own.
  CObjectData o;
  o.Kind = okGraduation;
  o.GradRadius = 12.25;
  o.GradExtraDescending = 1;
  o.SerialPrefix = "P-";
  o.SerialSuffix = "-S";
  o.BarcodeColumns = 5;
  o.Fill2Angle = 45.0;
  o.Matrix[0][1] = 0.5;
  o.OriginalBox = DBOX(1, 2, 3, 4);
  const std::string first = SavedRecord(o);
  CObjectData copy;
  copy.RestoreCurrentAttributes();
  EXPECT_EQ(SavedRecord(copy), first);
}

}  // namespace
