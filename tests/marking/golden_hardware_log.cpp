// One short job (a line, an arc and a text) on every device type, marked directly and from
// step lists, as the hardware log records it: from the start-up the main window runs to the
// release of the libraries. The logs are golden files beside this test; their ticks are
// counted from the first line, on the exact clock, so they hold nothing of the machine or
// the day. scripts/regen-goldens writes them anew on purpose.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "document/globals.h"
#include "document/regeneration.h"
#include "marking/engine_startup.h"
#include "marking/hardware_registry.h"
#include "marking/hardware_startup.h"
#include "marking/laser_source.h"
#include "platform/win/winpath.h"
#include "tests/marking/engine_fixture.h"
#include "tests/support/device_kinds.h"
#include "tests/support/golden.h"
#include "textgeom/textgeom.h"

namespace marking_test {
namespace {

// The kind's short name in lower case, as the golden files are named.
std::string DeviceName(int device) {
  std::string name = LaserSourceOf(static_cast<BYTE>(device)).ShortName();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

// Ticks made relative to the first line's: "t=<tick> what" becomes "+<ticks> what".
std::string RelativeLog(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream out;
  long long first = -1;
  for (std::string line; std::getline(in, line);) {
    long long tick = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "t=%lld %n", &tick, &used) != 1 || used == 0) {
      out << line << '\n';
      continue;
    }
    if (first < 0) first = tick;
    out << '+' << tick - first << ' ' << line.substr(static_cast<std::size_t>(used)) << '\n';
  }
  return out.str();
}

// Document micrometres about the field centre (55 mm, 55 mm of the default 110 mm field).
double At(double d) { return 55000 + d; }

void AddJob(CLayData& document) {
  const double line[] = {At(-600), At(300), At(-200), At(300)};
  document.AddObject(META_POLYLINE, 2, 1, line);
  CObjectData& arc = *document.ObjectAt(document.AddObject(0, 0, 0, nullptr));
  const double quarter[] = {At(-100), At(-100), At(100), At(100), At(100), At(0),
                            At(0),    At(100),  1};
  arc.AddSegment(META_ARC, 5, quarter, 1);
  CObjectData& text = *document.ObjectAt(document.AddObject(0, 0, 0, nullptr));
  text.Kind = okText;
  text.Text = "L";
  text.FontName = "DejaVu Sans";
  text.TextHeight = 0.4;
  ASSERT_TRUE(GenerateCurvesSafely(text, "L"));
  text.MoveBy(At(200) - text.Box.x0, At(-300) - text.Box.y0, true);
}

class HardwareLogGolden : public HardwareTest,
                          public ::testing::WithParamInterface<std::tuple<int, bool>> {
 protected:
  void TearDown() override {
    FreePenEngines();
    delete SystemParameters;
    SystemParameters = nullptr;
    testsupport::SetHardwareLog("");
  }
};

TEST_P(HardwareLogGolden, ShortJobIsTheGoldenLog) {
  const auto [device, fromStepLists] = GetParam();
  RegisterTextGeometry();
  RegisterEngineWithDocument();
  ExePath = win::ProgramFolder();
  WriteRegistryValue("Hardware", "DeviceType", std::to_string(device).c_str());
  WritePenFile({{0, SmallPen()}});
  const std::string log = testsupport::ProgramFolder() + "hardware.log";
  std::filesystem::remove(log);  // the log appends
  testsupport::SetHardwareLog(log);

  ASSERT_TRUE(StartEngine());
  CLayerMark* engine = LayerMarks[CurrentLayer];
  CLayData document;
  AddJob(document);
  if (fromStepLists) {
    ASSERT_GT(engine->BuildSegments(&document), 0);
    engine->MarkFromSegments(&document);
  } else {
    engine->MarkDocument(&document);
  }
  // The main window's close: laser off, the stop state, the libraries released.
  const auto events = Events();
  LaserOff();
  SetLaserPowerState(0);
  BindHardwareLibraries(0);
  testsupport::SetHardwareLog("");

  const auto points = testsupport::GalvoPoints(events);
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.back(), (testsupport::GalvoXY{0, 0})) << "parked at the origin";
  if (device == kDevicePci6208) {
    EXPECT_EQ(testsupport::CardOutputLines() & 0x08, 0u) << "laser line";
  } else {
    EXPECT_EQ(testsupport::PortState(0x2A9) & 0x02, 0) << "laser bit";
  }
  const std::string name = DeviceName(device) + (fromStepLists ? "_step_lists.log" : "_direct.log");
  testsupport::ExpectGoldenLines(std::string(BREVIX_MARKING_TEST_DATA) + "/" + name,
                                 RelativeLog(log));
}

INSTANTIATE_TEST_SUITE_P(EveryDevice, HardwareLogGolden,
                         ::testing::Combine(::testing::ValuesIn(testsupport::EveryDeviceType()),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return DeviceName(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "StepLists" : "Direct");
                         });

}  // namespace
}  // namespace marking_test
