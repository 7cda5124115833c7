// Set-up of the marking engine tests: the hardware fixture plus a pen file, one engine, a
// document in a scale where document micrometres are engine codes, and the record reduced
// to mirror points and laser switching, the same texts for every device type.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "document/lay_data.h"
#include "document/parameter_array.h"
#include "document/globals.h"
#include "marking/galvo_output.h"
#include "marking/layer_mark.h"
#include "marking/mark_seg_vector.h"
#include "marking/marking_run.h"
#include "marking/system_parameters.h"
#include "tests/marking/hardware_fixture.h"

namespace marking_test {

using PenValues = std::map<std::string, std::string>;

// The pen file with every pen at the defaults, changed by the given values per pen.
inline void WritePenFile(const std::map<int, PenValues>& changes, int pens = kPenCount) {
  std::string text;
  for (int pen = 0; pen < pens; ++pen) {
    text += "[Pass" + std::to_string(pen) + "]\n";
    PenValues values;
    for (const PenKeyDefault& d : kPenDefaults) values[d.key] = std::to_string(d.value);
    if (auto it = changes.find(pen); it != changes.end())
      for (const auto& [k, v] : it->second) values[k] = v;
    for (const PenKeyDefault& d : kPenDefaults) text += std::string(d.key) + "=" + values[d.key] + "\n";
  }
  testsupport::WriteProgramFile("INI/LayerPaE.ini", text);
}

// Pen values that make runs short to state: steps and waits in µs (10 ticks each).
inline PenValues SmallPen() {
  return {{"POffStepLong", "1000"}, {"POffDelayMid", "1"}, {"POnStepLong", "50"},
          {"POnDelayMid", "2"},     {"PLongJumpDelay", "3"}, {"POnDelayBef", "4"},
          {"POnDelayEnd", "5"},     {"BigAngleDelay", "6"}, {"QFrequency", "20000"}};
}

class EngineTest : public HardwareTest {
 protected:
  void SetUp() override {
    HardwareTest::SetUp();
    UmPerCodeX = UmPerCodeY = 1.0;  // document (16383 + d) is engine 32767 + d
    WritePenFile({{0, SmallPen()}, {1, SmallPen()}});
    engine = std::make_unique<CLayerMark>();
    RegisterEngineWithDocument();  // the document frees the step lists of its objects
  }
  void TearDown() override {
    vcl::SetProcessMessagesCallback(nullptr);
  }

  // Document point of engine code (32767 + dx, 32767 + dy); its output code is (-dx, dy).
  static double Dx(double d) { return 16383 + d; }
  static double Dy(double d) { return 16383 + d; }

  // A new object holding one polyline through the points (dx, dy pairs about the centre).
  CObjectData* AddPolyline(const std::vector<double>& deltas, int pen = 0) {
    std::vector<double> points;
    for (std::size_t i = 0; i + 1 < deltas.size(); i += 2) {
      points.push_back(Dx(deltas[i]));
      points.push_back(Dy(deltas[i + 1]));
    }
    const int index = document.AddObject(0, 0, 1, nullptr);
    CObjectData* object = document.ObjectAt(index);
    object->AddSegment(META_POLYLINE, static_cast<int>(points.size() / 2), points.data(), 1);
    object->PenIndex = pen;
    return object;
  }

  // Points as "x,y" and laser switching as "on" / "off" (changes of state only), the same
  // texts for the card and the port board.
  static Texts Trace() {
    Texts out;
    bool on = false;
    auto laser = [&](bool now) {
      if (now != on) out.push_back(now ? "on" : "off");
      on = now;
    };
    for (const testsupport::HwEvent& e : Events()) {
      if (e.kind == testsupport::HwKind::GalvoPoint) out.push_back(Point(e.x, e.y));
      if (e.kind == testsupport::HwKind::LaserOn) laser(true);
      if (e.kind == testsupport::HwKind::LaserOff) laser(false);
      if (e.kind == testsupport::HwKind::ControlHigh && !(e.word & 0x0200)) laser(false);
    }
    return out;
  }
  static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

  // Points and laser switching (the port board's off is a control write) with their ticks.
  static std::vector<testsupport::HwEvent> Moves() {
    return testsupport::OnlyKinds(Events(), {testsupport::HwKind::GalvoPoint,
                                             testsupport::HwKind::LaserOn,
                                             testsupport::HwKind::LaserOff,
                                             testsupport::HwKind::ControlHigh});
  }

  // A run refused with the field box naming object 1, before any output: no mirror, laser
  // or axis output at all.
  static void ExpectRefusedBeforeAnyOutput(const std::function<RunResult()>& run) {
    Clear();
    auto ui = MakeUiScript();
    ui->ExpectMessageBox("标刻", "以下对象超出标刻范围，不能标刻：对象 1", IDOK);
    EXPECT_EQ(run().Outcome, RunOutcome::Refused);
    ui->Finish();
    EXPECT_TRUE(Events().empty()) << testsupport::Describe(Events());
    EXPECT_EQ(LaserIsOn, 0);
  }

  // Calls action at the n-th message processing of a run (1 = the first).
  static void AtMessageProcessing(int n, std::function<void()> action) {
    auto calls = std::make_shared<int>(0);
    vcl::SetProcessMessagesCallback([calls, n, action] {
      if (++*calls == n) action();
    });
  }

  CLayData document;
  std::unique_ptr<CLayerMark> engine;
};

}  // namespace marking_test
