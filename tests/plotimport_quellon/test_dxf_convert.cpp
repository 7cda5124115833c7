// DXF to G-code: the golden of a drawing written by ezdxf (R2000, its two-dimensional and
// CRLF copies, R12), and small hand-written entities for the cases the golden lacks.
#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/winpath.h"
#include "tests/plotimport_quellon/quellon_fixture.h"

namespace quellon_test {
namespace {

using ::testing::ElementsAre;

std::string DataFile(const std::string& name) { return std::string(QUELLON_TEST_DATA) + "/" + name; }

std::string ReadData(const std::string& name) {
  std::string text;
  win::ReadWholeFile(DataFile(name), text);
  return text;
}

using Group = std::pair<int, std::string>;

// An ENTITIES section of the given groups, each code written as DXF writers pad it.
std::string Dxf(const std::vector<Group>& groups) {
  std::string text = "  0\nSECTION\n  2\nENTITIES\n";
  for (const auto& [code, value] : groups) {
    const std::string number = std::to_string(code);
    text += std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') + number + "\n" + value + "\n";
  }
  return text + "  0\nENDSEC\n  0\nEOF\n";
}

std::vector<Group> Entity(const std::string& name, const std::string& marker,
                          std::vector<Group> data) {
  std::vector<Group> groups{{0, name}, {5, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, marker}};
  groups.insert(groups.end(), data.begin(), data.end());
  return groups;
}

std::vector<Group> Join(std::initializer_list<std::vector<Group>> parts) {
  std::vector<Group> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A LWPOLYLINE of vertices x, y and bulge (empty: none), with the widths writers give.
std::vector<Group> BulgedPolyline(int flags, const std::vector<std::array<std::string, 3>>& vertices) {
  std::vector<Group> data{{90, std::to_string(vertices.size())}, {70, std::to_string(flags)}};
  for (const auto& [x, y, bulge] : vertices) {
    data.insert(data.end(), {{10, x}, {20, y}, {40, "0"}, {41, "0"}});
    if (!bulge.empty()) data.push_back({42, bulge});
  }
  return Entity("LWPOLYLINE", "AcDbPolyline", data);
}

class DxfTest : public QuellonTest {
 protected:
  // Converts text (written to a file) and returns the G-code written.
  std::string Convert(const std::string& dxf) {
    WriteText("in.dxf", dxf);
    EXPECT_EQ(RV_DXF2CNC_FILE(InFolder("in.dxf").c_str(), InFolder("out.tg").c_str(), &recorder), 1);
    return ReadText("out.tg");
  }
  std::string ConvertFile(const std::string& path) {
    EXPECT_EQ(RV_DXF2CNC_FILE(path.c_str(), InFolder("out.tg").c_str(), &recorder), 1);
    return ReadText("out.tg");
  }
  Recorder recorder;
};

TEST_F(DxfTest, DrawingOfEveryEntityKindGivesTheGolden) {
  const std::string golden = ReadData("r2000.tg");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(ConvertFile(DataFile("r2000.dxf")), golden);

  // Layers named "LINES" and texts holding "ARCHIVE" or "LINE"/"CIRCLE" past 63 bytes start
  // no entity, and the items agree with the text.
  ASSERT_EQ(recorder.items.size(), 18u);
  const MotionItem& arc = recorder.items[6];
  EXPECT_EQ(arc.code, 3);
  EXPECT_DOUBLE_EQ(arc.first.x, 10);
  EXPECT_NEAR(arc.second.y, 10, 1e-9);
  EXPECT_DOUBLE_EQ(arc.centre.x, 0);
  const MotionItem& backwards = recorder.items[8];
  EXPECT_EQ(backwards.code, 2);
  EXPECT_NEAR(backwards.first.y, 0.868240, 1e-6);
  EXPECT_NEAR(backwards.second.y, -0.868240, 1e-5);  // 350 degrees at the rounded factor
  EXPECT_EQ(recorder.phases.front(), 0);
  EXPECT_EQ(recorder.phases.back(), 1);
  EXPECT_EQ(recorder.context.total, 15491);
  EXPECT_EQ(recorder.positions[recorder.positions.size() - 2], 15491);
}

TEST_F(DxfTest, TwoDimensionalAndCrlfCopiesGiveTheSameText) {
  const std::string golden = ReadData("r2000.tg");
  EXPECT_EQ(ConvertFile(DataFile("r2000_2d.dxf")), golden);
  EXPECT_EQ(ConvertFile(DataFile("r2000_crlf.dxf")), golden);
}

TEST_F(DxfTest, FilesWithoutSubclassMarkersGiveNoMoves) {
  EXPECT_EQ(ConvertFile(DataFile("r12.dxf")), "");
  EXPECT_TRUE(recorder.items.empty());
}

// Names of sections and entities in lower case brought nothing in, though the drawing
// import reads them in either case.
TEST_F(DxfTest, NamesInEitherCase) {
  const std::string drawing =
      Dxf(Join({Entity("LINE", "AcDbLine", {{10, "0"}, {20, "0"}, {30, "0"}, {11, "9"}, {21, "9"}, {31, "0"}}),
                Entity("CIRCLE", "AcDbCircle", {{10, "5"}, {20, "5"}, {30, "0"}, {40, "2"}})}));
  const std::string upper = Convert(drawing);
  ASSERT_NE(upper, "");
  std::string lower = drawing, mixed = drawing;
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"SECTION", "section"}, {"ENTITIES", "entities"}, {"LINE", "line"}, {"CIRCLE", "circle"},
           {"ENDSEC", "endsec"}, {"EOF", "eof"}}) {
    lower.replace(lower.find("\n" + from + "\n"), from.size() + 2, "\n" + to + "\n");
    const std::string capital = to.substr(0, 1) + from.substr(1);
    mixed.replace(mixed.find("\n" + from + "\n"), from.size() + 2, "\n" + capital + "\n");
  }
  EXPECT_EQ(Convert(lower), upper);
  EXPECT_EQ(Convert(mixed), upper);
}

TEST_F(DxfTest, EntityCases) {
  const auto line = [](std::string x0, std::string x1) {
    return Entity("LINE", "AcDbLine", {{10, x0}, {20, "0"}, {30, "0"}, {11, x1}, {21, "0"}, {31, "0"}});
  };
  const auto polyline = [](int count, int flags) {
    std::vector<Group> data{{90, std::to_string(count)}, {70, std::to_string(flags)}};
    for (int i = 0; i < count; ++i) {
      data.push_back({10, std::to_string(i)});
      data.push_back({20, std::to_string(i * i)});
    }
    return Entity("LWPOLYLINE", "AcDbPolyline", data);
  };
  struct Case {
    const char* name;
    std::vector<Group> groups;
    const char* gcode;
  } cases[] = {
      {"line from the end of the last", Join({line("0", "10"), line("10", "12.5")}),
       "G00 X0.000 Y0.000 Z0.000\nG01 X10.000 Y0.000 Z0.000\nG01 X12.500 Y0.000 Z0.000\n"},
      {"circle", Entity("CIRCLE", "AcDbCircle", {{10, "5"}, {20, "5"}, {30, "0"}, {40, "2"}}),
       "G00 X7.000 Y5.000\nG02 X7.000 Y5.000 R2.000\n"},
      {"first polyline keeps z -100, closed", polyline(3, 1),
       "G00 X0.000 Y0.000 Z-100.000\nG01 X1.000 Y1.000 Z-100.000\nX2.000 Y4.000 Z-100.000\n"
       "X0.000 Y0.000 Z-100.000\n"},
      // Flags other than 1 once left a polyline open whatever bit 1 said.
      {"bit 1 closes: 129 is closed", polyline(2, 129),
       "G00 X0.000 Y0.000 Z-100.000\nG01 X1.000 Y1.000 Z-100.000\nX0.000 Y0.000 Z-100.000\n"},
      {"128 alone is open", polyline(2, 128),
       "G00 X0.000 Y0.000 Z-100.000\nG01 X1.000 Y1.000 Z-100.000\n"},
      // An incomplete LINE once wrote a move to the y it lacked, taken as 0.
      {"a line without its end y writes nothing",
       Join({Entity("LINE", "AcDbLine", {{10, "1"}, {20, "2"}, {11, "9"}}),
             Entity("CIRCLE", "AcDbCircle", {{10, "0"}, {20, "0"}, {40, "1"}})}),
       "G00 X1.000 Y0.000\nG02 X1.000 Y0.000 R1.000\n"},
      {"one vertex", polyline(1, 0), ""},
      {"polyline at the current point", Join({line("-3", "0"), polyline(2, 0)}),
       "G00 X-3.000 Y0.000 Z0.000\nG01 X0.000 Y0.000 Z0.000\nG01 X0.000 Y0.000 Z0.000\n"
       "X1.000 Y1.000 Z0.000\n"},
      {"line without z ends at the next entity",
       Join({Entity("LINE", "AcDbLine", {{10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}}),
             Entity("CIRCLE", "AcDbCircle", {{10, "0"}, {20, "0"}, {40, "1"}})}),
       "G00 X1.000 Y2.000 Z0.000\nG01 X3.000 Y4.000 Z0.000\nG00 X1.000 Y0.000\n"
       "G02 X1.000 Y0.000 R1.000\n"},
      {"arc angles only after AcDbArc",
       Entity("ARC", "AcDbCircle", {{10, "0"}, {20, "0"}, {40, "10"}, {50, "45"}, {51, "5"},
                                    {100, "AcDbArc"}, {50, "0"}, {51, "90"}}),
       "G00 X10.000 Y0.000 Z0.000\nG03 X0.000 Y10.000 I-10.000 J0.000\n"},
      {"values beside the codes we read",
       Entity("LINE", "AcDbLine", {{39, "20"}, {10, "1"}, {20, "1"}, {30, "0"}, {11, "2"}, {21, "2"}, {31, "0"}}),
       "G00 X1.000 Y1.000 Z0.000\nG01 X2.000 Y2.000 Z0.000\n"},
      {"entity names only as values of code 0",
       {{8, "LINE"}, {2, "CIRCLE"}, {1, "ARC"}, {0, "TEXT"}, {1, "LWPOLYLINE"}}, ""},
      {"numbers as printf writes them", Entity("CIRCLE", "AcDbCircle", {{10, "0.0005"}, {20, "-0.0004"}, {40, "1e20"}}),
       "G00 X100000000000000000000.000 Y-0.000\nG02 X100000000000000000000.000 Y-0.000 "
       "R100000000000000000000.000\n"},
      {"no number reads as 0", Entity("CIRCLE", "AcDbCircle", {{10, "x"}, {20, " 1.5e1"}, {40, "1,5"}}),
       "G00 X1.000 Y15.000\nG02 X1.000 Y15.000 R1.000\n"},
      {"too small a number reads as 0", Entity("CIRCLE", "AcDbCircle", {{10, "1e-400"}, {20, "-0." + std::string(400, '0') + "1"}, {40, "1"}}),
       "G00 X1.000 Y-0.000\nG02 X1.000 Y-0.000 R1.000\n"},
      // The G01 after the rapid to a first vertex once waited on, and the next rapid landed in
      // it: a burnt travel.
      {"a polyline cut after its first vertex leaves no G01",
       Join({Entity("LWPOLYLINE", "AcDbPolyline", {{90, "2"}, {10, "1"}, {20, "1"}}),
             Entity("CIRCLE", "AcDbCircle", {{10, "5"}, {20, "5"}, {40, "2"}})}),
       "G00 X1.000 Y1.000 Z-100.000\nG00 X7.000 Y5.000\nG02 X7.000 Y5.000 R2.000\n"},
      // A bulged segment was written as a straight feed: the chord of a half circle, and a
      // circle drawn as two bulged vertices a line across it, there and back. It is an arc,
      // as an ARC is, and a straight segment after it names its G01 again.
      {"half circle inside an open polyline",
       BulgedPolyline(0, {{"0", "0", ""}, {"10", "0", "1"}, {"20", "0", ""}, {"20", "10", ""}}),
       "G00 X0.000 Y0.000 Z-100.000\nG01 X10.000 Y0.000 Z-100.000\nG03 X20.000 Y0.000 I5.000 J0.000\n"
       "G01 X20.000 Y10.000 Z-100.000\n"},
      {"circle of two vertices, bulges -1", BulgedPolyline(1, {{"0", "0", "-1"}, {"10", "0", "-1"}}),
       "G00 X0.000 Y0.000 Z-100.000\nG02 X10.000 Y0.000 I5.000 J0.000\nG02 X0.000 Y0.000 I-5.000 J0.000\n"},
      // bulge 0.5 on a chord of 10: the centre 3.75 to the chord's left, the arc 2.5 to its right
      {"first segment bulged 0.5, the rest straight, closed",
       BulgedPolyline(1, {{"0", "0", "0.5"}, {"10", "0", ""}, {"10", "5", ""}}),
       "G00 X0.000 Y0.000 Z-100.000\nG03 X10.000 Y0.000 I5.000 J3.750\nG01 X10.000 Y5.000 Z-100.000\n"
       "X0.000 Y0.000 Z-100.000\n"},
      {"bulge 2: more than a half circle, the centre to the chord's right",
       BulgedPolyline(0, {{"0", "0", "2"}, {"10", "0", ""}}),
       "G00 X0.000 Y0.000 Z-100.000\nG03 X10.000 Y0.000 I5.000 J-3.750\n"},
      {"an open polyline's last bulge has no segment", BulgedPolyline(0, {{"0", "0", ""}, {"10", "0", "1"}}),
       "G00 X0.000 Y0.000 Z-100.000\nG01 X10.000 Y0.000 Z-100.000\n"},
      {"a bulge between coincident vertices stays straight",
       BulgedPolyline(0, {{"0", "0", "1"}, {"0", "0", ""}}),
       "G00 X0.000 Y0.000 Z-100.000\nG01 X0.000 Y0.000 Z-100.000\n"},
      {"a bulge of almost nothing stays straight",
       BulgedPolyline(0, {{"0", "0", "0.000001"}, {"10", "0", ""}}),
       "G00 X0.000 Y0.000 Z-100.000\nG01 X10.000 Y0.000 Z-100.000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.items.clear();
    EXPECT_EQ(Convert(Dxf(c.groups)), c.gcode);
  }
}

// The circle drawn as a closed two-vertex polyline reports a rapid and two clockwise arcs
// around its centre, end to end.
TEST_F(DxfTest, ItemsOfABulgedPolyline) {
  Convert(Dxf(BulgedPolyline(1, {{"0", "0", "-1"}, {"10", "0", "-1"}})));
  ASSERT_EQ(recorder.items.size(), 3u);
  for (int k : {1, 2}) {
    const MotionItem& arc = recorder.items[k];
    EXPECT_EQ(arc.code, 2);
    EXPECT_EQ(arc.first.x, k == 1 ? 0 : 10);
    EXPECT_EQ(arc.second.x, k == 1 ? 10 : 0);
    EXPECT_EQ(arc.centre.x, 5);
    EXPECT_EQ(arc.centre.y, 0);
  }
}

// Every LINE, LWPOLYLINE, CIRCLE and ARC of the whole file was converted, so the entities of
// a block definition were marked once at their own place, inserted or not. Only the ENTITIES
// section is read (INSERT stays passed over).
TEST_F(DxfTest, BlockDefinitionsAreNotMarkedWhereTheyAreDefined) {
  const auto section = [](const std::string& name, const std::vector<Group>& groups) {
    return Join({{{0, "SECTION"}, {2, name}}, groups, {{0, "ENDSEC"}}});
  };
  const std::vector<Group> circle = Entity("CIRCLE", "AcDbCircle", {{10, "5"}, {20, "5"}, {30, "0"}, {40, "2"}});
  const std::vector<Group> block = Join({{{0, "BLOCK"}, {2, "BOLT"}},
                                         Entity("LINE", "AcDbLine", {{10, "0"}, {20, "0"}, {30, "0"}, {11, "9"}, {21, "9"}, {31, "0"}}),
                                         {{0, "ENDBLK"}}});
  const std::vector<Group> insert = {{0, "INSERT"}, {100, "AcDbBlockReference"}, {2, "BOLT"}, {10, "50"}, {20, "50"}};
  std::string dxf;
  for (const auto& [code, value] : Join({section("BLOCKS", block), section("ENTITIES", Join({circle, insert})),
                                         section("OBJECTS", circle)}))
    dxf += std::to_string(code) + "\n" + value + "\n";
  EXPECT_EQ(Convert(dxf + "0\nEOF\n"), "G00 X7.000 Y5.000\nG02 X7.000 Y5.000 R2.000\n");
  // Entities outside every section are passed over too.
  EXPECT_EQ(Convert("0\nCIRCLE\n100\nAcDbCircle\n10\n0\n20\n0\n40\n1\n0\nEOF\n"), "");
}

// A nan, an infinity or a number beyond a double once went into the text as it stood and
// reached the drawing as a clamped pen object 54 km tall: the file is refused as an
// unreadable one is, and leaves no text.
TEST_F(DxfTest, ValuesThatAreNoFiniteNumberRefuseTheFile) {
  const std::string huge(400, '9');
  const auto line = [](std::string x) {
    return Entity("LINE", "AcDbLine", {{10, "0"}, {20, "0"}, {30, "0"}, {11, x}, {21, "0"}, {31, "0"}});
  };
  const std::vector<Group> good = line("1");
  const std::vector<std::vector<Group>> bad = {
      line("nan"), line("-inf"), line("1e400"), line(huge),
      Entity("CIRCLE", "AcDbCircle", {{10, "1.7e308"}, {20, "0"}, {40, "1.7e308"}}),  // the sum overflows
      Entity("ARC", "AcDbCircle", {{10, "0"}, {20, "0"}, {40, "1"}, {100, "AcDbArc"}, {50, "0"}, {51, "inf"}}),
      Entity("LWPOLYLINE", "AcDbPolyline", {{90, "2"}, {10, "0"}, {20, "0"}, {10, "nan"}, {20, "1"}}),
      // a bulge that is no number, and one whose centre lies beyond a double
      BulgedPolyline(0, {{"0", "0", "nan"}, {"1", "0", ""}}),
      BulgedPolyline(0, {{"0", "0", "0.00001"}, {"1e305", "0", ""}}),
  };
  for (std::size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    recorder.items.clear();
    WriteText("in.dxf", Dxf(Join({good, bad[i], good})));
    EXPECT_EQ(RV_DXF2CNC_FILE(InFolder("in.dxf").c_str(), InFolder("out.tg").c_str(), &recorder), 0);
    EXPECT_EQ(ReadText("out.tg"), "");
    for (const MotionItem& item : recorder.items)
      EXPECT_TRUE(std::isfinite(item.second.x) && std::isfinite(item.second.y));
    EXPECT_EQ(recorder.phases.back(), 1);
  }
}

// Lines were once read 63 bytes at a time, and the rest of a long line became code lines.
TEST_F(DxfTest, ValueLinesOfAnyLengthAreReadWhole) {
  std::string huge;
  while (huge.size() < 3u << 20) huge += "  0 LINE 10 ";  // beyond the reader's first buffer
  const std::string gcode = Convert(Dxf(Join({{{0, "TEXT"}, {1, huge}, {1, std::string(63, 'x') + "CIRCLE"}},
                                              Entity("CIRCLE", "AcDbCircle", {{10, "0"}, {20, "0"}, {40, "1"}})})));
  EXPECT_EQ(gcode, "G00 X1.000 Y0.000\nG02 X1.000 Y0.000 R1.000\n");
}

TEST_F(DxfTest, ItemsOfLinesPolylinesAndCircles) {
  Convert(Dxf(Join({Entity("LINE", "AcDbLine", {{10, "0"}, {20, "0"}, {30, "0"}, {11, "10"}, {21, "0"}, {31, "0"}}),
                    Entity("LWPOLYLINE", "AcDbPolyline", {{90, "3"}, {70, "1"}, {10, "10"}, {20, "0"},
                                                          {10, "10"}, {20, "5"}, {10, "0"}, {20, "5"}}),
                    Entity("CIRCLE", "AcDbCircle", {{10, "5"}, {20, "5"}, {30, "1"}, {40, "2"}})})));
  std::vector<std::string> seen;
  for (const MotionItem& i : recorder.items)
    seen.push_back(std::to_string(i.code) + " " + std::to_string(i.axes) + " (" +
                   std::to_string(static_cast<int>(i.first.x)) + "," + std::to_string(static_cast<int>(i.first.y)) +
                   ")->(" + std::to_string(static_cast<int>(i.second.x)) + "," +
                   std::to_string(static_cast<int>(i.second.y)) + ")");
  // The closed polyline: its first vertex joins the line's end, two more, back to the start.
  EXPECT_THAT(seen, ElementsAre("0 7 (0,0)->(0,0)", "1 7 (0,0)->(10,0)", "1 7 (10,0)->(10,0)",
                                "1 7 (10,0)->(10,5)", "1 7 (10,5)->(0,5)", "1 7 (0,5)->(10,0)",
                                "0 3 (0,5)->(7,5)", "2 3 (7,5)->(7,5)"));
  EXPECT_EQ(recorder.items.back().centre.z, 1);
  EXPECT_EQ(recorder.items.back().letter, 'G');
}

TEST_F(DxfTest, StopFromTheItemCallbackEndsAfterTheEntity) {
  recorder.stopAtItem = 0;
  const std::string gcode = ConvertFile(DataFile("r2000.dxf"));
  EXPECT_EQ(gcode, "G00 X0.000 Y0.000 Z0.000\nG01 X10.000 Y0.000 Z0.000\n");
  EXPECT_EQ(recorder.items.size(), 2u);
  EXPECT_EQ(recorder.phases.back(), 1);
  EXPECT_EQ(recorder.context.state, 0);
}

TEST_F(DxfTest, MissingFileAndMissingOutput) {
  EXPECT_EQ(RV_DXF2CNC_FILE(InFolder("none.dxf").c_str(), InFolder("out.tg").c_str(), &recorder), 0);
  EXPECT_TRUE(recorder.phases.empty());
  EXPECT_TRUE(ReadText("out.tg").empty());

  for (const char* output : {static_cast<const char*>(nullptr), "/nonexistent-folder/out.tg"}) {
    recorder.items.clear();
    EXPECT_EQ(RV_DXF2CNC_FILE(DataFile("r2000.dxf").c_str(), output, &recorder), 1);
    EXPECT_EQ(recorder.items.size(), 18u);
  }
}

// The library once kept its scratch values in library-wide variables.
TEST_F(DxfTest, ConversionsOnSeveralThreadsDoNotDisturbEachOther) {
  const std::string golden = ReadData("r2000.tg");
  std::vector<std::thread> threads;
  std::vector<std::unique_ptr<Recorder>> recorders;
  for (int i = 0; i < 4; ++i) recorders.push_back(std::make_unique<Recorder>());
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      const std::string out = InFolder("out" + std::to_string(i) + ".tg");
      for (int round = 0; round < 20; ++round)
        RV_DXF2CNC_FILE(DataFile("r2000.dxf").c_str(), out.c_str(), &*recorders[i]);
    });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ReadText("out" + std::to_string(i) + ".tg"), golden);
    EXPECT_EQ(recorders[i]->items.size(), 20 * 18u);
  }
}

TEST_F(DxfTest, DecimalCommaLocaleChangesNothing) {
  if (!UseDecimalCommaLocale()) GTEST_SKIP() << "cannot build the de_DE locale";
  const std::string gcode = ConvertFile(DataFile("r2000.dxf"));
  RestoreCLocale();
  EXPECT_EQ(gcode, ReadData("r2000.tg"));
}

}  // namespace
}  // namespace quellon_test
