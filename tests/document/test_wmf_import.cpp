/*
 * Checks ReadWmfFile, which reads a placeable Windows metafile into an object's curves and returns
 * the number of records it walked, not counting the end record. WmfWriter builds the file images;
 * the ImportTest fixture writes them to the program folder, and Curves lists the segments they
 * produced. Refused files return 0 and leave the object as it was, and error boxes are answered
 * through the scripted UI.
 */
#include "document/wmf_import.h"

#include "tests/document/recording_gauge.h"
#include "tests/document/import_fixture.h"
#include "tests/document/wmf_writer.h"

namespace {

using importtest::Curves;
using importtest::ImportTest;
using wmftest::WmfWriter;

// These are the function numbers of the record kinds the test expects to become curves.
constexpr std::uint16_t kPolygon = 0x0324, kPolyline = 0x0325, kPolyPolygon = 0x0538;

class WmfImport : public ImportTest {
 protected:
  std::int32_t Read(const std::string& bytes, ProgressMeter* gauge = nullptr) {
    // Writes the bytes to w.wmf and imports them into the fixture's object.
    return ReadWmfFile(&object, Write("w.wmf", bytes), gauge);
  }
  CObjectData object;
};

TEST_F(WmfImport, Records) {
  const std::string bytes =
      WmfWriter()
          .Points(kPolygon, {0, 0, 10, 0, 10, 10, 0, 10})
          .Record(kPolyPolygon, {2, 4, 4, 0, 0, 5, 0, 5, 5, 0, 5, 20, 20, 30, 20, 30, 30, 20, 30})
          .Points(kPolyline, {-100, 50, 7, 8})
          .Record(0x0521, {3, 0x4241, 0x43, 0, 0})  // text: counted, no curve
          .Record(0x041B, {0, 0, 10, 10})             // rectangle
          .End();
  // Five records are counted but only four curves are made: one polygon, two parts of the
  // polypolygon and one polyline, while the text and rectangle records add none.
  ASSERT_EQ(Read(bytes), 5);
  const auto curves = Curves(object);
  ASSERT_EQ(curves.size(), 4u);
  // The polygon stays META_POLYGON, but each part of the polypolygon comes out as a polyline.
  EXPECT_EQ(curves[0]->Code, META_POLYGON);
  EXPECT_EQ(curves[0]->PointCount, 4);
  for (int i : {1, 2}) {
    EXPECT_EQ(curves[i]->Code, META_POLYLINE);
    EXPECT_EQ(curves[i]->PointCount, 4);  // open: no closing edge added
  }
  EXPECT_EQ(curves[2]->Point(0).x, 20);
  EXPECT_EQ(curves[3]->Point(0).x, -100);
  EXPECT_EQ(curves[3]->Point(0).y, 50);
  // The object takes the file's path as its name, and its bounds reach the negative point at x =
  // -100.
  EXPECT_EQ(object.Name, PathOf("w.wmf"));
  EXPECT_EQ(object.Box.x0, -100);
}

TEST_F(WmfImport, RefusedFiles) {
  {
    testsupport::UiScript ui;
    ui.ExpectMessageBox("错误", "该文件可能为增强型 Windows 元文件。", IDOK);
    // A file without the placeable header is refused with an error box, and a missing file with
    // another.
    EXPECT_EQ(Read(WmfWriter(false).Points(kPolyline, {0, 0, 5, 5}).End()), 0);
    ui.ExpectMessageBox("错误", "找不到该 windows 元文件。", IDOK);
    EXPECT_EQ(ReadWmfFile(&object, PathOf("none.wmf"), nullptr), 0);
  }
  EXPECT_EQ(Read(std::string(21, '\0')), 0);  // shorter than the placeable header
  EXPECT_EQ(Read(WmfWriter().End()), 0);      // headers and the end record only
}

// A damaged record refuses the whole file. It once ended the second walk alone while the
// first walk's count was returned, which left an empty object selected.
TEST_F(WmfImport, DamagedRecordRefusesTheFile) {
  struct Row {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"size below three words",
       WmfWriter().Points(kPolyline, {0, 0, 5, 5}).Record(kPolyline, {2, 0, 0, 1, 1}, 2).End()},
      {"size beyond the file",
       WmfWriter().Points(kPolyline, {0, 0, 5, 5}).Record(kPolyline, {2, 0, 0, 1, 1}, 4000).End()},
      {"point count beyond its record",
       WmfWriter().Points(kPolyline, {0, 0, 5, 5}).Record(kPolyline, {-2, 0, 0, 1, 1}).End()},
      {"polygon counts beyond the record",
       WmfWriter().Points(kPolygon, {0, 0, 5, 5}).Record(kPolyPolygon, {1, 9, 0, 0, 3, 3}).End()},
      {"negative polygon count", WmfWriter().Record(kPolyPolygon, {-1, 2, 0, 0, 3, 3}).End()},
  };
  // Each damaged file returns 0, adds no curves and does not name the object, so the object is
  // left as it was.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CObjectData o;
    EXPECT_EQ(ReadWmfFile(&o, Write("d.wmf", row.bytes), nullptr), 0);
    EXPECT_EQ(o.SegmentCount, 0);
    EXPECT_NE(o.Name, PathOf("d.wmf"));
  }
  // The same records whole are read (the fix did not switch the walk off).
  CObjectData whole;
  // The same kinds of records with correct sizes and counts read as two curves.
  EXPECT_EQ(ReadWmfFile(&whole, Write("w.wmf", WmfWriter().Points(kPolyline, {0, 0, 5, 5})
                                                   .Record(kPolyPolygon, {1, 2, 0, 0, 3, 3})
                                                   .End()),
                        nullptr),
            2);
  EXPECT_EQ(whole.SegmentCount, 2);
}

TEST_F(WmfImport, GaugeAndLongFiles) {
  gaugetest::RecordingGauge gauge;
  WmfWriter w;
  // 70000 records with no parameters, a count past 65535.
  for (int i = 0; i < 70000; ++i) w.Record(0x0001, {});
  EXPECT_EQ(Read(w.End(), &gauge), 70000);  // not cut to 16 bits
  // The progress gauge is given the record count as its total and reaches it.
  EXPECT_EQ(gauge.total, 70000);
  EXPECT_EQ(gauge.done, 70000);
}

}  // namespace
