#include "document/dxf_import.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>

#include "tests/document/import_fixture.h"

namespace {

using importtest::Curves;
using importtest::ImportTest;

// Group codes right-aligned in three characters, as most writers of R12 files put them.
std::string P(int code, const std::string& value) {
  std::string c = std::to_string(code);
  while (c.size() < 3) c = " " + c;
  return c + "\n" + value + "\n";
}
std::string Entities(const std::string& body) {
  return P(0, "SECTION") + P(2, "ENTITIES") + body + P(0, "ENDSEC") + P(0, "EOF");
}
std::string Line(double x1, double y1, double x2, double y2) {
  return P(0, "LINE") + P(8, "0") + P(10, std::to_string(x1)) + P(20, std::to_string(y1)) +
         P(11, std::to_string(x2)) + P(21, std::to_string(y2));
}
std::string Vertex(double x, double y, const std::string& extra = "") {
  return P(0, "VERTEX") + P(10, std::to_string(x)) + P(20, std::to_string(y)) + extra;
}
std::string Polyline(const std::string& vertices, bool closed = false) {
  return P(0, "POLYLINE") + P(66, "1") + P(70, closed ? "1" : "0") + vertices + P(0, "SEQEND");
}
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(BREVIX_DOCUMENT_TEST_DATA) + "/dxf/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DxfImport : public ImportTest {
 protected:
  std::int32_t Read(const std::string& text) { return ReadDxfFile(&object, Write("d.dxf", text)); }
  // Files each read into a fresh object: the result and the curves left in it, and whether
  // the reader said that it failed. A failed import that left curves has not moved them
  // into the field.
  struct FileRow {
    const char* name;
    std::string text;
    std::int32_t result;
    std::int32_t curves;
    bool failed = false;
  };
  void ExpectFileRows(const std::vector<FileRow>& rows) {
    for (const FileRow& row : rows) {
      SCOPED_TRACE(row.name);
      testsupport::UiScript ui;
      if (row.failed) ui.ExpectMessageBox("Error", "Read Dxf file Error!", IDOK);
      CObjectData o;
      EXPECT_EQ(ReadDxfFile(&o, Write("w.dxf", row.text)), row.result);
      EXPECT_EQ(o.SegmentCount, row.curves);
      if (row.result == 0 && row.curves > 0) {
        EXPECT_DOUBLE_EQ(o.Box.x0, 0.0);
      }
    }
  }
  CObjectData object;
};

// Files the reader must take whatever their writer's habits: each row gives the result and
// the curves left in the object.
TEST_F(DxfImport, WritersHabits) {
  const std::string line = Line(0, 0, 10, 0);
  std::string crlf;
  for (char c : Entities(line)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string bare = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n10\n21\n0\n0\nEOF\n";
  const std::string left = "0  \nSECTION\n2  \nENTITIES\n0  \nLINE\n10 \n0\n20 \n0\n11 \n10\n21 \n0\n0  \nEOF\n";
  ExpectFileRows({
      {"ezdxf R12", Fixture("ezdxf_r12.dxf"), 7, 7},
      {"ezdxf R2000, LWPOLYLINE and ELLIPSE passed over", Fixture("ezdxf_r2000.dxf"), 7, 7},
      {"codes without leading blanks", bare, 1, 1},
      {"left-aligned codes", left, 1, 1},
      {"names in lower case", "0\nsection\n2\nentities\n0\nline\n10\n0\n20\n0\n11\n10\n21\n0\n0\nendsec\n0\neof\n", 1, 1},
      {"CR LF line ends", crlf, 1, 1},
      {"no EOF line", P(0, "SECTION") + P(2, "ENTITIES") + line, 1, 1},
      {"no line end after EOF", Entities(line).substr(0, Entities(line).size() - 1), 1, 1},
      {"a layer named LINE starts nothing",
       Entities(P(0, "CIRCLE") + P(8, "LINE") + P(10, "0") + P(20, "0") + P(40, "5")), 1, 1},
      {"entities of a block come before ENTITIES",
       P(0, "SECTION") + P(2, "BLOCKS") + Line(0, 0, 500, 0) + P(0, "ENDSEC") + Entities(line), 1, 1},
      {"no ENTITIES section", P(0, "SECTION") + P(2, "HEADER") + P(0, "ENDSEC") + P(0, "EOF"), 0, 0},
      {"empty file", "", 0, 0},
      {"a line of no length counts but adds nothing", Entities(line + Line(0, 0, 0, 0)), 2, 1},
  });
}

TEST_F(DxfImport, LineIsCentredInTheField) {
  ASSERT_EQ(Read(Entities(Line(0, 0, 10, 0))), 1);
  const auto curves = Curves(object);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0]->Code, SEG_LINE);
  EXPECT_DOUBLE_EQ(curves[0]->Points[2] - curves[0]->Points[0], 10000.0);
  EXPECT_DOUBLE_EQ(object.Box.x0, 50000.0);
  EXPECT_DOUBLE_EQ(object.Box.y0, (110000.0 - 1.0) / 2);  // no height: counted as 1
}

TEST_F(DxfImport, CircleAndArcs) {
  const std::string circle = P(0, "CIRCLE") + P(10, "0") + P(20, "0") + P(40, "5");
  const std::string arc = P(0, "ARC") + P(10, "0") + P(20, "0") + P(40, "5") + P(50, "0") + P(51, "90");
  const std::string full = P(0, "ARC") + P(10, "0") + P(20, "0") + P(40, "5") + P(50, "0") + P(51, "360");
  ASSERT_EQ(Read(Entities(circle + arc + full)), 3);  // the full arc counts but adds nothing
  const auto curves = Curves(object);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0]->PointCount, 361);
  EXPECT_EQ(curves[0]->Point(0).x, curves[0]->Point(360).x);
  EXPECT_EQ(curves[0]->Point(0).y, curves[0]->Point(360).y);
  // From the 90-degree end (up in the file, so smaller y here) back to the 0-degree end.
  const SSegmentVector& a = *curves[1];
  ASSERT_EQ(a.PointCount, 91);
  const DPOINT centre{curves[0]->Point(0).x - 5000, curves[0]->Point(0).y};
  EXPECT_NEAR(a.Point(0).x, centre.x, 1e-6);
  EXPECT_NEAR(a.Point(0).y, centre.y - 5000, 1e-6);
  EXPECT_DOUBLE_EQ(a.Point(90).x, centre.x + 5000);
  EXPECT_DOUBLE_EQ(a.Point(90).y, centre.y);
}

TEST_F(DxfImport, Polylines) {
  const std::string closed = Polyline(Vertex(0, 0) + Vertex(10, 0) + Vertex(10, 10) + Vertex(0, 10), true);
  // Bulge 1 on the second vertex: a half circle from it to the third.
  const std::string bulged = Polyline(Vertex(20, 0) + Vertex(30, 0, P(42, "1")) + Vertex(40, 0));
  const std::string zero = Polyline(Vertex(50, 0, P(42, "0")) + Vertex(60, 0));
  ASSERT_EQ(Read(Entities(closed + bulged + zero)), 4);
  const auto curves = Curves(object);
  ASSERT_EQ(curves.size(), 4u);
  const SSegmentVector& ring = *curves[0];
  ASSERT_EQ(ring.PointCount, 5);
  EXPECT_NEAR(ring.Point(4).x, ring.Point(0).x, 1.0);
  EXPECT_NEAR(ring.Point(4).y, ring.Point(0).y, 1.0);
  EXPECT_EQ(curves[1]->PointCount, 2);
  const SSegmentVector& half = *curves[2];
  EXPECT_EQ(half.PointCount, 181);
  const double x0 = ring.Point(0).x;  // the file's x = 0
  EXPECT_NEAR(half.Point(0).x - x0, 40000, 1e-6);  // from the third vertex back to the second
  EXPECT_NEAR(half.Point(180).x - x0, 30000, 1e-6);
  EXPECT_EQ(curves[3]->PointCount, 2);  // bulge 0: straight
}

TEST_F(DxfImport, DamagedVertices) {
  // Code 70 in four characters drops its vertex; coincident vertices with a bulge give no
  // arc (and no point that is not a number); a long run keeps every vertex.
  // Regression: a wide 70 after the bulge (or before x and y) dropped the vertex, where the
  // bulge scan, which alone meets it, has already ended (or not begun).
  std::string many;
  for (int i = 0; i < 3000; ++i) many += Vertex(i * 0.01, (i % 2) * 0.01);
  const std::string wide = Polyline(Vertex(0, 0) + Vertex(5, 0, "  70\n16\n") + Vertex(10, 0) + Vertex(10, 10), true);
  const std::string same = Polyline(Vertex(0, 20, P(42, "1")) + Vertex(0, 20, P(42, "-1")) + Vertex(10, 20));
  ASSERT_EQ(Read(Entities(wide + same + Polyline(many))), 4);
  const auto curves = Curves(object);
  ASSERT_EQ(curves.size(), 3u);
  EXPECT_EQ(curves[0]->PointCount, 4);
  EXPECT_EQ(curves[1]->PointCount, 181);  // the half circle after the coincident pair
  EXPECT_EQ(curves[2]->PointCount, 3000);
  EXPECT_TRUE(importtest::AllFinite(object));
  const std::string early = P(0, "VERTEX") + "  70\n16\n" + P(10, "20") + P(20, "0");
  const std::string late = Polyline(Vertex(0, 0, P(42, "1") + "  70\n16\n") + Vertex(10, 0) + early);
  CObjectData fresh;
  ASSERT_EQ(ReadDxfFile(&fresh, Write("late.dxf", Entities(late))), 2);
  const auto kept = Curves(fresh);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0]->PointCount, 181);  // the half circle of the kept bulge
  EXPECT_EQ(kept[1]->PointCount, 2);    // on to the vertex whose wide 70 came first
}

// Any non-zero flag closed a polyline: a 3-D POLYLINE (flag 8) or a 2-D one with flag 128
// got an edge back to its start. Only bit 1 closes.
TEST_F(DxfImport, OnlyBitOneClosesAPolyline) {
  const std::string vertices = Vertex(0, 0) + Vertex(10, 0) + Vertex(10, 10);
  for (const auto& [flags, points] : std::vector<std::pair<std::string, int>>{
           {"8", 3}, {"128", 3}, {"0", 3}, {"1", 4}, {"9", 4}, {"129", 4}}) {
    SCOPED_TRACE(flags);
    CObjectData o;
    const std::string text =
        Entities(P(0, "POLYLINE") + P(66, "1") + P(70, flags) + vertices + P(0, "SEQEND"));
    ASSERT_EQ(ReadDxfFile(&o, Write("f.dxf", text)), 1);
    EXPECT_EQ(o.FirstSegment->PointCount, points);
  }
}

// Damaged entities were taken as 0: a LINE without its end point drew to the origin (and
// widened the box), an entity cut off by the end of the file was drawn, a vertex without
// coordinates joined the polyline at the origin. Each is skipped and not counted; cut off
// by the end of the drawing it fails the import, the curves before it staying unmoved.
TEST_F(DxfImport, EntityWithoutItsCoordinatesIsSkipped) {
  const std::string good = Line(5, 5, 15, 5);
  struct Row {
    const char* name;
    std::string text;
    std::int32_t result;
  } rows[] = {
      {"LINE without its end point", Entities(P(0, "LINE") + P(10, "9") + P(20, "5") + good), 1},
      {"LINE cut off by the end of the file",
       P(0, "SECTION") + P(2, "ENTITIES") + good + P(0, "LINE") + P(10, "9") + P(20, "5") + P(11, "9"), 0},
      {"CIRCLE without its radius", Entities(P(0, "CIRCLE") + P(10, "9") + P(20, "5") + good), 1},
      {"ARC without its end angle",
       Entities(P(0, "ARC") + P(10, "9") + P(20, "5") + P(40, "1") + P(50, "0") + good), 1},
      {"VERTEX without coordinates",
       Entities(Polyline(Vertex(5, 5) + P(0, "VERTEX") + P(42, "0") + Vertex(15, 5))), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testsupport::UiScript ui;
    if (row.result == 0) ui.ExpectMessageBox("Error", "Read Dxf file Error!", IDOK);
    CObjectData o;
    EXPECT_EQ(ReadDxfFile(&o, Write("s.dxf", row.text)), row.result);
    ASSERT_EQ(o.SegmentCount, 1);
    EXPECT_EQ(o.FirstSegment->PointCount, 2);
    EXPECT_DOUBLE_EQ(o.Box.x1 - o.Box.x0, 10000.0);  // the origin was not taken in
  }
}

// Coordinates near the limits of a double put NaN into the document; the file is refused
// as a drawing whose box cannot be had.
TEST_F(DxfImport, CoordinatesBeyondTheRangeRefuseTheFile) {
  for (const std::string& body :
       {P(0, "LINE") + P(10, "-1e308") + P(20, "0") + P(11, "1e308") + P(21, "0"),
        P(0, "CIRCLE") + P(10, "1e308") + P(20, "0") + P(40, "1e308"),
        P(0, "LINE") + P(10, "0") + P(20, "0") + P(11, "2e15") + P(21, "0")}) {
    SCOPED_TRACE(body);
    testsupport::UiScript ui;
    ui.ExpectMessageBox("Error", "Read Dxf file Error!", IDOK);
    CObjectData o;
    EXPECT_EQ(ReadDxfFile(&o, Write("r.dxf", Entities(body))), 0);
    EXPECT_EQ(o.SegmentCount, 0);
  }
}

TEST_F(DxfImport, ValueThatIsNotANumberAddsNothing) {
  const std::string text = Entities(Line(0, 0, 10, 0) + P(0, "LINE") + P(10, "1,5"));
  EXPECT_THROW(Read(text), EConvertError);
  EXPECT_EQ(object.SegmentCount, 0);
  EXPECT_THROW(Read(Entities(P(0, "CIRCLE") + P(40, "nan"))), EConvertError);
}

// The end of the drawing inside an entity still lacking values (or a POLYLINE its SEQEND)
// was taken as the end between entities, and the rest imported with result 1: it fails with
// 0 and says so, the curves added before stay and the object is not moved. The end of the
// ENTITIES section fails an entity still lacking values, but ends a POLYLINE after a whole
// vertex as the next entity does: one writer puts a SEQEND only before another polyline,
// and its drawings that end on a polyline were dropped whole.
TEST_F(DxfImport, EndOfTheDrawingInsideAnEntityFailsTheImport) {
  const std::string good = Line(5, 5, 15, 5);
  const std::string head = P(0, "SECTION") + P(2, "ENTITIES") + good;
  const std::string eof = P(0, "EOF"), endsec = P(0, "ENDSEC") + eof;
  const std::string open = P(0, "POLYLINE") + Vertex(5, 5) + Vertex(6, 5);
  ExpectFileRows({
      {"EOF in a LINE", head + P(0, "LINE") + P(10, "9") + P(20, "5") + eof, 0, 1, true},
      {"EOF in a CIRCLE", head + P(0, "CIRCLE") + P(10, "9") + P(20, "5") + eof, 0, 1, true},
      {"EOF in an ARC", head + P(0, "ARC") + P(10, "9") + P(20, "5") + P(40, "1") + eof, 0, 1, true},
      {"EOF in a VERTEX", head + P(0, "POLYLINE") + Vertex(5, 5) + P(0, "VERTEX") + P(10, "6") + eof, 0, 1, true},
      {"EOF before SEQEND", head + open + eof, 0, 1, true},
      {"the end of the file before SEQEND", head + open, 0, 1, true},
      {"EOF in the only entity", P(0, "SECTION") + P(2, "ENTITIES") + P(0, "LINE") + P(10, "9") + eof, 0, 0, true},
      // The end of the ENTITIES section once counted only when EOF did not follow at once.
      {"ENDSEC in a LINE", head + P(0, "LINE") + P(10, "9") + P(20, "5") + endsec, 0, 1, true},
      {"ENDSEC in a VERTEX", head + open + P(0, "VERTEX") + P(10, "7") + endsec, 0, 1, true},
      {"ENDSEC before SEQEND", head + open + endsec, 2, 2},
      {"ENDSEC before SEQEND, nothing after it", head + open + P(0, "ENDSEC"), 2, 2},
      {"ENDSEC before SEQEND of a polyline of no vertex", head + P(0, "POLYLINE") + P(70, "1") + endsec, 1, 1},
      {"EOF after a whole LINE", head + eof, 1, 1},
      {"ENDSEC after a whole LINE", Entities(good), 1, 1},
      {"a LINE lacking values before the next entity", Entities(good + P(0, "LINE") + P(10, "9") + good), 2, 2},
  });
  // Two polylines as that writer puts them: the first ended by the second's start, the last
  // by the section's end; both whole, the drawing centred.
  CObjectData o;
  ASSERT_EQ(ReadDxfFile(&o, Write("g.dxf", P(0, "SECTION") + P(2, "ENTITIES") + open + P(0, "SEQEND") +
                                               P(0, "POLYLINE") + Vertex(0, 0) + Vertex(10, 0) +
                                               Vertex(10, 10) + endsec)), 2);
  const auto curves = Curves(o);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[1]->PointCount, 3);
  EXPECT_DOUBLE_EQ(o.Box.x0, 50000.0);
}

// A value under a code the entity does not use (a LINE's 40, a vertex's width) that held no
// number failed the whole file; only the codes an entity needs are read as numbers.
TEST_F(DxfImport, ACodeTheEntityDoesNotUseNeedNotHoldANumber) {
  ExpectFileRows({
      {"a LINE's 40", Entities(Line(0, 0, 10, 0) + P(40, "none")), 1, 1},
      {"a CIRCLE's 11 and 42", Entities(P(0, "CIRCLE") + P(10, "0") + P(20, "0") + P(11, "-") + P(42, "x") + P(40, "5")), 1, 1},
      {"a vertex's widths", Entities(Polyline(Vertex(0, 0, P(40, "w") + P(41, "w")) + Vertex(10, 0))), 1, 1},
      {"a POLYLINE's own point", Entities(P(0, "POLYLINE") + P(10, "?") + P(20, "?") + P(70, "0") +
                                          Vertex(0, 0) + Vertex(10, 0) + P(0, "SEQEND")), 1, 1},
  });
  EXPECT_THROW(Read(Entities(P(0, "LINE") + P(10, "0") + P(20, "0") + P(11, "none") + P(21, "0"))), EConvertError);
}

// The closing point of a closed POLYLINE was rounded to whole micrometres after mapping y to
// maxY - y rather than -y - minY: up to a micrometre off, in the other direction.
TEST_F(DxfImport, ClosingPointIsRoundedWhereTheMappingPutsIt) {
  // The first vertex maps to y' = -0.0003 - 0.0003 = -0.6 micrometres, rounded to -1: the
  // closing point lies 0.4 above it (maxY - y would give 4999.7, rounded up: 0.3 below).
  // Far from the origin (y' near -1e10) the rounding keeps the point where it is.
  struct Row {
    const char* name;
    double y0, y1;
    double dy;  // closing point minus first point
  } rows[] = {
      {"near the origin", 0.0003, 5, -0.4},
      {"far from the origin", 5000000.0003, 5000005, -0.4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CObjectData o;
    const std::string ring = Polyline(Vertex(0, row.y0) + Vertex(5, row.y1) + Vertex(10, row.y0), true);
    ASSERT_EQ(ReadDxfFile(&o, Write("c.dxf", Entities(ring))), 1);
    const SSegmentVector& c = *o.FirstSegment;
    ASSERT_EQ(c.PointCount, 4);
    EXPECT_NEAR(c.Point(3).x, c.Point(0).x, 1e-6);
    EXPECT_NEAR(c.Point(3).y - c.Point(0).y, row.dy, 1e-3);
  }
}

// A repeated coordinate took its first value, where the reading waits for the entity's
// values and each one given replaces the last: until all are there (an ARC keeps its first).
// A value too small for a double failed the file.
TEST_F(DxfImport, ValuesAsTheEntityReadsThem) {
  struct Row {
    const char* name;
    std::string body;
    double width, height;  // of the drawing, millimetres
  } rows[] = {
      {"LINE: the later 10 before all are seen, not one after",
       P(0, "LINE") + P(10, "3") + P(20, "0") + P(10, "1") + P(11, "5") + P(21, "0") + P(10, "4"), 4, 0},
      {"CIRCLE: the later 40", P(0, "CIRCLE") + P(10, "0") + P(40, "9") + P(40, "2") + P(20, "0") + P(40, "7"), 4, 4},
      {"ARC: the first 40", P(0, "ARC") + P(10, "0") + P(20, "0") + P(40, "2") + P(40, "9") + P(50, "0") + P(51, "90"),
       2, 2},
      {"VERTEX: the later 10",
       Polyline(P(0, "VERTEX") + P(10, "7") + P(10, "0") + P(20, "0") + P(10, "8") + Vertex(2, 0)), 2, 0},
      {"1e-400 reads as 0",
       P(0, "LINE") + P(10, "1e-400") + P(20, "-0." + std::string(400, '0') + "1") + P(11, "2") + P(21, "0"), 2, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CObjectData o;
    ASSERT_EQ(ReadDxfFile(&o, Write("v.dxf", Entities(row.body))), 1);
    EXPECT_NEAR((o.Box.x1 - o.Box.x0) / 1000, row.width, 1e-6);
    EXPECT_NEAR((o.Box.y1 - o.Box.y0) / 1000, row.height, 1e-6);
  }
  for (const char* huge : {"1e400", "-1e309"}) EXPECT_THROW(Read(Entities(P(0, "CIRCLE") + P(10, "0") + P(20, "0") + P(40, huge))), EConvertError);
}

TEST_F(DxfImport, CurveCountIsNotCutTo16Bits) {
  std::string body;
  for (int i = 0; i < 65536; ++i) body += "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n";
  EXPECT_EQ(Read(Entities(body)), 65536);
}

TEST_F(DxfImport, DrawingLargerThanTheField) {
  const std::string wide = Entities(Line(0, 0, 200, 0) + Line(0, 0, 0, 50));
  const char* question =
      "The graph is too larger than the system is able to cover.\n Do you want to convert it "
      "within the valid size?";
  {
    testsupport::UiScript ui;
    ui.ExpectMessageBox("Read Dxf file warning", question, IDNO);
    EXPECT_EQ(Read(wide), kDxfRefused);
    EXPECT_EQ(object.SegmentCount, 0);
    EXPECT_TRUE(importtest::DialogSizes.empty());
  }
  {
    testsupport::UiScript ui;
    ui.ExpectMessageBox("Read Dxf file warning", question, IDYES);
    importtest::DialogConfirms = false;
    EXPECT_EQ(Read(wide), kDxfRefused);
    EXPECT_EQ(object.SegmentCount, 0);
  }
  {
    testsupport::UiScript ui;
    ui.ExpectMessageBox("Read Dxf file warning", question, IDYES);
    importtest::DialogConfirms = true;
    importtest::DialogUnitsPerMm = 2.0;
    EXPECT_EQ(Read(wide), 2);
    ASSERT_EQ(importtest::DialogSizes.size(), 2u);
    EXPECT_DOUBLE_EQ(importtest::DialogSizes[1].first, 200.0);
    EXPECT_DOUBLE_EQ(importtest::DialogSizes[1].second, 50.0);
    EXPECT_DOUBLE_EQ(object.Box.x1 - object.Box.x0, 100000.0);
  }
}

TEST_F(DxfImport, DrawingTooSmall) {
  const char* question =
      "The graph is too small to convert.\n Please redraw it in it's original editor.";
  const std::string dot = Entities(Line(1, 1, 1, 1));
  testsupport::UiScript ui;
  ui.ExpectMessageBox("Read Dxf file warning", question, IDYES);
  EXPECT_EQ(Read(dot), kDxfRefused);
  ui.ExpectMessageBox("Read Dxf file warning", question, IDNO);
  EXPECT_EQ(Read(dot), 1);  // counted, though its one point is no curve
  EXPECT_EQ(object.SegmentCount, 0);
}

TEST_F(DxfImport, MissingFileIsReported) {
  testsupport::UiScript ui;
  ui.ExpectMessageBox("", "Load DXF File Error(2)", IDOK);
  EXPECT_EQ(ReadDxfFile(&object, PathOf("none.dxf")), 0);
}

// A drawing of every entity the reader takes and some it passes over, its numbers and codes
// written in the habits of several writers, long enough that its lines run across the
// reader's buffer refills. Its own generator: the values do not hang on a library's
// distributions.
std::string MixedCorpus(const char* lineEnd) {
  std::uint64_t state = 41;
  const auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 11;
  };
  const auto unit = [&] { return static_cast<double>(next()) * 0x1.0p-53; };
  const auto below = [&](int n) { return static_cast<int>(next() % static_cast<unsigned>(n)); };
  std::string out;
  const auto pair = [&](int code, const std::string& value) {
    char c[16];
    static const char* const codeForms[] = {"%3d", "%d", "%-3d"};
    std::snprintf(c, sizeof c, codeForms[below(8) == 0 ? 1 + below(2) : 0], code);
    out += c;
    out += lineEnd;
    out += value;
    out += lineEnd;
  };
  const auto number = [&](int code, double v) {
    static const char* const forms[] = {"%.6f", "%.17g", "%.3E", " %.4f ", "%+.2f", "%.1f"};
    char text[64];
    std::snprintf(text, sizeof text, forms[below(6)], v);
    pair(code, text);
  };
  const auto coordinate = [&] { return 5 + 90 * unit(); };
  pair(0, "SECTION");
  pair(2, "BLOCKS");
  pair(0, "LINE");
  number(10, 500), number(20, 0), number(11, 600), number(21, 0);
  pair(0, "ENDSEC");
  pair(0, "SECTION");
  pair(2, "ENTITIES");
  for (int i = 0; i < 3000; ++i) {
    switch (below(9)) {
      case 0:
      case 1:
      case 2:
        pair(0, "LINE");
        pair(8, "0");
        number(10, coordinate()), number(20, coordinate());
        number(11, coordinate()), number(21, coordinate());
        break;
      case 3:
        pair(0, "CIRCLE");
        number(10, coordinate()), number(20, coordinate()), number(40, 0.01 + 5 * unit());
        break;
      case 4:
        pair(0, "ARC");
        number(10, coordinate()), number(20, coordinate()), number(40, 0.01 + 5 * unit());
        number(50, 1080 * unit() - 360), number(51, 1080 * unit() - 360);
        break;
      case 5:
      case 6: {
        pair(0, "POLYLINE");
        pair(66, "1");
        pair(70, std::to_string(below(4) == 0 ? 0 : below(256)));
        // Short steps: a bulge of 2 on a long chord would leave the field.
        double x = coordinate(), y = coordinate();
        const int vertices = 2 + below(7);
        for (int v = 0; v < vertices; ++v) {
          pair(0, "VERTEX");
          number(10, x), number(20, y);
          x = std::clamp(x + 10 * unit() - 5, 20.0, 80.0);
          y = std::clamp(y + 10 * unit() - 5, 20.0, 80.0);
          if (below(3) == 0) number(42, 4 * unit() - 2);
          if (below(40) == 0) out += std::string("  70") + lineEnd + "16" + lineEnd;
        }
        if (below(10) != 0) pair(0, "SEQEND");
        break;
      }
      case 7:
        pair(0, "TEXT");
        number(10, coordinate()), number(20, coordinate());
        pair(1, std::string(below(20) == 0 ? 70000 : 5, 'x'));
        break;
      default:
        pair(0, "LWPOLYLINE");
        number(10, coordinate()), number(20, coordinate()), number(42, 1);
    }
  }
  pair(0, "ENDSEC");
  pair(0, "EOF");
  return out;
}

// FNV-1a over every curve's code, count, box and points, in list order.
std::uint64_t CurveDigest(const CObjectData& o) {
  std::uint64_t h = 14695981039346656037ull;
  const auto take = [&h](const void* data, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  take(&o.Box, sizeof o.Box);
  for (const SSegmentVector* c : Curves(o)) {
    take(&c->Code, sizeof c->Code);
    take(&c->PointCount, sizeof c->PointCount);
    take(&c->Box, sizeof c->Box);
    take(c->Points.data(), c->Points.size() * sizeof(double));
  }
  return h;
}

// The curves, bit for bit, as the reader made them when the digests were taken: making the
// reader faster must not move a point. (The corpus's digest was taken anew when a wide 70
// after a bulge stopped dropping its vertex; the two fixtures have none. All four were taken
// anew when y came to be mapped as -y - minY before the centring: every point moved by less
// than 1e-10 micrometres.)
TEST_F(DxfImport, CurvesAreTheSameBitForBit) {
  struct Row {
    const char* name;
    std::string text;
    std::int32_t result;
    std::uint64_t digest;
  } rows[] = {
      {"mixed corpus", MixedCorpus("\n"), 3598, 0xd2527981eb13eb7full},
      {"mixed corpus, CR LF", MixedCorpus("\r\n"), 3598, 0xd2527981eb13eb7full},
      {"ezdxf R12", Fixture("ezdxf_r12.dxf"), 7, 0x82283873ec1c65d7ull},
      {"ezdxf R2000", Fixture("ezdxf_r2000.dxf"), 7, 0x82283873ec1c65d7ull},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CObjectData o;
    EXPECT_EQ(ReadDxfFile(&o, Write("m.dxf", row.text)), row.result);
    EXPECT_EQ(CurveDigest(o), row.digest) << std::hex << CurveDigest(o);
    EXPECT_TRUE(importtest::AllFinite(o));
  }
}

TEST(BulgeArcTest, HalfCircleAndStraightCases) {
  DxfArcRecord arc;
  ASSERT_EQ(BulgeArc(0, 0, 10, 0, 1.0, arc), 1);
  EXPECT_NEAR((arc.x0 + arc.x1) / 2, 5.0, 1e-9);
  EXPECT_NEAR((arc.y0 + arc.y1) / 2, 0.0, 1e-9);
  EXPECT_NEAR(arc.x1 - arc.x0, 10.0, 1e-9);
  // A quarter circle (bulge tan 22.5°) runs counterclockwise about a centre left of the chord.
  ASSERT_EQ(BulgeArc(0, 0, 10, 0, std::tan(std::numbers::pi / 8), arc), 1);
  EXPECT_NEAR((arc.y0 + arc.y1) / 2, 5.0, 1e-9);
  ASSERT_EQ(BulgeArc(0, 0, 10, 0, -2.0, arc), 1);
  EXPECT_EQ(arc.direction, -1.0);
  EXPECT_EQ(arc.sx, 10.0);  // the ends trade places
  EXPECT_EQ(BulgeArc(0, 0, 10, 0, 0.000001, arc), kBulgeStraight);
  EXPECT_EQ(BulgeArc(3, 3, 3, 3, 1.0, arc), kBulgeStraight);
}

// Arcs are traced by turning whole degrees from exact points; every point must stay within
// 1e-9 of the one a sine and cosine per point gives, on arcs of every size in the field.
TEST(TraceDegreeArcTest, TurnedPointsMatchDirectOnes) {
  const auto direct = [](double cx, double cy, double a, double b, double t0, double t1) {
    std::vector<double> p;
    for (int k = 0; k <= 361; ++k) {
      const double t = t0 + k * (std::numbers::pi / 180.0);
      if (!(t < t1 - 1e-9)) break;
      p.push_back(cx + a * std::cos(t));
      p.push_back(cy + b * std::sin(t));
    }
    return p;
  };
  std::mt19937_64 random(41);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> traced(kDegreeArcDoubles);
  double worst = 0;
  for (int n = 0; n < 20000; ++n) {
    const double cx = 110000 * unit(random), cy = 110000 * unit(random);
    const double a = std::pow(10.0, -3 + 8.7 * unit(random));  // up to 5e5: both paths
    const double b = n % 3 ? a : a * (0.5 + unit(random));
    const double t0 = 2 * std::numbers::pi * unit(random);
    const double t1 = t0 + (n % 7 ? 2 * std::numbers::pi * unit(random) : 2 * std::numbers::pi);
    const std::vector<double> expected = direct(cx, cy, a, b, t0, t1);
    const std::size_t count = TraceDegreeArc(cx, cy, a, b, t0, t1, traced.data());
    ASSERT_EQ(2 * count, expected.size()) << n;
    for (std::size_t i = 0; i < expected.size(); ++i)
      worst = std::max(worst, std::fabs(traced[i] - expected[i]));
  }
  EXPECT_LE(worst, 1e-9);
}

}  // namespace
