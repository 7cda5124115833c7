// The system parameter set: defaults, loading from "INI\System.Ini" and the run-time
// globals derived from it.
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "document/lay_data.h"
#include "document/parameter_array.h"
#include "document/segment.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "marking/mark_type.h"
#include "marking/system_parameters.h"
#include "tests/marking/hardware_fixture.h"

namespace marking_test {
namespace {

class SystemParameterSet : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetEngineGlobals();
    std::filesystem::create_directories(testsupport::ProgramFolder() + "INI");
  }

  // Writes a complete System.Ini: the defaults with the changes made by edit.
  static void WriteSystemIni(const std::function<void(SystemParameterArray&)>& edit) {
    LoadSystemParameters();
    edit(*SystemParameters);
    ASSERT_TRUE(SystemParameters->SaveToIni("System.Ini", 0));
    SystemParametersLoaded = false;  // the next load is a fresh start-up
  }

  static void LoadWith(const std::function<void(SystemParameterArray&)>& edit) {
    WriteSystemIni(edit);
    LoadSystemParameters();
  }

  // Loads a System.Ini whose key holds text, expecting the one box that names the key held.
  static void LoadExpectingHeld(SystemIniKey key, const char* text) {
    std::filesystem::remove(testsupport::ProgramFolder() + "INI/System.Ini");
    WriteSystemIni([&](SystemParameterArray& set) { set.SetValues(key, text); });
    auto ui = MakeUiScript();
    ui->ExpectMessageBox("警告", std::string(kSystemIniHeldLead) + key.Name(),
                         IDOK);
    LoadSystemParameters();
    ui->Finish();
  }
};

TEST_F(SystemParameterSet, NoFileGivesTheDefaults) {
  EXPECT_EQ(LoadSystemParameters(), 0);
  EXPECT_EQ(GalvoSpanX, 32767);
  EXPECT_EQ(GalvoSpanY, 32767);
  EXPECT_EQ(FieldWidthUm, 110000);
  EXPECT_EQ(FieldHeightUm, 110000);
  EXPECT_DOUBLE_EQ(UmPerCodeX, 110000.0 / 32767);
  EXPECT_DOUBLE_EQ(MmPerCodeX, 110.0 / (100000.0 * 65535 * 0.05 * 0.0001));
  EXPECT_EQ(ContStepCodes, 1);
  EXPECT_EQ(ContStepMicros, 166);
  EXPECT_EQ(MarkType, 1);
  EXPECT_EQ(position_zero, 1);
  EXPECT_EQ(MarkRepeatCount, 1);
  EXPECT_EQ(MarkPauseMode, 3);
  EXPECT_EQ(LimitValue, 16384);
  EXPECT_EQ(PlsNum, 21600);
  EXPECT_EQ(PlsWidth, 50);
  EXPECT_EQ(SleepCurrent, 8.0);
  EXPECT_EQ(BKColorFlag, 16777215);
  EXPECT_EQ(LayerColors[6], 255);
  EXPECT_EQ(DxfUnitsPerMm, 1.0);
  EXPECT_EQ(SystemParameters->GetSectionName(), "Pass0");
  EXPECT_EQ(SystemParameters->Values("MarkMaxX"), "110");
  EXPECT_EQ(SystemParameters->Values("SleepCurrent"), "8");
  EXPECT_EQ(SystemParameters->Names(0), "LaserType");
  EXPECT_EQ(SystemParameters->Names(SystemParameters->Count() - 1), "LimitValue");
}

// The defaults test used to check a few keys only; every key, its order and its default
// stored text, typed from the parameter table itself.
TEST_F(SystemParameterSet, EveryKeyInOrderWithItsDefault) {
  const std::vector<std::pair<const char*, const char*>> table = {
      {"LaserType", "1"}, {"FlipFlag", "0"}, {"FillTypeFlag", "1"}, {"MonoSpaceFlag", "1"},
      {"HardCtrlFlag", "0"}, {"LayerColor0", "255"}, {"LayerColor1", "255"},
      {"LayerColor2", "255"}, {"LayerColor3", "255"}, {"LayerColor4", "255"},
      {"LayerColor5", "255"}, {"LayerColor6", "255"}, {"SleepDnDelay", "20000"},
      {"SleepUpDelay", "600"}, {"SleepCurrent", "8"}, {"BKColorFlag", "16777215"},
      {"ProgressColor", "255"}, {"ProgressType", "0"}, {"WorkSize", "150"}, {"Posi", "0"},
      {"PlsWidth", "50"}, {"PlsFreq", "2000"}, {"PlsNum", "21600"}, {"Delay", "100"},
      {"PlsPerMM", "100"}, {"Dir", "16384"}, {"Pls", "32768"}, {"HomeMethod", "0"},
      {"ZScale", "1"}, {"CvCtrlFlag", "0"}, {"MarkMaxX", "110"}, {"MarkMaxY", "110"},
      {"MarkMaxXVol", "100000"}, {"MarkMaxYVol", "100000"}, {"ScanActualSizeX", "110"},
      {"ScanActualSizeY", "110"}, {"BigAngleForDelay", "135"}, {"MarkScaleX", "100"},
      {"MarkScaleY", "100"}, {"DisplayScaleX", "100"}, {"DisplayScaleY", "100"},
      {"LinearAdPower", "1"}, {"LinearAdAX", "0"}, {"LinearAdAY", "0"},
      {"AberrationAdPower", "2"}, {"AberrationAdAX", "0"}, {"AberrationAdAX1", "0"},
      {"AberrationAdAY", "0"}, {"AberrationAdAY1", "0"}, {"AberrationGrAX", "0"},
      {"AberrationGrAX1", "0"}, {"AberrationGrAY", "0"}, {"AberrationGrAY1", "0"},
      {"LaserOnTotSeconds", "0"}, {"LaserOnTotTimes", "0"}, {"PedalEnabled", "0"},
      {"OnlyMarkSelectedFlag", "0"}, {"RedBoxErrorOffXPerUnit", "0"},
      {"RedBoxErrorOffYPerUnit", "0"}, {"MarkType", "1"}, {"home_position_X", "0"},
      {"home_position_Y", "0"}, {"position_zero", "1"}, {"mark_loops", "1"}, {"mark_f", "3"},
      {"zero_x", "0"}, {"zero_y", "0"}, {"qm_lspeed", "20"}, {"qm_ldelay", "2000"},
      {"LimitValue", "16384"}};
  LoadSystemParameters();
  ASSERT_EQ(SystemParameters->Count(), static_cast<int>(table.size()));
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(SystemParameters->Names(static_cast<int>(i)), table[i].first) << i;
    EXPECT_EQ(SystemParameters->Values(SystemIniKey::Of(kSystemKeys[i])), table[i].second)
        << table[i].first;
  }
}

TEST_F(SystemParameterSet, FileValuesReachTheGlobals) {
  LoadWith([](SystemParameterArray& set) {
    set.SetInt("MarkMaxXVol", 60000);  // 3 V, the lowest range the dialog sets
    set.SetInt("MarkType", 2);
    set.SetFloat("MarkMaxY", 80.5);  // along the drum (CvCtrlFlag 0x02)
    set.SetFloat("LinearAdAY", -1.7);
    set.SetFloat("LinearAdAX", 0.6);
    set.SetInt("zero_x", -12);
    set.SetInt("CvCtrlFlag", 0x103);
    set.SetInt("mark_loops", 4);
    set.SetFloat("WorkSize", -3);
    set.SetInt("PlsNum", 0);
  });
  EXPECT_EQ(GalvoSpanX, 19660) << "19660.2 truncated";
  EXPECT_EQ(FieldHeightUm, 80500);
  EXPECT_EQ(LinearAdAY, -1);
  EXPECT_DOUBLE_EQ(LinearAdAX, 0.6);
  EXPECT_EQ(zero_x, -12);
  EXPECT_EQ(CvCtrlFlag, 0x103);
  EXPECT_EQ(CvCtrlByte, 0x03);
  EXPECT_EQ(MarkRepeatCount, 4);
  EXPECT_EQ(WorkSize, 50.0);
  EXPECT_EQ(PlsNum, 10000);
}

// A System.Ini with a scan head's calibration and one key left empty, or one key an older
// version did not write, lost the whole set at start-up without a word, and the shutdown
// wrote the defaults over the file. Each such key takes its own default alone, named in the
// one box; every key read keeps its value, and the set written back holds them all.
TEST_F(SystemParameterSet, MissingOrEmptyKeyTakesItsOwnDefaultAndTheRestIsKept) {
  struct Case {
    SystemIniKey key;
    bool deleted;  // else left without text
    std::function<double()> global;
  };
  const Case cases[] = {
      {"SleepDnDelay", false, [] { return double(SleepDnDelay); }},
      {"mark_f", true, [] { return double(MarkPauseMode); }},
      {"mark_f", false, [] { return double(MarkPauseMode); }},
      {"SleepDnDelay", true, [] { return double(SleepDnDelay); }},
      // The fuzz harness's "mark_loops=": a key held to limits, empty.
      {"mark_loops", false, [] { return double(MarkRepeatCount); }},
  };
  const struct {
    SystemIniKey key;
    const char* text;
  } good[] = {
      {"zero_x", "123"},  {"zero_y", "-77"},   {"MarkMaxXVol", "150000"},
      {"LinearAdAX", "5"}, {"mark_loops", "3"}, {"SleepDnDelay", "15000"}, {"mark_f", "1"}};
  for (const Case& c : cases) {
    const std::string name = c.key.Name();
    SCOPED_TRACE(name + (c.deleted ? " deleted" : " empty"));
    testsupport::ResetEngineGlobals();
    std::filesystem::remove(testsupport::ProgramFolder() + "INI/System.Ini");
    WriteSystemIni([&](SystemParameterArray& set) {
      for (const auto& [key, text] : good) set.SetValues(key, text);
    });
    std::string text = testsupport::ReadProgramFile("INI/System.Ini");
    const auto at = text.find("\n" + name + "=") + 1;
    ASSERT_NE(at, 0u);
    const auto end = text.find('\n', at);
    if (c.deleted)
      text.erase(at, end + 1 - at);
    else
      text.erase(at + name.size() + 1, end - (at + name.size() + 1));
    testsupport::WriteProgramFile("INI/System.Ini", text);

    auto ui = MakeUiScript();
    ui->ExpectMessageBox("警告", kSystemIniHeldLead + name, IDOK);
    LoadSystemParameters();
    ui->Finish();
    EXPECT_EQ(zero_x, 123);
    EXPECT_EQ(zero_y, -77);
    EXPECT_EQ(GalvoSpanX, 49151) << "150000 x 65535 x 0.05 x 0.0001, truncated";
    EXPECT_EQ(LinearAdAX, 5);
    EXPECT_EQ(c.global(), SystemParameterDefault(c.key));
    EXPECT_EQ(SystemParameters->Count(), 70) << "every key, in its place";
    EXPECT_EQ(SystemParameters->Names(SystemParameters->Count() - 1), "LimitValue");

    // The shutdown's writer: the file holds what was read, and the default of the key.
    ASSERT_TRUE(SystemParameters->SaveToIni("System.Ini", 0));
    const TIniFile ini(testsupport::ProgramFolder() + "INI/System.Ini");
    for (const auto& [key, value] : good)
      if (!(key == c.key)) {
        EXPECT_EQ(ini.ReadString("Pass0", key.Name(), "<missing>"), value) << key.Name();
      }
    EXPECT_EQ(ini.ReadString("Pass0", name, "<missing>"), FloatToStr(SystemParameterDefault(c.key)));
  }
}

// Without a set on file (no file, or one holding only the data folder) start-up takes the
// defaults without a box, as on a fresh install.
TEST_F(SystemParameterSet, NoSetOnFileGivesTheDefaultsWithoutABox) {
  auto ui = MakeUiScript();  // any box fails
  std::filesystem::remove(testsupport::ProgramFolder() + "INI/System.Ini");
  LoadSystemParameters();
  EXPECT_EQ(SystemParameters->Values("MarkMaxXVol"), "100000");
  testsupport::WriteProgramFile("INI/System.Ini", "[Pass0]\nCurrentDataPath=C:\\Jobs\\\n");
  LoadSystemParameters();
  EXPECT_EQ(SystemParameters->Values("MarkMaxXVol"), "100000");
  EXPECT_EQ(SystemParameters->Values("zero_x"), "0");
  EXPECT_EQ(SystemParameters->Count(), 70);
}

TEST_F(SystemParameterSet, SleepCurrentRangeByDevice) {
  struct Case {
    int device;
    double value, expected;
  };
  const Case cases[] = {{2, 7.1, 8.0},  {2, 12.5, 8.0}, {2, 7.2, 7.2},  {2, 12.0, 12.0},
                        {3, 29.9, 30.0}, {3, 70.5, 30.0}, {3, 45.0, 45.0}, {4, 3.0, 3.0},
                        {1, 99.0, 99.0}};
  LoadSystemParameters();
  for (const Case& c : cases) {
    ActiveDeviceType = static_cast<BYTE>(c.device);
    SystemParameters->SetFloat("SleepCurrent", c.value);
    ApplySystemParameters();
    EXPECT_EQ(SleepCurrent, c.expected) << "device " << c.device << ", " << c.value;
    EXPECT_EQ(SystemParameters->GetFloat("SleepCurrent"), c.value) << "the key is kept";
  }
}

// A NaN or infinite sleep current read from the file once reached the source's power byte.
TEST_F(SystemParameterSet, SleepCurrentThatIsNoNumberIsHeld) {
  LoadSystemParameters();
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()}) {
    for (const auto& [device, held] : {std::pair{2, 8.0}, std::pair{3, 30.0}}) {
      ActiveDeviceType = static_cast<BYTE>(device);
      SystemParameters->SetFloat("SleepCurrent", bad);
      ApplySystemParameters();
      EXPECT_EQ(SleepCurrent, held) << "device " << device << ", " << bad;
    }
  }
}

// Values that would divide by zero or leave no field take the defaults (the keys stay).
TEST_F(SystemParameterSet, ValuesThatGiveNoFieldTakeDefaults) {
  struct Case {
    SystemIniKey key;
    const char* text;
    std::function<bool()> holds;
  };
  const Case cases[] = {
      {"MarkMaxXVol", "3", [] { return GalvoSpanX == 32767 && UmPerCodeX == 110000.0 / 32767; }},
      {"MarkMaxYVol", "-100000", [] { return GalvoSpanY == 32767; }},
      {"MarkMaxXVol", "4", [] { return GalvoSpanX == 1; }},  // one code is still a field
      {"ScanActualSizeX", "0", [] { return ScanSizeXUm == 110000 && MmPerCodeX > 0; }},
      {"ScanActualSizeY", "0.0001", [] { return ScanSizeYUm == 110000 && UmPerCodeY > 0; }},
      {"MarkMaxX", "0", [] { return FieldWidthUm == 110000; }},
      {"MarkMaxY", "abc", [] { return FieldHeightUm == 110000; }},
      {"qm_lspeed", "0", [] { return qm_lspeed == 20 && ContStepMicros == 166; }},
      {"qm_lspeed", "-5", [] { return qm_lspeed == 20 && ContStepCodes == 1; }},
      {"qm_lspeed", "80", [] { return qm_lspeed == 50 && ContStepMicros == 100; }},
  };
  for (const Case& c : cases) {
    LoadSystemParameters();
    SystemParameters->SetValues(c.key, c.text);
    ApplySystemParameters();
    EXPECT_TRUE(c.holds()) << c.key.Name() << " = " << c.text;
    EXPECT_EQ(SystemParameters->Values(c.key), c.text);
  }
}

TEST_F(SystemParameterSet, ContinuousMotionSteps) {
  LoadSystemParameters();
  // A slow scan: 9900 codes a second or more gives several codes a step of 100 µs.
  SystemParameters->SetFloat("ScanActualSizeX", 1.0);
  SystemParameters->SetInt("qm_lspeed", 50);
  ApplySystemParameters();
  const double mmPerCode = 1.0 / (100000.0 * 65535 * 0.05 * 0.0001);
  EXPECT_EQ(ContStepCodes, static_cast<int>(50 / mmPerCode) / 9900);
  EXPECT_EQ(ContStepMicros, 100);
  EXPECT_DOUBLE_EQ(ContPulsesPerCode, 21600 * mmPerCode / 150.0);
  // Bit 0x02 takes the Y axis.
  SystemParameters->SetInt("CvCtrlFlag", 2);
  ApplySystemParameters();
  EXPECT_EQ(ContStepCodes, 1);
}

TEST_F(SystemParameterSet, LimitValueIsReadOnceThenStored) {
  LoadWith([](SystemParameterArray& set) { set.SetInt("LimitValue", 9000); });
  EXPECT_EQ(LimitValue, 9000);
  SystemParameters->SetInt("LimitValue", 1234);
  ApplySystemParameters();
  EXPECT_EQ(LimitValue, 9000);
  EXPECT_EQ(SystemParameters->GetInt("LimitValue"), 9000);
  LimitValue = 7777;
  ApplySystemParameters();
  EXPECT_EQ(SystemParameters->GetInt("LimitValue"), 7777);
  // A set without the key gets it back.
  SystemParameters->Delete(SystemParameters->IndexOfName("LimitValue"));
  ApplySystemParameters();
  EXPECT_EQ(SystemParameters->GetInt("LimitValue"), 7777);
}

struct RailCase {
  SystemIniKey key;
  const char* text;
};

// MarkMaxXVol=2000000000, AberrationAdAX=1e300 or LinearAdAY=1e300 in System.Ini gave
// 22,000-45,000 rail outputs in one mark of a line, without a word: a key outside the
// calibration dialog's limits takes its default at start-up, named in one message.
TEST_F(SystemParameterSet, CalibrationKeysOutsideTheDialogsLimitsGiveNoRailOutput) {
  const RailCase cases[] = {
      {"MarkMaxXVol", "2000000000"}, {"MarkMaxYVol", "20"},          {"AberrationAdAX", "1e300"},
      {"AberrationAdAY1", "-40000"}, {"LinearAdAY", "1e300"},        {"LinearAdAX", "3277"},
      {"AberrationGrAX", "1e300"},   {"AberrationGrAY1", "-401"},    {"ScanActualSizeX", "1e-300"},
      {"ScanActualSizeY", "nan"},    {"MarkMaxX", "1e300"},          {"AberrationAdPower", "7"},
      {"LinearAdPower", "0"},
      // zero_x=-1e308 or 40000 held about 137,000 outputs of one line at the rail.
      {"zero_x", "-1e308"},          {"zero_x", "40000"},            {"zero_x", "nan"},
      {"zero_y", "inf"},             {"zero_y", "-32769"},           {"zero_y", "text"},
      {"home_position_X", "1e308"},  {"home_position_Y", "-40000"},
      // SleepUpDelay froze the window for 24.8 days in one Sleep.
      {"SleepUpDelay", "2147483647"}, {"SleepUpDelay", "2147483648"}, {"SleepUpDelay", "1e308"},
      {"SleepUpDelay", "-5"},         {"SleepUpDelay", "inf"},
  };
  for (const RailCase& c : cases) {
    SCOPED_TRACE(std::string(c.key.Name()) + "=" + c.text);
    testsupport::ResetEngineGlobals();
    std::filesystem::create_directories(testsupport::ProgramFolder() + "INI");
    LoadExpectingHeld(c.key, c.text);
    EXPECT_EQ(SystemParameters->GetFloat(c.key), SystemParameterDefault(c.key));

    ActiveDeviceType = 1;
    ASSERT_EQ(BindHardwareLibraries(1), 0);
    testsupport::ClearHardwareRecord();
    CLayData document;
    CLayerMark engine;
    // A line across the field, 5 mm inside each edge, and one down its middle.
    const double across[] = {5000, 55000, 105000, 55000}, down[] = {55000, 5000, 55000, 105000};
    CObjectData* line = document.ObjectAt(document.AddObject(0, 0, 1, nullptr));
    line->AddSegment(META_POLYLINE, 2, across, 1);
    line->AddSegment(META_POLYLINE, 2, down, 1);
    document.UpdateBounds();
    engine.MarkDocument(&document);
    const auto points = testsupport::GalvoPoints(testsupport::DecodeHardwareRecord());
    ASSERT_GT(points.size(), 100u);
    int rails = 0;
    for (const auto& p : points) rails += std::abs(p.x) >= 32767 || std::abs(p.y) >= 32767;
    EXPECT_EQ(rails, 0);
  }
}

// PlsWidth 1000000 crept the axis a second a pulse, mark_loops 0 counted 999,999 pieces of
// no pass: each value that becomes a wait, a pulse time, a pass or a pulse count is held at
// start-up to what its dialog lets the operator give, named in the one box.
TEST_F(SystemParameterSet, AxisWaitsAndCountsOutsideTheirLimitsAreHeld) {
  struct Case {
    SystemIniKey key;
    const char* text;
    std::function<double()> global;
    double held;
  };
  auto width = [] { return double(PlsWidth); };
  auto loops = [] { return double(MarkRepeatCount); };
  const Case cases[] = {
      {"PlsWidth", "1000000", width, 50}, {"PlsWidth", "5001", width, 50},
      {"PlsWidth", "0", width, 50},       {"PlsWidth", "nan", width, 50},
      {"Delay", "-1", [] { return double(Delay); }, 100},
      {"Delay", "2000000000", [] { return double(Delay); }, 100},
      {"mark_loops", "0", loops, 1},      {"mark_loops", "-1", loops, 1},
      {"mark_loops", "nan", loops, 1},    {"mark_loops", "text", loops, 1},
      {"mark_loops", "10001", loops, 1},
      {"PlsNum", "-21600", [] { return double(PlsNum); }, 21600},
      {"PlsNum", "2000000000", [] { return double(PlsNum); }, 21600},
      {"WorkSize", "1e-300", [] { return WorkSize; }, 150},
      {"WorkSize", "1e308", [] { return WorkSize; }, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key.Name()) + "=" + c.text);
    LoadExpectingHeld(c.key, c.text);
    EXPECT_EQ(c.global(), c.held);
  }
}

// Regression: a row's limits acted only where a hold list named its key, so qm_lspeed=51
// (limits 1 to 50) loaded without a word. Start-up holds every row with limits: a value past
// either limit takes the row's default, named in the one box; a new row with limits is held
// without a list naming it.
TEST_F(SystemParameterSet, EveryRowWithLimitsIsHeldAtStartUp) {
  int rows = 0;
  for (const SystemKey& row : kSystemKeys) {
    if (!row.Limited()) continue;
    ++rows;
    double below = row.min - 1;
    if (below >= row.unsetLow && below <= row.unsetHigh) below = (row.unsetHigh + row.min) / 2;
    for (const double v : {row.max + 1, below}) {
      const AnsiString text = FloatToStr(v);
      SCOPED_TRACE(std::string(row.name) + "=" + text);
      testsupport::ResetEngineGlobals();
      std::filesystem::create_directories(testsupport::ProgramFolder() + "INI");
      LoadExpectingHeld(SystemIniKey::Of(row), text.c_str());
      EXPECT_EQ(SystemParameters->GetFloat(SystemIniKey::Of(row)), row.value);
    }
  }
  EXPECT_GE(rows, 20) << "the rows with limits";
}

// The limits themselves, and the set's own replacements of a PlsNum of 0 and a WorkSize of
// 0, load without a box.
TEST_F(SystemParameterSet, AxisWaitsAndCountsAtTheirLimitsAreKept) {
  auto ui = MakeUiScript();  // any box fails
  LoadWith([](SystemParameterArray& set) {
    set.SetInt("PlsWidth", 5000);
    set.SetInt("Delay", 1000000);
    set.SetInt("mark_loops", 10000);
    set.SetInt("PlsNum", 0);
    set.SetFloat("WorkSize", 0);
  });
  EXPECT_EQ(PlsWidth, 5000);
  EXPECT_EQ(Delay, 1000000);
  EXPECT_EQ(MarkRepeatCount, 10000);
  EXPECT_EQ(PlsNum, 10000);
  EXPECT_EQ(WorkSize, 50.0);
  LoadWith([](SystemParameterArray& set) {
    set.SetInt("PlsWidth", 1);
    set.SetInt("PlsNum", 1000000);
    set.SetFloat("WorkSize", 3);  // the whole millimetres of a 1 mm workpiece
  });
  EXPECT_EQ(PlsWidth, 1);
  EXPECT_EQ(PlsNum, 1000000);
  EXPECT_EQ(WorkSize, 3.0);
}

// A number the settings list of mark types does not hold takes the flat default, named in
// the one box (256 would have wrapped to "no type chosen"); every type of the list loads as
// it is, without a box.
TEST_F(SystemParameterSet, MarkTypeOutsideTheListIsHeldToFlat) {
  for (const char* text : {"5", "255", "-1", "256", "2.5", "text"}) {
    SCOPED_TRACE(text);
    LoadExpectingHeld("MarkType", text);
    EXPECT_EQ(MarkType, kMarkFlat);
    EXPECT_EQ(SystemParameters->GetInt("MarkType"), kMarkFlat);
  }
  std::filesystem::remove(testsupport::ProgramFolder() + "INI/System.Ini");
  auto ui = MakeUiScript();  // any box fails
  for (int type = kMarkTypeNone; type < kMarkTypeEnd; ++type) {
    LoadWith([type](SystemParameterArray& set) { set.SetInt("MarkType", type); });
    EXPECT_EQ(MarkType, type);
  }
}

// Flat work marks the scan head's field, to the micrometre the settings write it in; a curved
// type the scan head's size across the drum and 1 to 3142 mm along it. A field key that breaks
// its type's rule takes the scan size, named in the one box.
TEST_F(SystemParameterSet, FieldKeysAreHeldToTheScanHeadByTheMarkType) {
  struct Case {
    const char* type;
    int cvCtrlFlag;
    const char* maxX;
    const char* maxY;
    const char* held;  // nullptr: no box
    std::int32_t width, height;
  };
  const Case cases[] = {
      {"1", 0, "110.0004", "110", nullptr, 110000, 110000},
      {"1", 0, "100", "110", "MarkMaxX", 110000, 110000},
      {"0", 0, "110", "300", "MarkMaxY", 110000, 110000},
      {"9", 0, "300", "110", "MarkMaxX、MarkType", 110000, 110000},  // the flat default
      {"2", 0, "3142", "110", nullptr, 3142000, 110000},
      {"3", 0, "5000", "110", "MarkMaxX", 110000, 110000},
      {"4", 0, "300", "0.5", "MarkMaxY", 300000, 110000},
      {"4", 2, "300", "0.5", "MarkMaxX、MarkMaxY", 110000, 110000},
      {"3", 2, "110", "nan", "MarkMaxY", 110000, 110000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "MarkType " << c.type << ", CvCtrlFlag " << c.cvCtrlFlag
                                    << ", " << c.maxX << " x " << c.maxY);
    std::filesystem::remove(testsupport::ProgramFolder() + "INI/System.Ini");
    WriteSystemIni([&](SystemParameterArray& set) {
      set.SetValues("MarkType", c.type);
      set.SetInt("CvCtrlFlag", c.cvCtrlFlag);
      set.SetValues("MarkMaxX", c.maxX);
      set.SetValues("MarkMaxY", c.maxY);
    });
    auto ui = MakeUiScript();
    if (c.held) ui->ExpectMessageBox("警告", std::string(kSystemIniHeldLead) + c.held, IDOK);
    LoadSystemParameters();
    ui->Finish();
    EXPECT_EQ(FieldWidthUm, c.width);
    EXPECT_EQ(FieldHeightUm, c.height);
  }
}

// A park position that is a code but leaves the codes with its offset would rest the mirrors
// at the rail after every run; the offset itself, and codes at the edge, are kept.
TEST_F(SystemParameterSet, ParkPositionMovedOffTheCodesByItsOffsetIsHeld) {
  WriteSystemIni([](SystemParameterArray& set) {
    set.SetInt("zero_x", 5000);
    set.SetInt("home_position_X", 30000);
    set.SetInt("zero_y", -32768);
    set.SetInt("home_position_Y", 32767);
  });
  auto ui = MakeUiScript();
  ui->ExpectMessageBox("警告", std::string(kSystemIniHeldLead) + "home_position_X",
                       IDOK);
  LoadSystemParameters();
  EXPECT_EQ(home_position_X, 0);
  EXPECT_EQ(zero_x, 5000);
  EXPECT_EQ(home_position_Y, 32767);
  EXPECT_EQ(zero_y, -32768);
}

// The case that shows the limits are the dialog's, not a switch: its extremes load silently.
TEST_F(SystemParameterSet, CalibrationKeysAtTheDialogsLimitsAreKept) {
  LoadWith([](SystemParameterArray& set) {
    set.SetInt("MarkMaxXVol", 200000);
    set.SetInt("MarkMaxYVol", 60000);
    set.SetFloat("AberrationAdAY", -32767);  // the larger range's code holds both axes
    set.SetFloat("LinearAdAX", 3276);
    set.SetFloat("AberrationGrAY1", 400);
    set.SetInt("AberrationAdPower", 3);
    set.SetFloat("ScanActualSizeX", 1000);
    set.SetFloat("MarkMaxX", 1000);
  });
  EXPECT_NEAR(GalvoSpanX, 65535, 1);
  EXPECT_EQ(AberrationAdAY, -32767);
  EXPECT_EQ(LinearAdAX, 3276);
  EXPECT_EQ(AberrationGrAY1, 400);
  EXPECT_EQ(AberrationAdPower, 3);
  EXPECT_EQ(FieldWidthUm, 1000000);
}

}  // namespace
}  // namespace marking_test
