// Pen sets of the engine: defaults, loading a pen with its fallback and its limits, the
// values each device type is programmed with, and a long wait ended by a stop.
#include <algorithm>
#include <cstring>

#include "document/parameter_array.h"
#include "marking/delay_timer.h"
#include "marking/laser_source.h"
#include "marking/marking_run.h"
#include "marking/pen_limits.h"
#include "marking/pen_set.h"
#include "tests/marking/engine_fixture.h"

namespace marking_test {
namespace {

TEST_F(EngineTest, NewEngineHoldsTheThirteenDefaultsInOrder) {
  const std::pair<const char*, int> expected[] = {
      {"LaserPower", 80},      {"QFrequency", 20000},  {"PulseOcuS", 20},
      {"POffStepLong", 100},   {"POffDelayMid", 30},   {"POnStepLong", 5},
      {"PLongJumpDelay", 100}, {"POnDelayBef", 400},   {"POnDelayMid", 30},
      {"POnDelayEnd", 400},    {"BigAngleDelay", 400}, {"Plaserspeed", 200},
      {"plaseroffspeed", 1500}};
  CLayerMark fresh;
  ASSERT_EQ(fresh.Pens->GetCount(), 13);
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(fresh.Pens->Names(i), expected[i].first);
    EXPECT_EQ(fresh.Pens->GetInt(expected[i].first), expected[i].second);
  }
  EXPECT_EQ(fresh.Pens->GetSectionName(), "Pass0");
  EXPECT_EQ(fresh.BeamX, 0x7FFF);
  EXPECT_EQ(fresh.BeamY, 0x7FFF);
}

TEST_F(EngineTest, ResetParametersLoadsPassZeroOrPutsBackTheDefaults) {
  WritePenFile({{0, {{"POnStepLong", "9"}}}});
  EXPECT_TRUE(engine->ResetParameters(1));
  EXPECT_EQ(engine->Pens->GetInt("POnStepLong"), 9);
  EXPECT_TRUE(engine->ResetParameters(0));
  EXPECT_EQ(engine->Pens->GetInt("POnStepLong"), 5);
  EXPECT_EQ(engine->Pens->GetInt("BigAngleDelay"), 400);
  testsupport::WriteProgramFile("INI/LayerPaE.ini", "[Pass3]\nLaserPower=12\n");  // no Pass0
  EXPECT_FALSE(engine->ResetParameters(2));
}

TEST_F(EngineTest, SelectPenLoadsItsSectionAndFallsBackToPassZero) {
  WritePenFile({{0, {{"POnStepLong", "7"}}}, {3, {{"POnStepLong", "33"}}}}, 4);
  struct Case {
    int pen;
    int step;
  } cases[] = {{3, 33}, {7, 7}, {-1, 7}, {5, 7} /* no section: Pass0 */};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pen);
    EXPECT_TRUE(engine->SelectPen(c.pen));
    EXPECT_EQ(engine->Pens->GetInt("POnStepLong"), c.step);
  }
  testsupport::WriteProgramFile("INI/LayerPaE.ini", "[Pass9]\nLaserPower=12\n");
  EXPECT_FALSE(engine->SelectPen(2)) << "neither Pass2 nor Pass0";
}

// The pen file typed out whole: a missing section, or a pen number outside 0 to 6, takes
// the pen set from Pass0; a section short of a key is still the pen's, that key at its
// default, told once though the step lists load it too.
TEST_F(EngineTest, PenLoaderFallsBackToPassZeroForAMissingSection) {
  const std::string whole =
      "LaserPower=80\nQFrequency=20000\nPulseOcuS=20\nPOffDelayMid=30\n"
      "PLongJumpDelay=100\nPOnDelayBef=400\nPOnDelayMid=30\nPOnDelayEnd=400\n"
      "BigAngleDelay=400\nPlaserspeed=200\nplaseroffspeed=1500\n";
  testsupport::WriteProgramFile(
      "INI/LayerPaE.ini",
      "[Pass0]\n" + whole + "POnStepLong=7\nPOffStepLong=70\n" +
      "[Pass2]\n" + whole + "POnStepLong=9\nPOffStepLong=90\n" +
      "[Pass4]\n" + whole + "POnStepLong=11\n");  // no POffStepLong
  struct Case {
    int pen;
    const char* section;
    int markStep, jumpStep;
  } cases[] = {{2, "Pass2", 9, 90}, {4, "Pass4", 11, 100}, {3, "Pass0", 7, 70},
               {7, "Pass0", 7, 70}, {-1, "Pass0", 7, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pen);
    CLayerMark fresh;
    auto ui = MakeUiScript();
    if (c.pen == 4)
      ui->ExpectMessageBox("参数", "参数文件中的值缺失、为空或超出允许范围，已自动复位：\nPass4 POffStepLong= -> 100",
                           IDOK);
    // The step lists take an object's steps through the same loader, on a copy of the set.
    const engine::PenSteps steps = engine::LoadPenSteps(*fresh.Pens, c.pen);
    EXPECT_TRUE(LoadPen(*fresh.Pens, c.pen));
    ui->Finish();
    EXPECT_EQ(fresh.Pens->GetSectionName(), c.section);
    EXPECT_EQ(fresh.Pens->GetInt("POnStepLong"), c.markStep);
    EXPECT_EQ(fresh.Pens->GetInt("POffStepLong"), c.jumpStep);
    EXPECT_EQ(steps.mark, c.markStep);
    EXPECT_EQ(steps.jump, c.jumpStep);
  }
  // No Pass0 either: false, and every key reads 0 (a jump step of 0 counts as 1).
  testsupport::WriteProgramFile("INI/LayerPaE.ini", "[Pass5]\n" + whole + "POnStepLong=7\n");
  CLayerMark fresh;
  EXPECT_FALSE(LoadPen(*fresh.Pens, 4));
  EXPECT_EQ(fresh.Pens->GetSectionName(), "Pass0");
  EXPECT_EQ(fresh.Pens->Values("POffStepLong"), "0");
  EXPECT_EQ(fresh.Pens->Values("POnStepLong"), "0");
  EXPECT_EQ(engine::LoadPenSteps(*fresh.Pens, 4).jump, 1);
}

// A pen section with one key left empty, or one an older version did not write, gave the
// pen Pass0's values (an empty key even dropped out of the engine's set for good), and the
// shutdown wrote them back. The key takes its own default alone, told; the pen keeps every
// value it has, and the shutdown's writer puts them back into its section.
TEST_F(EngineTest, PenSectionWithAMissingOrEmptyKeyKeepsItsValues) {
  const PenValues good = {{"LaserPower", "55"},    {"QFrequency", "30000"}, {"POnStepLong", "12"},
                          {"POnDelayMid", "77"},   {"BigAngleDelay", "250"}, {"PLongJumpDelay", "90"}};
  struct Case {
    const char* key;
    bool deleted;
    const char* stored;
  } cases[] = {{"BigAngleDelay", false, "400"}, {"PLongJumpDelay", true, "100"},
               {"POnStepLong", false, "5"},     {"QFrequency", true, "20000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.deleted ? " deleted" : " empty"));
    ForgetToldPenValues();
    UseDevice(1);  // no laser limits: the told lines are the lacking key's alone
    WritePenFile({{0, {{"POnStepLong", "50"}}}, {3, good}});
    std::string text = testsupport::ReadProgramFile("INI/LayerPaE.ini");
    const auto at = text.find(std::string("\n") + c.key + "=", text.find("[Pass3]")) + 1;
    ASSERT_NE(at, 0u);
    const auto end = text.find('\n', at);
    const auto from = c.deleted ? at : at + std::strlen(c.key) + 1;
    text.erase(from, end + (c.deleted ? 1 : 0) - from);
    testsupport::WriteProgramFile("INI/LayerPaE.ini", text);

    CLayerMark fresh;
    auto ui = MakeUiScript();
    ui->ExpectMessageBox("参数", std::string("参数文件中的值缺失、为空或超出允许范围，已自动复位：\nPass3 ") +
                                     c.key + "= -> " + c.stored,
                         IDOK);
    EXPECT_TRUE(fresh.SelectPen(3));
    ui->Finish();
    EXPECT_EQ(fresh.Pens->GetSectionName(), "Pass3");
    EXPECT_EQ(fresh.Pens->GetCount(), kPenKeyCount);
    EXPECT_EQ(fresh.Pens->Values(c.key), c.stored);
    for (const auto& [key, value] : good)
      if (key != c.key) {
        EXPECT_EQ(fresh.Pens->Values(key.c_str()), value) << key;
      }

    ASSERT_TRUE(fresh.Pens->SaveToIni("", 1));
    const TIniFile ini(testsupport::ProgramFolder() + "INI/LayerPaE.INI");
    for (const auto& [key, value] : good)
      if (key != c.key) {
        EXPECT_EQ(ini.ReadString("Pass3", key.c_str(), "<missing>"), value) << key;
      }
    EXPECT_EQ(ini.ReadString("Pass3", c.key, "<missing>"), c.stored);
    EXPECT_EQ(ini.ReadString("Pass0", "POnStepLong", "<missing>"), "50") << "Pass0 is left alone";
  }
}

struct ProgramCase {
  const char* name;
  int device;
  PenValues pen;
  // What the source keeps of SetPulseTiming's arguments: the power value, and the counts
  // (YAG: only a period that holds the width; fibre: the width as the off part).
  int value, period, width;
  const char* key;                      // a value stored back into the set, or null
  int stored;
  bool told = false;                    // held by the load (not the default of a new set)
};

TEST_F(EngineTest, SelectPenProgramsTheSourceByDeviceType) {
  const ProgramCase cases[] = {
      {"yag current out of range", 2, {{"LaserPower", "30"}}, 120, 100, 40, "LaserPower", 12, true},
      {"yag decimal current", 2, {{"LaserPower", "12.5"}}, 125, 100, 40, nullptr, 0},
      {"yag no frequency", 2, {{"QFrequency", "0"}}, 120, -7, -7, "QFrequency", 0},
      {"yag zero width", 2, {{"PulseOcuS", "0"}, {"LaserPower", "12"}}, 120, 100, 1, "PulseOcuS", 1},
      {"yag width past period", 2, {{"PulseOcuS", "60"}, {"LaserPower", "12"}}, 120, 100, 99,
       nullptr, 0},
      // The load holds the file's frequency (the source's rule alone kept it in the set).
      {"co2 frequency out of range", 4, {{"QFrequency", "100"}, {"LaserPower", "150"}}, 0,
       400, 396, "QFrequency", 5000, true},
      {"co2 duty 100 stays", 4, {{"QFrequency", "5000"}, {"LaserPower", "100"}}, 0, 400, 400,
       nullptr, 0},
      {"fibre width 100", 3, {{"PulseOcuS", "100"}}, 204, 100, 100 - 50, "PulseOcuS", 50, true},
      {"fibre width 1", 3, {{"PulseOcuS", "1"}}, 204, 100, 50, "PulseOcuS", 50, true},
      {"fibre power 0", 3, {{"LaserPower", "0"}, {"PulseOcuS", "20"}}, 127, 100, 100 - 20, "LaserPower",
       50},
  };
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseDevice(c.device);
    HardCtrlFlag = 0x01;  // the YAG Q-switch timer is programmed
    WritePenFile({{0, c.pen}});
    PortBoard().SetLastSent(-7, -7, -7);
    auto ui = MakeUiScript();
    if (c.told) ui->ExpectMessageBox("参数", vcl::UiScript::kAny, IDOK);
    ASSERT_TRUE(engine->SelectPen(0));
    ui->Finish();
    if (c.device != 4) {
      EXPECT_EQ(PortBoard().LastPowerValue(), c.value);
    }
    EXPECT_EQ(PortBoard().TimerPeriodCounts(), c.period);
    EXPECT_EQ(PortBoard().TimerPulseCounts(), c.width);
    if (c.key) {
      EXPECT_EQ(engine->Pens->GetInt(c.key), c.stored);
    }
  }
}

TEST_F(EngineTest, CardIsNotProgrammed) {
  UseDevice(1);
  ASSERT_TRUE(engine->SelectPen(0));
  EXPECT_THAT(EventTexts(), ::testing::IsEmpty());
}

TEST_F(EngineTest, ArcStepAngleFollowsTheMarkStep) {
  UmPerCodeX = 10;
  engine->Pens->SetInt("POnStepLong", 5);
  EXPECT_DOUBLE_EQ(engine->ArcStepAngle(DBOX(0, 0, 10, 10)), 1.5707963267914);
  EXPECT_DOUBLE_EQ(engine->ArcStepAngle(DBOX(0, 0, 1000, 1000)), 0.96 * 50 / 500);
}

// POnDelayMid=1e308 in the pen file busy-waited 2147 s per point with the laser on one spot
// (5000000 gave 5 s): every value read is held to the pen limits and the user told once.
TEST_F(EngineTest, PenFileDelaysBeyondTheLimitsAreHeldAndToldOnce) {
  UseDevice(3);
  WritePenFile({{0, {{"POnDelayMid", "1e308"}, {"POnDelayEnd", "5000000"}, {"POnDelayBef", "99999"},
                     {"POnStepLong", "50"}}}});
  auto ui = MakeUiScript();
  ui->ExpectMessageBox("参数",
                       "参数文件中的值缺失、为空或超出允许范围，已自动复位：\nPass0 POnDelayMid=1e308 -> 100000"
                       "\nPass0 POnDelayEnd=5000000 -> 100000",
                       IDOK);
  ASSERT_TRUE(engine->SelectPen(0));
  ui->Finish();
  EXPECT_EQ(engine->Pens->GetInt("POnDelayMid"), kMaxPenWaitUs);
  EXPECT_EQ(engine->Pens->GetInt("POnDelayBef"), 99999) << "inside the limits: kept";

  // The run's own loads tell nothing again, and no point waits longer than the limit.
  AddPolyline({0, 0, 200, 0});
  Clear();
  engine->MarkDocument(&document);
  const auto moves = Moves();
  ASSERT_GT(moves.size(), 3u);
  for (std::int64_t gap : testsupport::TickGaps(moves))
    EXPECT_LE(gap, TimerWait(Us(kMaxPenWaitUs)) + Us(kMaxPenWaitUs));
  const Texts trace = Trace();
  EXPECT_EQ(*std::find_if(trace.rbegin(), trace.rend(),
                          [](const std::string& t) { return t == "on" || t == "off"; }),
            "off");
}

struct HeldCase {
  const char* name;
  int device;
  PenValues pen;
  const char* key;
  const char* stored;  // the key's text after the load
  bool told;
};

TEST_F(EngineTest, PenLoadHoldsEveryKeyToTheLimitsOfTheDeviceKind) {
  const HeldCase cases[] = {
      {"yag default power, silently as the source did", 2, {}, "LaserPower", "12", false},
      {"yag current typed too high", 2, {{"LaserPower", "30"}}, "LaserPower", "12", true},
      {"yag frequency above the dialog's", 2, {{"QFrequency", "60000"}}, "QFrequency", "50000", true},
      {"fibre duty inside", 3, {{"PulseOcuS", "20"}}, "PulseOcuS", "20", false},
      {"co2 frequency too low", 4, {{"QFrequency", "100"}}, "QFrequency", "5000", true},
      {"co2 power above 100 runs at 99", 4, {{"LaserPower", "150"}}, "LaserPower", "99", true},
      {"no step, held without a word", 1, {{"POnStepLong", "0"}}, "POnStepLong", "1", false},
      {"negative step", 1, {{"POffStepLong", "-3"}}, "POffStepLong", "1", true},
      {"negative wait", 1, {{"BigAngleDelay", "-5"}}, "BigAngleDelay", "0", true},
      {"speed past the fastest", 1, {{"Plaserspeed", "9000"}}, "Plaserspeed", "7000", true},
      {"longest wait kept", 1, {{"PLongJumpDelay", "100000"}}, "PLongJumpDelay", "100000", false},
  };
  for (const HeldCase& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetToldPenValues();
    UseDevice(c.device);
    WritePenFile({{0, c.pen}});
    auto ui = MakeUiScript();
    if (c.told) ui->ExpectMessageBox("参数", vcl::UiScript::kAny, IDOK);
    ASSERT_TRUE(LoadPen(*engine->Pens, 0));
    ui->Finish();
    EXPECT_EQ(engine->Pens->Values(c.key), c.stored);
  }
}

// A stop during a wait of a run ended nothing: the wait ran to its end (2147 s for a wild
// pen). Inside a run a long wait handles messages every 10 ms and ends at a stop request.
TEST_F(EngineTest, StopRequestEndsALongWaitOfARun) {
  {
    const MarkingRun running(RunStart::Within);
    AtMessageProcessing(2, [] { MarkingRun::AskStop(); });
    std::int64_t start = Now();
    StampDeadline();
    WaitDeadline(Ms(600000));
    EXPECT_LE(Now() - start, Ms(50));
    MarkingRun::PutStop(false);
    AtMessageProcessing(1, [] { MarkingRun::AskStop(); });
    start = Now();
    DelayMicroseconds(100000000);
    EXPECT_LE(Now() - start, Ms(50));
  }
  // Outside a run a stop left over shortens nothing.
  const std::int64_t start = Now();
  DelayMicroseconds(1000000);
  EXPECT_EQ(Now() - start, Ms(1000));
  MarkingRun::PutStop(false);
}

}  // namespace
}  // namespace marking_test
