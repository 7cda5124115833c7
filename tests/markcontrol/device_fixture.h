// The main window started as the program entry does it (form made, mark commands and the
// hardware page bound, then shown), on a chosen device type, YAG sub-type and system
// parameters, with helpers that read the switches' glyphs and the supply commands.
#pragma once

#include <string>
#include <vector>

#include "markcontrol/hardware_tab.h"
#include "marking/hardware_registry.h"
#include "marking/laser_source.h"
#include "marking/marking_run.h"
#include "tests/markcontrol/mark_fixture.h"

namespace markcontrol_test {

class DeviceTest : public MarkTest {
 protected:
  // params: lines "key=value" of [Pass0] in "INI\System.Ini".
  void StartDevice(int device, int subType = 0, const std::string& params = "") {
    SetRegistry("DeviceType", std::to_string(device).c_str());
    SetRegistry("YagSubType", std::to_string(subType).c_str());
    SetStepperMask(device);
    WriteSystemParameters(params);
    CommandLineParams.clear();
    Application->CreateForm(MainForm);
    ASSERT_TRUE(MainForm->StartupSucceeded());
    AttachMarkCommands(*MainForm);
    testsupport::ClearHardwareRecord();
    MainForm->Show();
  }
  // A whole [Pass0] of defaults with the given values: a set with a key missing is not used.
  static void WriteSystemParameters(const std::string& params) {
    ExePath = win::ProgramFolder();
    CreateDir(ExePath + "INI");
    LoadSystemParameters();
    SystemParameters->SaveToIni("System.Ini", 0);
    TIniFile ini(ExePath + "INI\\System.Ini");
    std::size_t at = 0;
    while (at < params.size()) {
      const std::size_t end = params.find('\n', at);
      const std::string line = params.substr(at, end - at);
      const std::size_t eq = line.find('=');
      if (eq != std::string::npos) ini.WriteString("Pass0", line.substr(0, eq), line.substr(eq + 1));
      at = end == std::string::npos ? params.size() : end + 1;
    }
  }
  static TSpeedButton* Switch(const char* name) { return MainForm->Button(name); }
  // A click as the mouse gives it (a grouped button toggles before its handler runs).
  static void Press(TSpeedButton* button) {
    button->MouseDown(mbLeft, TShiftState(), 1, 1);
    button->MouseUp(mbLeft, TShiftState(), 1, 1);
  }
  // The switch glyph: picture 9 (on, lime) or 10 (off, red); clNone without one.
  static TColor GlyphColour(const char* name) {
    TBitmap* glyph = Switch(name)->Glyph;
    if (glyph->Width() == 0) return clNone;
    return glyph->Canvas->Pixels(glyph->Width() / 2, glyph->Height() / 2);
  }
  static std::vector<unsigned> SupplyCommands() {
    std::vector<unsigned> ids;
    for (const HwEvent& e : Events())
      if (e.kind == HwKind::SupplyCommand) ids.push_back(e.id);
    return ids;
  }
  // The control word image after the last control byte written.
  static int LastControlWord() {
    int word = -1;
    for (const HwEvent& e : Events())
      if (e.kind == HwKind::ControlLow || e.kind == HwKind::ControlHigh ||
          e.kind == HwKind::LaserOn || e.kind == HwKind::LaserOff)
        word = e.word;
    return word;
  }
  static double MillisecondsOf(const std::function<void()>& action) {
    const std::int64_t before = win::PerfCounter();
    action();
    return static_cast<double>(win::PerfCounter() - before) * 1000.0 / win::kPerfFrequency;
  }
};

}  // namespace markcontrol_test
