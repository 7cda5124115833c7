// The close request: the save prompt's answers, the settings written back, and the
// hardware's start and stop states in the record.
#include <filesystem>

#include "document/segment.h"
#include "marking/hardware_libraries.h"
#include "marking/layer_mark.h"
#include "marking/pen_set.h"
#include "marking/system_parameters.h"
#include "tests/mainwindow/main_window_fixture.h"

namespace mainwindow_test {
namespace {

namespace fs = std::filesystem;

class ShutdownTest : public MainWindowTest {
 protected:
  static void Modify() {
    const double points[] = {1000, 1000, 5000, 5000};
    ActiveDocument->AddObject(META_POLYLINE, 2, 1, points);
    ActiveDocument->SaveHistory(1);
  }
  static void ExpectSettingsWritten() {
    EXPECT_NE(IniValue("System.Ini", "Pass0", "SaveTime"), "<missing>");
    EXPECT_NE(IniValue("System.Ini", "Pass0", "MarkMaxX"), "<missing>");
    EXPECT_EQ(IniValue("System.Ini", "Pass0", "CurrentDataPath"), DataPath);
    EXPECT_NE(IniValue("LayerPaE.INI", "Pass0", "SaveTime"), "<missing>");
    EXPECT_NE(IniValue("LayerPaE.INI", "Pass0", "LaserPower"), "<missing>");
  }
  static void ExpectClosed() {
    EXPECT_FALSE(MainForm->Visible());
    EXPECT_EQ(ActiveDocument, nullptr);
    EXPECT_EQ(SystemParameters, nullptr);
    EXPECT_EQ(LayerMarks[0], nullptr);
    EXPECT_EQ(StrokeFontList, nullptr);
  }
};

TEST_F(ShutdownTest, UnmodifiedDrawingClosesWithoutAskingAndWritesTheSettings) {
  Start();
  MainForm->MenuItem("FileExitItem")->Click();
  ExpectClosed();
  ExpectSettingsWritten();
}

TEST_F(ShutdownTest, CancelKeepsTheProgramAndASecondRequestAsksAgain) {
  Start();
  Modify();
  testsupport::UiScript ui;
  ui.ExpectMessageBox("退出", "当前图形已被修改,保存它吗?", IDCANCEL);
  MainForm->Close();
  EXPECT_TRUE(MainForm->Visible());
  ASSERT_NE(ActiveDocument, nullptr);
  EXPECT_TRUE(ActiveDocument->IsModified());
  EXPECT_TRUE(ActiveDocument->CanUndo());
  EXPECT_FALSE(MainForm->timSystem->Enabled());
  EXPECT_FALSE(fs::exists(Folder() + "INI/LayerPaE.INI"));
  ui.ExpectMessageBox("退出", "当前图形已被修改,保存它吗?", IDNO);
  MainForm->PressShortCut(VK_F12);
  ExpectClosed();
  ExpectSettingsWritten();
}

TEST_F(ShutdownTest, YesSavesANamelessDrawingThroughSaveAs) {
  Start();
  Modify();
  const AnsiString path = ExePath + "saved.vq";
  testsupport::UiScript ui;
  ui.ExpectMessageBox("退出", vcl::UiScript::kAny, IDYES);
  ui.Expect(vcl::UiKind::SaveDialog, "另存为", vcl::UiScript::kAny, [&](vcl::UiRequest& r) {
    r.value = path;
    return 1;
  });
  MainForm->Close();
  ExpectClosed();
  EXPECT_TRUE(fs::exists(Folder() + "saved.vq"));
}

TEST_F(ShutdownTest, CancelledSaveAsOrFailedSaveStopsTheShutdown) {
  Start();
  Modify();
  testsupport::UiScript ui;
  ui.ExpectMessageBox("退出", vcl::UiScript::kAny, IDYES);
  ui.Expect(vcl::UiKind::SaveDialog, "另存为", vcl::UiScript::kAny, 0);
  MainForm->Close();
  EXPECT_TRUE(MainForm->Visible());
  EXPECT_TRUE(ActiveDocument->IsModified());

  ActiveDocument->FileName = ExePath + "no-such-folder\\job.vq";
  ui.ExpectMessageBox("退出", vcl::UiScript::kAny, IDYES);
  ui.ExpectMessageBox("保存", "无法保存文件 " + ExePath + "no-such-folder/job.vq", IDOK);
  MainForm->Close();
  EXPECT_TRUE(MainForm->Visible());
  EXPECT_TRUE(ActiveDocument->IsModified());

  ui.ExpectMessageBox("退出", vcl::UiScript::kAny, IDNO);
  MainForm->Close();
  ExpectClosed();
}

TEST_F(ShutdownTest, HardwareRecordShowsStartAndStopStates) {
  SetRegistry("DeviceType", "2");
  Start();
  // The YAG start state: both control bytes cleared, then the gate bit of the high byte.
  const auto started = testsupport::EventTexts(testsupport::DecodeHardwareRecord());
  EXPECT_THAT(started, ::testing::ElementsAre("ctl-low 0x00 word=0x0000",
                                              "ctl-high 0x00 word=0x0000",
                                              "ctl-high 0x04 word=0x0400"));
  EXPECT_TRUE(HardwareLibraryBound());
  testsupport::ClearHardwareRecord();
  MainForm->Close();
  ExpectRecordEndsWithYagRestState();
  EXPECT_FALSE(HardwareLibraryBound());
}

// A settings file that could not be written raised out of the close request after the
// drawing was gone: the window stayed open, and the laser source never reached its stop state.
TEST_F(ShutdownTest, UnwritableSettingsFileIsReportedOnceAndTheProgramStillStops) {
  SetRegistry("DeviceType", "2");
  Start();
  fs::remove(Folder() + "INI/System.Ini");
  fs::create_directory(Folder() + "INI/System.Ini");  // no write can replace it, even as root
  testsupport::ClearHardwareRecord();
  testsupport::UiScript ui;
  ui.ExpectMessageBox("退出", "无法写入设置文件 " + ExePath + "INI/System.Ini", IDOK);
  MainForm->Close();
  ExpectClosed();
  EXPECT_NE(IniValue("LayerPaE.INI", "Pass0", "SaveTime"), "<missing>");  // the others written
  const auto stopped = testsupport::EventTexts(testsupport::DecodeHardwareRecord());
  ASSERT_GE(stopped.size(), 3u);
  EXPECT_EQ(stopped.back(), "ctl-high 0x04 word=0x0400");
  EXPECT_FALSE(HardwareLibraryBound());
}

// A System.Ini with the scan head's calibration, "SleepDnDelay=" and no mark_f (a file of an
// older version): start-up gave no box and Exit wrote zero_x=0, MarkMaxXVol=100000 and the
// other defaults over it. The two keys take their defaults, named at start-up; Exit writes
// back the values read.
TEST_F(ShutdownTest, ExitWritesBackTheCalibrationOfASetWithAMissingAndAnEmptyKey) {
  ExePath = win::ProgramFolder();
  ASSERT_TRUE(CreateDir(ExePath + "INI"));
  const struct {
    SystemIniKey key;
    const char* text;
  } good[] = {
      {"zero_x", "123"}, {"zero_y", "-77"}, {"MarkMaxXVol", "150000"}, {"LinearAdAX", "5"},
      {"mark_loops", "3"}};
  LoadSystemParameters();
  for (const auto& [key, value] : good) SystemParameters->SetValues(key, value);
  SystemParameters->SetValues("SleepDnDelay", "");
  SystemParameters->Delete(SystemParameters->IndexOfName("mark_f"));
  ASSERT_TRUE(SystemParameters->SaveToIni("System.Ini", 0));
  delete SystemParameters;
  SystemParameters = nullptr;
  SystemParametersLoaded = false;
  TIniFile(ExePath + "INI\\System.Ini").WriteString("Pass0", "SleepDnDelay", "");
  {
    testsupport::UiScript ui;
    ui.ExpectMessageBox("警告", std::string(kSystemIniHeldLead) + "SleepDnDelay、mark_f", IDOK);
    Start();
  }
  EXPECT_EQ(zero_x, 123);
  MainForm->MenuItem("FileExitItem")->Click();
  ExpectClosed();
  for (const auto& [key, value] : good)
    EXPECT_EQ(IniValue("System.Ini", "Pass0", key.Name()), value) << key.Name();
  EXPECT_EQ(IniValue("System.Ini", "Pass0", "SleepDnDelay"), "20000");
  EXPECT_EQ(IniValue("System.Ini", "Pass0", "mark_f"), "3");
}

// A pen value that is no number ("POffDelayMid=abc") gave no box at start-up, stayed in the
// file after Exit, and the run read it as 0 (no wait after a jump). It takes its default as
// an empty one does, and a value outside its limits is held as before: the box names it,
// the engine's pen holds what it became, Exit writes that back.
struct PenValueCase {
  const char* key;
  const char* was;
  const char* now;
};

void PrintTo(const PenValueCase& c, std::ostream* os) { *os << c.key << "=" << c.was; }

class PenValueAtStartTest : public ShutdownTest, public ::testing::WithParamInterface<PenValueCase> {};

TEST_P(PenValueAtStartTest, BoxNamesItTheEngineHoldsItAndExitWritesItBack) {
  const PenValueCase& c = GetParam();
  SetRegistry("DeviceType", "2");  // YAG: PulseOcuS is the Q-switch pulse width
  std::string pens = "[Pass0]\n";
  for (const PenKeyDefault& d : kPenDefaults)
    pens += std::string(d.key) + "=" + (c.key == std::string(d.key) ? c.was : std::to_string(d.value)) + "\n";
  testsupport::WriteProgramFile("INI/LayerPaE.INI", pens);
  {
    testsupport::UiScript ui;
    ui.ExpectMessageBox("参数", std::string("参数文件中的值缺失、为空或超出允许范围，已自动复位：\nPass0 ") +
                                   c.key + "=" + c.was + " -> " + c.now,
                        IDOK);
    Start();
  }
  EXPECT_EQ(LayerMarks[CurrentLayer]->Pens->GetInt(c.key), StrToInt(c.now));
  MainForm->MenuItem("FileExitItem")->Click();
  ExpectClosed();
  EXPECT_EQ(IniValue("LayerPaE.INI", "Pass0", c.key), c.now);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PenValueAtStartTest,
    ::testing::Values(PenValueCase{"POffDelayMid", "NaN", "30"}, PenValueCase{"POffDelayMid", "abc", "30"},
                      PenValueCase{"POffDelayMid", "", "30"}, PenValueCase{"POffDelayMid", "-1", "0"},
                      PenValueCase{"POffDelayMid", "1e308", "100000"},
                      PenValueCase{"PulseOcuS", "NaN", "20"}, PenValueCase{"PulseOcuS", "abc", "20"},
                      PenValueCase{"PulseOcuS", "1e400", "20"}, PenValueCase{"PulseOcuS", "-1", "0"},
                      PenValueCase{"PulseOcuS", "1e12", "1000000"}));

}  // namespace
}  // namespace mainwindow_test
