// The curved-surface page of the general settings: its sets in "INI\SETTINGS.INI" (made
// from the defaults, chosen, saved at every close, deleted, kept out of the other owners'
// sections), what a close and an OK make of its values, and the rotary-axis test with stop.
#include <QTest>

#include <cmath>
#include <functional>
#include <string>

#include "document/parameter_array.h"
#include "markcontrol/curved_settings.h"
#include "markcontrol/laser_type_flip.h"
#include "markcontrol/settings_commands.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/marking_run.h"
#include "marking/system_parameters.h"
#include "tests/mainwindow/main_window_fixture.h"
#include "tests/markcontrol/markcontrol_fixture.h"

namespace markcontrol_test {
namespace {

using testsupport::HwKind;
constexpr double kPi = 3.1415926535828;

class CurvedSettingsTest : public mainwindow_test::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    YagSubType = 0;
    MarkingRun::PutStop(false);
  }
  void TearDown() override {
    vcl::SetProcessMessagesCallback(nullptr);
    MainWindowTest::TearDown();
  }
  static void Begin(const char* deviceType = "2") {
    SetRegistry("DeviceType", deviceType);
    Start();
    ASSERT_NE(MainForm, nullptr);
    AttachSettingsCommands(*MainForm);
  }
  // Opens the dialog from the menu; work returns the modal result (mrNone keeps it open).
  static void Run(const std::function<int(TfrmLaserTypeFlip&)>& work,
                  const std::function<void(testsupport::UiScript&)>& more = {}) {
    testsupport::UiScript ui;
    ui.ExpectModal("常规设置", [&](vcl::UiRequest& r) {
      return work(*dynamic_cast<TfrmLaserTypeFlip*>(r.component));
    });
    if (more) more(ui);
    MainForm->MenuItem("mnuLaserType")->Click();
  }
  // A button pressed and the close asked, as the dialog's loop does.
  static int Close(TfrmLaserTypeFlip& f, TButton* button) {
    button->Click();
    return f.CloseQuery() ? int(f.ModalResult()) : int(mrNone);
  }
  static std::string Settings() { return testsupport::ReadProgramFile("INI/SETTINGS.INI"); }
  static AnsiString Key(const char* section, const char* key) {
    return IniValue("SETTINGS.INI", section, key);
  }
  // Card pulses of the record, signed by the direction output.
  static int CardPulses() {
    int pulses = 0, sign = 1;
    for (const auto& e : testsupport::DecodeHardwareRecord()) {
      if (e.kind == HwKind::AO && e.id == 2) sign = e.value ? -1 : 1;
      if (e.kind == HwKind::CardLine && e.id == 2 && e.value == 1) pulses += sign;
    }
    return pulses;
  }
};

TEST_F(CurvedSettingsTest, NoSettingsFileGivesDefaultWithItsElevenKeysAtTheFirstClose) {
  Begin();
  Run([](TfrmLaserTypeFlip& f) {
    EXPECT_EQ(f.cbParaName->Items->Count(), 0);
    EXPECT_EQ(f.editDiam->Text(), "50");
    EXPECT_EQ(f.editScale->Text(), "1");
    EXPECT_EQ(f.editPulseFreq->Text(), "5000");
    EXPECT_EQ(f.editDelay->Text(), "100");
    EXPECT_EQ(f.qm_lspeedEdit->Text(), "20");
    EXPECT_FALSE(f.qm_ldelayEdit->Visible());
    EXPECT_EQ(f.cbHomeMethod->ItemIndex(), 0);
    return Close(f, f.BtnCancel);
  });
  for (const char* key : {"cvDiam", "cvPartScale", "cvHomeMethod", "cvMarkMethod",
                          "MotorMoundMethod", "MotorPulseFreq", "MotorDelay", "qm_lspeed",
                          "qm_ldelay", "home_position_X", "home_position_Y", "SaveTime"})
    EXPECT_NE(Key("Default", key), "<missing>") << key;
  EXPECT_EQ(Key("Default", "MotorPulseFreq"), "5000");
  // A Cancel still applies the set: the circumference, pulses per mm and the pulse period.
  EXPECT_DOUBLE_EQ(WorkSize, 50 * kPi);
  EXPECT_EQ(PlsPerMM, 21600 / 157);
  EXPECT_EQ(PlsWidth, 200);
  EXPECT_EQ(Delay, 100);
}

// Values the axis cannot use are replaced at the close: diameter 0 by 50 (shown), a pulse
// speed of 0 by the set's default (no division by zero), a continuous speed above 50 by 50
// (shown).
TEST_F(CurvedSettingsTest, CloseReplacesWhatTheAxisCannotUse) {
  Begin();
  Run([](TfrmLaserTypeFlip& f) {
    f.editDiam->SetText("0");
    f.editPulseFreq->SetText("0");
    f.qm_lspeedEdit->SetText("80");
    const int result = Close(f, f.BtnCancel);
    EXPECT_EQ(f.editDiam->Text(), "50");
    EXPECT_EQ(f.editPulseFreq->Text(), "5000");
    EXPECT_EQ(f.qm_lspeedEdit->Text(), "50");
    return result;
  });
  EXPECT_NEAR(WorkSize, 157.0796, 1e-4);
  EXPECT_EQ(PlsWidth, 200);
  EXPECT_EQ(qm_lspeed, 50);
  EXPECT_EQ(Key("Default", "cvDiam"), "50");
  EXPECT_EQ(Key("Default", "qm_lspeed"), "50");
}

// Regression: "速度(脉冲/秒)" = 1 wrote a PlsWidth of 1,000,000 µs (a second a pulse, the
// axis creeping with the beam to follow), and a settling delay or diameter of any size went
// through. Each field is held to what the axis bears, shows what it took, and OK stores that.
TEST_F(CurvedSettingsTest, FieldsAreHeldToWhatTheAxisBears) {
  Begin();
  using F = TfrmLaserTypeFlip;
  struct Case {
    TEdit* F::*field;
    const char* typed;
    const char* shown;
    std::function<bool()> applied;
  };
  const Case cases[] = {
      {&F::editPulseFreq, "1", "200",
       [] { return PlsWidth == 5000 && SystemParameters->GetInt("PlsWidth") == 5000; }},
      {&F::editPulseFreq, "2000000", "1000000", [] { return PlsWidth == 1; }},
      {&F::editDelay, "5000000", "1000000", [] { return Delay == 1000000; }},
      {&F::editDelay, "-5", "0", [] { return Delay == 0; }},
      {&F::editDiam, "0.5", "1", [] { return std::fabs(WorkSize - kPi) < 1e-9; }},
      {&F::editDiam, "5000", "1000", [] { return std::fabs(WorkSize - 1000 * kPi) < 1e-6; }},
      {&F::qm_lspeedEdit, "0", "20", [] { return qm_lspeed == 20; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " -> " + c.shown);
    Run([&](F& f) {
      (f.*c.field)->SetText(c.typed);
      const int result = Close(f, f.BtnOk);
      EXPECT_EQ((f.*c.field)->Text(), c.shown);
      return result;
    });
    EXPECT_TRUE(c.applied());
  }
  // The rotary test reads the field itself.
  Run([](F& f) {
    f.cmbxMarkType->Choose(2);
    f.editPulseFreq->SetText("1");
    f.sbtnMove->Click();
    EXPECT_EQ(f.editPulseFreq->Text(), "200");
    EXPECT_EQ(PlsWidth, 5000);
    return Close(f, f.BtnCancel);
  });
}

// A set in the file whose pulse speed, settling delay or continuous speed its fields would
// not take is held when it is loaded, with one box for the set although opening loads it
// twice. Regression: qm_lspeed=51 loaded without a word, shown as 51 and used as 50.
TEST_F(CurvedSettingsTest, LoadedSetOutsideTheFieldsLimitsIsHeldWithOneBox) {
  testsupport::WriteProgramFile(
      "INI/SETTINGS.INI",
      "[Default]\ncvDiam=50\ncvPartScale=1\ncvHomeMethod=0\ncvMarkMethod=0\n"
      "MotorMoundMethod=0\nMotorPulseFreq=1\nMotorDelay=99999999\nqm_lspeed=51\n"
      "qm_ldelay=2000\nhome_position_X=0\nhome_position_Y=0\n");
  Begin();
  testsupport::UiScript ui;
  ui.ExpectMessageBox("警告",
                      "SETTINGS.INI 中参数组 Default 的以下参数缺失、为空或超出允许范围，已改为默认值："
                      "MotorPulseFreq、MotorDelay、qm_lspeed",
                      IDOK);
  ui.ExpectModal("常规设置", [](vcl::UiRequest& r) {
    auto& f = *dynamic_cast<TfrmLaserTypeFlip*>(r.component);
    EXPECT_EQ(f.editPulseFreq->Text(), "5000");
    EXPECT_EQ(f.editDelay->Text(), "100");
    EXPECT_EQ(f.editDiam->Text(), "50");
    EXPECT_EQ(f.qm_lspeedEdit->Text(), "20");
    return Close(f, f.BtnCancel);
  });
  MainForm->MenuItem("mnuLaserType")->Click();
  EXPECT_EQ(PlsWidth, 200);
  EXPECT_EQ(Delay, 100);
  // The close writes what the box named and the fields showed, as for every key of a set.
  EXPECT_EQ(qm_lspeed, 20);
  EXPECT_EQ(Key("Default", "qm_lspeed"), "20");
}

// Regression: a continuous speed typed above 50 was used and stored as 50 while its field
// kept what was typed. Typed and confirmed, it shows the limit it is held to, as the page's
// other fields do, and that acts and is stored.
TEST_F(CurvedSettingsTest, TheContinuousSpeedFieldShowsTheLimitItIsHeldTo) {
  Begin();
  AnsiString shown;
  testsupport::UiScript ui;
  ui.ExpectModal("常规设置", [&](vcl::UiRequest& r) {
    auto& f = *dynamic_cast<TfrmLaserTypeFlip*>(r.component);
    return TypeOverAndPress(r, f.qm_lspeedEdit, "80", f.BtnOk, shown, [&] {
      f.cmbxMarkType->Choose(3);
      f.pcSettings->SetActivePage(f.tsCurved);
    });
  });
  MainForm->MenuItem("mnuLaserType")->Click();
  ui.Finish();
  EXPECT_EQ(shown, "50");
  EXPECT_EQ(qm_lspeed, 50);
  EXPECT_EQ(IniValue("System.Ini", "Pass0", "qm_lspeed"), "50");
  EXPECT_EQ(Key("Default", "qm_lspeed"), "50");
}

// A set on file with one key left empty, or one not written, was loaded as the defaults and
// the close saved them over it: the key takes its default alone, named in the set's one box,
// the fields show the rest, and the close writes them all back.
TEST_F(CurvedSettingsTest, SetWithAMissingOrEmptyKeyKeepsItsValues) {
  struct Case {
    const char* key;
    bool deleted;
    const char* stored;
  } cases[] = {{"MotorDelay", false, "100"}, {"cvPartScale", true, "1"}};
  const std::pair<const char*, const char*> good[] = {{"cvDiam", "80"},         {"cvPartScale", "1.5"},
                                                      {"cvHomeMethod", "2"},    {"MotorPulseFreq", "4000"},
                                                      {"MotorDelay", "250"},    {"qm_lspeed", "30"}};
  Begin();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::string text = "[Default]\ncvMarkMethod=0\nMotorMoundMethod=0\nqm_ldelay=2000\n"
                       "home_position_X=0\nhome_position_Y=0\n";
    for (const auto& [key, value] : good)
      if (std::string(key) != c.key) text += std::string(key) + "=" + value + "\n";
    if (!c.deleted) text += std::string(c.key) + "=\n";
    testsupport::WriteProgramFile("INI/SETTINGS.INI", text);
    testsupport::UiScript ui;
    ui.ExpectMessageBox("警告",
                        std::string("SETTINGS.INI 中参数组 Default 的以下参数缺失、为空或超出允许范围，已改为默认值：") +
                            c.key,
                        IDOK);
    ui.ExpectModal("常规设置", [](vcl::UiRequest& r) {
      auto& f = *dynamic_cast<TfrmLaserTypeFlip*>(r.component);
      EXPECT_EQ(f.editDiam->Text(), "80");
      EXPECT_EQ(f.editPulseFreq->Text(), "4000");
      EXPECT_EQ(f.cbHomeMethod->ItemIndex(), 2);
      return Close(f, f.BtnCancel);
    });
    MainForm->MenuItem("mnuLaserType")->Click();
    ui.Finish();
    for (const auto& [key, value] : good)
      if (std::string(key) != c.key) {
        EXPECT_EQ(Key("Default", key), value) << key;
      }
    EXPECT_EQ(Key("Default", c.key), c.stored);
  }
}

// A field that does not convert keeps the dialog open on OK, with the error; Cancel still
// closes and then neither saves nor applies the set.
TEST_F(CurvedSettingsTest, BadFieldKeepsOkOpenButCancelCloses) {
  Begin();
  const std::int32_t delay = Delay;
  Run([](TfrmLaserTypeFlip& f) {
    f.editDelay->SetText("7");
    f.editDiam->SetText("abc");
    EXPECT_EQ(Close(f, f.BtnOk), mrNone);
    return Close(f, f.BtnCancel);
  }, [](testsupport::UiScript& ui) {
    ui.Expect(vcl::UiKind::Exception, kAny, kAny, 0);
  });
  EXPECT_EQ(Delay, delay);
  EXPECT_EQ(Settings(), "");
}

// OK turns the continuous speed into mirror steps and their time, and takes ZScale without
// the correction factor along the mount axis; after a Cancel the close's ZScale (with the
// factor) stays.
TEST_F(CurvedSettingsTest, OkConvertsTheContinuousSpeedAndZScale) {
  Begin();
  struct Case {
    const char* speed;
    std::int32_t codes, micros;
  };
  // 110 mm over 32767.5 codes: 30 mm/s is 8936.6 codes/s, 0.9027 of 9900: one code every
  // 110 us; 50 mm/s is 14894 codes/s: one code per 100 us step.
  for (const Case& c : {Case{"30", 1, 110}, Case{"50", 1, 100}}) {
    SCOPED_TRACE(c.speed);
    Run([&](TfrmLaserTypeFlip& f) {
      f.cmbxMarkType->Choose(3);
      f.qm_lspeedEdit->SetText(c.speed);
      f.editScale->SetText("2");
      return Close(f, f.BtnOk);
    });
    EXPECT_EQ(ContStepCodes, c.codes);
    EXPECT_EQ(ContStepMicros, c.micros);
    EXPECT_NEAR(ContPulsesPerCode, 21600 * (110 / 32767.5) / (50 * kPi), 1e-9);
    EXPECT_DOUBLE_EQ(ZScale, 137 / 1000.0);
    EXPECT_EQ(IniValue("System.Ini", "Pass0", "qm_lspeed"), c.speed);
  }
  Run([](TfrmLaserTypeFlip& f) { return Close(f, f.BtnCancel); });
  EXPECT_DOUBLE_EQ(ZScale, 137 * 2 / 1000.0);
}

// The sets of the file are listed but for the serial port's and the trimming sections;
// a set is shown when chosen, the keys it lacks at their defaults; Save writes a new
// name; Delete asks and erases; the "COM" section is never written into.
TEST_F(CurvedSettingsTest, SetsAreChosenSavedAndDeletedBesideTheOtherSections) {
  Begin();
  std::string bottle = "[Bottle]\n";
  for (const char* line : {"cvDiam=80", "cvPartScale=1.5", "cvHomeMethod=2", "cvMarkMethod=0",
                           "MotorMoundMethod=0", "MotorPulseFreq=4000", "MotorDelay=250",
                           "qm_lspeed=30", "qm_ldelay=2000", "home_position_X=0",
                           "home_position_Y=0"})
    bottle += std::string(line) + "\n";
  testsupport::WriteProgramFile("INI/SETTINGS.INI",
                                "[COM]\nportnr=1\n" + bottle + "[Cup]\ncvDiam=30\ncvHomeMethod=1\n[断点线]\nx=1\n");
  Run([](TfrmLaserTypeFlip& f) {
    EXPECT_EQ(f.cbParaName->Items->Count(), 2);
    EXPECT_EQ(f.cbParaName->Items->IndexOf("COM"), -1);
    f.cbParaName->Choose(f.cbParaName->Items->IndexOf("Bottle"));
    EXPECT_EQ(f.editDiam->Text(), "80");
    EXPECT_EQ(f.editPulseFreq->Text(), "4000");
    EXPECT_EQ(f.cbHomeMethod->ItemIndex(), 2);
    f.cbParaName->Choose(f.cbParaName->Items->IndexOf("Cup"));
    EXPECT_EQ(f.editDiam->Text(), "30");  // the rest of the set at its defaults
    EXPECT_EQ(f.editPulseFreq->Text(), "5000");
    f.cbParaName->SetText("Mug");
    f.BitBtnSave->Click();
    EXPECT_NE(f.cbParaName->Items->IndexOf("Mug"), -1);
    f.cbParaName->SetItemIndex(f.cbParaName->Items->IndexOf("Bottle"));
    f.bitbtnDel->Click();
    EXPECT_EQ(f.cbParaName->Items->IndexOf("Bottle"), -1);
    EXPECT_EQ(f.cbParaName->ItemIndex(), 0);
    f.cbParaName->SetText("com");
    f.BitBtnSave->Click();
    return Close(f, f.BtnCancel);
  }, [](testsupport::UiScript& ui) {
    ui.ExpectMessageBox("警告",
                        "SETTINGS.INI 中参数组 Cup 的以下参数缺失、为空或超出允许范围，已改为默认值："
                        "cvPartScale、cvMarkMethod、MotorMoundMethod、MotorPulseFreq、"
                        "MotorDelay、qm_lspeed、qm_ldelay、home_position_X、home_position_Y",
                        IDOK);
    ui.ExpectMessageBox("问题", "真的要删除它吗？", IDOK);
    ui.ExpectMessageBox("错误", "参数名称 com 不能使用，请另取名称", IDOK);
  });
  EXPECT_EQ(Key("Mug", "cvDiam"), "30");
  EXPECT_EQ(Key("Mug", "MotorDelay"), "100");
  EXPECT_EQ(Key("Bottle", "cvDiam"), "<missing>");
  EXPECT_EQ(Key("COM", "portnr"), "1");
  EXPECT_EQ(Key("COM", "cvDiam"), "<missing>");
  EXPECT_EQ(Key("断点线", "x"), "1");
  EXPECT_EQ(HomeMethod, 1);  // the close applied what the controls showed: Cup's
}

// The motor buttons make CvCtrlFlag; the test turns one turn less one pulse at the page's
// speed, its stop ends the move between two pulses and leaves the pulse line low; "归零"
// and "置零" home and reset the counter.
TEST_F(CurvedSettingsTest, RotaryTestTurnsOneTurnLessOnePulseAndStops) {
  Begin("1");
  HomeMethod = 2;
  Run([](TfrmLaserTypeFlip& f) {
    f.cmbxMarkType->Choose(2);
    EXPECT_TRUE(f.pnlRotary->Visible());
    EXPECT_FALSE(f.spbnStop->Enabled());
    f.spMotorMount->SetDown(true);
    f.spMotorMountClick(&f);
    EXPECT_EQ(f.spMotorMount->Caption(), "X轴");
    EXPECT_FALSE(f.leWorkSizeX->Enabled());
    f.editPulseFreq->SetText("fast");
    testsupport::ClearHardwareRecord();
    Posi = 0;
    f.sbtnMove->Click();
    EXPECT_EQ(f.editPulseFreq->Text(), "1000");
    EXPECT_EQ(PlsWidth, 1000);
    EXPECT_EQ(CvCtrlByte, 0x02);
    EXPECT_EQ(CvCtrlFlag, 0x02);
    EXPECT_EQ(CardPulses(), 21599);
    EXPECT_EQ(Posi, 21599);

    testsupport::ClearHardwareRecord();
    Posi = 0;
    f.editPulseFreq->SetText("5000");
    int calls = 0;
    bool stopLive = false;
    vcl::SetProcessMessagesCallback([&] {
      if (++calls != 100) return;
      stopLive = f.spbnStop->Enabled() && f.spbnStop->MouseCapture();
      f.spbnStop->MouseDown(mbLeft, TShiftState{ssLeft}, 4, 4);
    });
    f.sbtnMove->Click();
    vcl::SetProcessMessagesCallback(nullptr);
    EXPECT_TRUE(stopLive);
    EXPECT_EQ(Posi, 100);
    EXPECT_EQ(CardPulses(), 100);
    EXPECT_EQ(testsupport::CardOutputLines() & 0x04, 0u);
    EXPECT_FALSE(f.spbnStop->Enabled());
    EXPECT_FALSE(f.spbnStop->MouseCapture());

    testsupport::ClearHardwareRecord();
    f.sbHome->Click();
    EXPECT_EQ(CardPulses(), -100);
    EXPECT_EQ(Posi, 0);
    Posi = 40;
    f.SpeedButton3->Click();
    EXPECT_EQ(Posi, 0);
    return Close(f, f.BtnCancel);
  });
  EXPECT_EQ(LaserIsOn, 0);
}

// Esc during the axis test move ends it after the pulse it interrupts and reaches no window:
// the dialog's Cancel button (Esc) does not close it under the move. Once the move has ended
// the same key is Cancel again.
TEST_F(CurvedSettingsTest, EscEndsTheTestMoveAndPressesNoButton) {
  Begin("1");
  Run([](TfrmLaserTypeFlip& f) {
    f.cmbxMarkType->Choose(2);
    f.editPulseFreq->SetText("5000");
    testsupport::ClearHardwareRecord();
    Posi = 0;
    int calls = 0;
    vcl::SetProcessMessagesCallback([&] {
      if (++calls == 100) QTest::keyClick(f.Widget(), Qt::Key_Escape);
    });
    f.sbtnMove->Click();
    vcl::SetProcessMessagesCallback(nullptr);
    EXPECT_EQ(Posi, 100) << "Esc did not end the move";
    EXPECT_EQ(CardPulses(), 100);
    EXPECT_EQ(testsupport::CardOutputLines() & 0x04, 0u);
    EXPECT_EQ(f.ModalResult(), mrNone) << "Esc pressed Cancel under the move";
    QTest::keyClick(f.Widget(), Qt::Key_Escape);
    EXPECT_EQ(f.ModalResult(), mrCancel);
    return Close(f, f.BtnCancel);
  });
  EXPECT_EQ(LaserIsOn, 0);
}

// Regression: during the axis test move the dialog's buttons stayed live from the keyboard:
// Space on "删除" asked its question in the middle of the move, and "保存" wrote the set.
// During the move they change nothing, a click (the stop holds the mouse) still ends it, and
// once it has ended the same key asks.
TEST_F(CurvedSettingsTest, DuringTheTestMoveOnlyTheStopActs) {
  Begin("1");
  const std::string settings = "[Bottle]\ncvDiam=80\n";
  testsupport::WriteProgramFile("INI/SETTINGS.INI", settings);
  Run([&settings](TfrmLaserTypeFlip& f) {
    f.cmbxMarkType->Choose(2);
    f.cbParaName->SetItemIndex(f.cbParaName->Items->IndexOf("Bottle"));
    f.editPulseFreq->SetText("5000");
    testsupport::ClearHardwareRecord();
    Posi = 0;
    int calls = 0;
    vcl::SetProcessMessagesCallback([&] {
      if (++calls != 100) return;
      for (TControl* c : std::initializer_list<TControl*>{f.bitbtnDel, f.BitBtnSave, f.sbtnMove})
        QTest::keyClick(c->Widget(), Qt::Key_Space);
      testsupport::SystemClick(f.bitbtnDel->Widget(), QPoint(3, 3));
    });
    f.sbtnMove->Click();
    vcl::SetProcessMessagesCallback(nullptr);
    EXPECT_EQ(Posi, 100);
    EXPECT_EQ(CardPulses(), 100);
    EXPECT_EQ(Settings(), settings);
    EXPECT_NE(f.cbParaName->Items->IndexOf("Bottle"), -1);
    QTest::keyClick(f.bitbtnDel->Widget(), Qt::Key_Space);
    return Close(f, f.BtnCancel);
  }, [](testsupport::UiScript& ui) { ui.ExpectMessageBox("问题", "真的要删除它吗？", IDCANCEL); });
  EXPECT_EQ(LaserIsOn, 0);
}

}  // namespace
}  // namespace markcontrol_test
