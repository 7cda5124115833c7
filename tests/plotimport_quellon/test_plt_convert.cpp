// HPGL to G-code: the text and items of the plotter dialects the converter reads, the
// commands it passes over, and label text that must never become strokes.
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/plotimport_quellon/quellon_fixture.h"

namespace quellon_test {
namespace {

using ::testing::ElementsAre;

class PltTest : public QuellonTest {
 protected:
  std::string Convert(const std::string& hpgl) {
    WriteText("in.plt", hpgl);
    EXPECT_EQ(RV_PLT2CNC_FILE(InFolder("in.plt").c_str(), InFolder("out.tg").c_str(), &recorder), 1);
    return ReadText("out.tg");
  }
  // Each item as "code x,y" of its second point.
  std::vector<std::string> Items() const {
    std::vector<std::string> seen;
    for (const MotionItem& i : recorder.items) {
      char text[64];
      std::snprintf(text, sizeof text, "%d %g,%g", i.code, i.second.x, i.second.y);
      seen.push_back(text);
    }
    return seen;
  }
  struct Case {
    const char* name;
    std::string hpgl;
    const char* gcode;
  };
  void ExpectGcode(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(Convert(c.hpgl), c.gcode);
    }
  }
  Recorder recorder;
};

TEST_F(PltTest, PenCommandsBecomeMovesAndItems) {
  EXPECT_EQ(Convert("IN;SP1;PU10,20;PD30,40,50,60;PU;"),
            "T1\nG00 X1.000 Y2.000\nG01 X3.000 Y4.000\nX5.000 Y6.000\nG00");
  EXPECT_THAT(Items(), ElementsAre("0 1,2", "1 3,4", "1 5,6", "0 5,6"));
  const MotionItem& drawn = recorder.items[2];
  EXPECT_EQ(drawn.letter, 'G');
  EXPECT_EQ(drawn.axes, 3);
  EXPECT_DOUBLE_EQ(drawn.first.x, 3);
  EXPECT_DOUBLE_EQ(drawn.first.z, 0);
  EXPECT_EQ(recorder.phases.front(), 0);
  EXPECT_EQ(recorder.phases.back(), 1);
  EXPECT_EQ(recorder.context.total, 32);
}

TEST_F(PltTest, Dialects) {
  struct Case {
    const char* name;
    std::string hpgl;
    const char* gcode;
  } cases[] = {
      {"no semicolons, line ends", "IN\nSP2\nPU100,200\nPD300,400\nPU\n",
       "T2\nG00 X10.000 Y20.000\nG01 X30.000 Y40.000\nG00"},
      {"CRLF and blanks after commas", "PU 100, 200;\r\nPD 300, 400, 500, 600;\r\n",
       "G00 X10.000 Y20.000\nG01 X30.000 Y40.000\nX50.000 Y60.000\nG00"},
      {"colon after the mnemonic", "PU:10,20;PD:30,40;", "G00 X1.000 Y2.000\nG01 X3.000 Y4.000\nG00"},
      {"ESC . device instructions", "\x1b.(;\x1b.I81;;17:\x1b.N;19:IN;PU0,0;PD10,0;\x1b.)",
       "G00 X0.000 Y0.000\nG01 X1.000 Y0.000\nG00"},
      {"PA in the pen mode in force", "PU0,0;PD;PA10,10;PU;PA20,20;PD;",
       "G00 X0.000 Y0.000\nG01 X1.000 Y1.000\nG00 X2.000 Y2.000\nG00"},
      {"AA and CI pass over their numbers", "PU0,0;PD10,0;AA0,0,90;CI25;PU;",
       "G00 X0.000 Y0.000\nG01 X1.000 Y0.000\nG00"},
      {"only the first pair of a blank-separated list", "PU0,0;PD10 20 30 40;",
       "G00 X0.000 Y0.000\nG01 X1.000 Y2.000\nG00"},
      {"a letter after PU keeps the pen where it is", "PU50,60;PUPD;", "G00 X5.000 Y6.000\nG00"},
      // A G01 waiting for its point once took the next rapid move as a feed: a burnt travel.
      {"a pen lifted before any pair leaves no G01", "PU0,0;PD;PU10,10;PD20,20;SP2;PD;PU;",
       "G00 X0.000 Y0.000\nG00 X1.000 Y1.000\nG01 X2.000 Y2.000\nT2\nG00"},
      {"a pen change before the first pair", "PU0,0;PD;SP2;PD10,10;",
       "G00 X0.000 Y0.000\nT2\nG01 X1.000 Y1.000\nG00"},
      // A lone x once wrote a point at y 0 that the file does not hold.
      {"an x without its y before ;", "PU0,0;PD10,0,20;PD30,40;",
       "G00 X0.000 Y0.000\nG01 X1.000 Y0.000\nX3.000 Y4.000\nG00"},
      {"a final unterminated number is not stored", "PU0,0;PD10,20;PD30,40",
       "G00 X0.000 Y0.000\nG01 X1.000 Y2.000\nX3.000 Y2.000\nG00"},
      {"negative and fractional numbers", "PU-12.5,3.25;PD-1.5-,.5;",
       "G00 X-1.250 Y0.325\nG01 X-0.150 Y0.050\nG00"},
      {"small letters are no commands", "pu0,0;pd10,10;", "G00"},
      {"SP without a number", "SP;SP12;", "T0\nT12\nG00"},
      {"only PU", "PU0,0;", "G00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Convert(c.hpgl), c.gcode);
  }
}

// A letter, line feed or tab where an x was due set x to 0, and the next pen-down marked a
// stroke from (0, y) that the plot does not hold; where no number was read nothing moves.
TEST_F(PltTest, NoNumberWhereAnXIsDueDrawsNoStrokeFromXZero) {
  ExpectGcode({
      {"line feed after PU", "PA100,200;PU\nPD300,300;", "G00 X10.000 Y20.000\nG01 X30.000 Y30.000\nG00"},
      {"line feed after a list's comma", "PU100,200,\nPD300,300;", "G00 X10.000 Y20.000\nG01 X30.000 Y30.000\nG00"},
      {"tab after PU", "PU100,200;PU\tPD300,300;", "G00 X10.000 Y20.000\nG01 X30.000 Y30.000\nG00"},
      {"a blank before ;", "PU100,200;PU ;PD300,300;", "G00 X10.000 Y20.000\nG01 X30.000 Y30.000\nG00"},
      // A y that is due but missing once drew to y = 0.
      {"line feed where a y is due", "PU0,0;PD10,20,30,\nPU;", "G00 X0.000 Y0.000\nG01 X1.000 Y2.000\nG00"},
  });
}

// PR was passed over and the offsets after it drawn as absolute points: strokes across the
// drawing. After PR, until PA, coordinates are offsets from the pen's position.
TEST_F(PltTest, RelativePlottingIsNotDrawnAsAbsolutePoints) {
  ExpectGcode({
      {"PR; then PD and PU offsets", "PU0,0;PD4000,0;PR;PD0,50;PU-200,0;PD0,-50;",
       "G00 X0.000 Y0.000\nG01 X400.000 Y0.000\nX400.000 Y5.000\nG00 X380.000 Y5.000\n"
       "G01 X380.000 Y0.000\nG00"},
      {"PR with pairs moves in the pen mode in force", "PU10,10;PD;PR10,0,0,10;PU;PR5,5;PD-5,0;",
       "G00 X1.000 Y1.000\nG01 X2.000 Y1.000\nX2.000 Y2.000\nG00 X2.500 Y2.500\nG01 X2.000 Y2.500\nG00"},
      {"PA ends it", "PU10,10;PR5,5;PA;PD0,0;", "G00 X1.500 Y1.500\nG01 X0.000 Y0.000\nG00"},
      {"an offset without its pair moves nothing", "PU10,10;PR5;PD0,5;", "G00 X1.000 Y1.000\nG01 X1.000 Y1.500\nG00"},
  });
}

// Letters of a label once became pen commands ("UPDATE" holds PD).
TEST_F(PltTest, LabelTextNeverBecomesStrokes) {
  struct Case {
    const char* name;
    std::string hpgl;
    const char* gcode;
  } cases[] = {
      {"ETX ends a label", "PU0,0;LBUPDATE PD99,99\x03;PD10,0;", "G00 X0.000 Y0.000\nG01 X1.000 Y0.000\nG00"},
      {"DT sets the terminator", "DT@;PU0,0;LBSP7 PD5,5@PD10,0;DT;LBPA3,3\x03;",
       "G00 X0.000 Y0.000\nG01 X1.000 Y0.000\nG00"},
      {"an unterminated label runs to the end", "PU0,0;PD10,0;LBPU5,5PD9,9", "G00 X0.000 Y0.000\nG01 X1.000 Y0.000\nG00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Convert(c.hpgl), c.gcode);
  }
}

TEST_F(PltTest, ScalesApplyToEveryCoordinate) {
  recorder.context.xScale = 2;
  recorder.context.yScale = -1;
  EXPECT_EQ(Convert("PU1,2;PD3,4;"), "G00 X2.000 Y-2.000\nG01 X6.000 Y-4.000\nG00");
}

TEST_F(PltTest, StopFromTheItemCallbackEndsAfterTheCommand) {
  recorder.stopAtItem = 1;
  EXPECT_EQ(Convert("PU0,0;PD1,1,2,2;PD3,3;PU;PD9,9;"), "G00 X0.000 Y0.000\nG01 X0.100 Y0.100\nX0.200 Y0.200\nG00");
  EXPECT_EQ(recorder.phases.back(), 1);
}

TEST_F(PltTest, MissingFileAndMissingOutput) {
  EXPECT_EQ(RV_PLT2CNC_FILE(InFolder("none.plt").c_str(), InFolder("out.tg").c_str(), &recorder), 0);
  EXPECT_TRUE(recorder.phases.empty());
  EXPECT_TRUE(recorder.items.empty());
  WriteText("in.plt", "PU0,0;PD10,10;");
  EXPECT_EQ(RV_PLT2CNC_FILE(InFolder("in.plt").c_str(), nullptr, &recorder), 1);
  EXPECT_EQ(recorder.items.size(), 3u);
}

// A run of 309 digits once became an infinite coordinate in the text and a clamped pen
// object 54 km tall in the drawing: the file is refused as an unreadable one is.
TEST_F(PltTest, CoordinatesBeyondADoubleRefuseTheFile) {
  const std::string huge(400, '9');
  for (const std::string& hpgl : {"PU0,0;PD10,10," + huge + ",0;", "PU" + huge + ",0;PD;",
                                  "PU0,0;PD10,-" + huge + ";"}) {
    SCOPED_TRACE(hpgl.substr(0, 12));
    recorder.items.clear();
    WriteText("in.plt", hpgl);
    EXPECT_EQ(RV_PLT2CNC_FILE(InFolder("in.plt").c_str(), InFolder("out.tg").c_str(), &recorder), 0);
    EXPECT_EQ(ReadText("out.tg"), "");
    for (const MotionItem& item : recorder.items) EXPECT_TRUE(std::isfinite(item.second.x) && std::isfinite(item.second.y));
    EXPECT_EQ(recorder.phases.back(), 1);
  }
}

}  // namespace
}  // namespace quellon_test
