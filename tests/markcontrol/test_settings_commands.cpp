// The settings commands as the main window runs them: which pen set the pen dialog edits,
// what reaches the pen file after OK and after Cancel, and the laser left off.
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "document/parameter_array.h"
#include "markcontrol/laser_type_flip.h"
#include "markcontrol/mark_para_set.h"
#include "markcontrol/settings_commands.h"
#include "markcontrol/sys_info.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/system_parameters.h"
#include "platform/win/winregistry.h"
#include "tests/mainwindow/main_window_fixture.h"
#include "tests/markcontrol/markcontrol_fixture.h"
#include "tests/markcontrol/watchdog.h"

namespace markcontrol_test {
namespace {


class SettingsCommandTest : public mainwindow_test::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    YagSubType = 0;
  }
  // Starts the window on the device type (the registry's default when none).
  static void Begin(const char* deviceType = nullptr) {
    if (deviceType) SetRegistry("DeviceType", deviceType);
    Start();
    ASSERT_NE(MainForm, nullptr);
    AttachSettingsCommands(*MainForm);
  }
  static CParameterArray& EnginePens() { return *LayerMarks[CurrentLayer]->Pens; }
  // No laser switched on by the command, and the laser off at its end.
  static void ExpectLaserLeftOff() {
    EXPECT_EQ(LaserIsOn, 0);
    const auto events = testsupport::DecodeHardwareRecord();
    EXPECT_TRUE(std::none_of(events.begin(), events.end(), [](const testsupport::HwEvent& e) {
      return e.kind == testsupport::HwKind::LaserOn;
    })) << testsupport::Describe(events);
  }
};

TEST_F(SettingsCommandTest, PenDialogOkStoresTheSetAtOnceAndReloadsPen0) {
  Begin();
  testsupport::ClearHardwareRecord();
  testsupport::UiScript ui;
  ui.ExpectModal(kAny, [](vcl::UiRequest& r) {
    auto* f = dynamic_cast<TfrmMarkParaSet*>(r.component);
    EXPECT_EQ(f->Caption(), "参数：Pass0");
    EXPECT_EQ(f->cbLayerPaName->ItemIndex(), 0);
    f->SetActiveControl(f->EdtPOnDelayEnd);
    f->EdtPOnDelayEnd->SetText("250");
    f->BitBtnExit->Click();
    return int(f->ModalResult());
  });
  MainForm->PressShortCut(VK_F7);
  EXPECT_EQ(IniValue("LayerPaE.INI", "Pass0", "POnDelayEnd"), "250");
  EXPECT_NE(IniValue("LayerPaE.INI", "Pass0", "SaveTime"), "<missing>");
  EXPECT_EQ(EnginePens().GetSectionName(), "Pass0");
  EXPECT_EQ(EnginePens().GetInt("POnDelayEnd"), 250);
  ExpectLaserLeftOff();
}

// The pen button "参数" was missing: the dialog opened only from F7 and the menu.
TEST_F(SettingsCommandTest, PenDialogCancelLeavesThePenFileAsItWas) {
  Begin();
  testsupport::WriteProgramFile("INI/LayerPaE.INI", "[Pass0]\nLaserPower=61\n");
  const std::string before = testsupport::ReadProgramFile("INI/LayerPaE.INI");
  TSpeedButton* button = MainForm->Button("SpBnLayerAdjust");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Hint(), "F7 为快捷键");
  for (TComponent* trigger : {static_cast<TComponent*>(MainForm->MenuItem("mnuMarkParaAdjust")),
                              static_cast<TComponent*>(button)}) {
    testsupport::UiScript ui;
    ui.ExpectModal(kAny, [](vcl::UiRequest& r) {
      auto* f = dynamic_cast<TfrmMarkParaSet*>(r.component);
      f->SetActiveControl(f->EdtLaserPower);
      f->EdtLaserPower->SetText("12");
      f->SetActiveControl(nullptr);
      f->BitBtn1->Click();
      return int(f->ModalResult());
    });
    if (auto* item = dynamic_cast<TMenuItem*>(trigger)) item->Click();
    else button->Click();
    EXPECT_EQ(testsupport::ReadProgramFile("INI/LayerPaE.INI"), before);
    EXPECT_NE(EnginePens().GetInt("LaserPower"), 12);
  }
}

// Regression: Return on the open pen list and Esc at the save question left the pen holding
// zeros (its section not in the file), which the next F7 showed and its "确认" reset; a pen
// file without pen 0 left zeros after "确认" too.
TEST_F(SettingsCommandTest, APenListLineTakenByKeysNeverLeavesThePenAtZeros) {
  Begin("4");  // CO2: a pen of zeros is reset at "确认", one of the defaults is not
  ASSERT_FALSE(FileExists(ExePath + "INI\\LayerPaE.INI"));  // a fresh install: no pen file
  Watchdog bound("the pen dialog worked by keys");
  testsupport::UiScript ui;
  // Opens the pen list with a click and takes the line of Pass3 with Down and Return.
  const auto takePass3 = [](TfrmMarkParaSet& f) {
    testsupport::SystemClick(f.cbLayerPaName->Widget(), QPoint(5, 5));
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    for (int i = 0; i < 3; ++i) testsupport::SystemKey(f.Widget(), Qt::Key_Down);
    testsupport::SystemKey(f.Widget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(f.ModalResult(), mrNone) << "Return on the list pressed a button of the dialog";
    EXPECT_EQ(f.cbLayerPaName->Text(), "Pass3");
  };
  // F7 and the dialog in its own modal loop, worked by work. A field left counts as a change,
  // so a line taken asks first (asks), and Esc answers that box.
  const auto showPen = [&ui](const std::function<void(TfrmMarkParaSet&)>& work, bool asks) {
    int result = mrNone;
    ui.ExpectModal(kAny, [&](vcl::UiRequest& r) {
      auto* f = dynamic_cast<TfrmMarkParaSet*>(r.component);
      QTimer::singleShot(0, f->Widget(), [f, &work] { work(*f); });
      return result = r.real();
    });
    if (asks)
      ui.Expect(vcl::UiKind::MessageBox, "问题", "当前参数已经改变，要保存它吗？", [](vcl::UiRequest& r) {
        QTimer::singleShot(0, qApp, [] {
          testsupport::SystemKey(QApplication::activeModalWidget(), Qt::Key_Escape);
        });
        return r.real();
      });
    testsupport::SystemKey(MainForm->Widget(), Qt::Key_F7);
    ui.Finish();
    return result;
  };
  const auto expectDefaults = [](TfrmMarkParaSet& f) {
    EXPECT_EQ(f.EdtLaserPower->Text(), "80.0");
    EXPECT_EQ(f.EdtLaserQFreq->Text(), "20000");
    EXPECT_EQ(f.leMarkSpeed->Text(), "200");
  };

  EXPECT_EQ(showPen([&](TfrmMarkParaSet& f) {
    expectDefaults(f);
    f.SetActiveControl(f.EdtLaserPower);
    f.EdtLaserPower->SetText("33");
    takePass3(f);
    EXPECT_EQ(f.Caption(), "参数：Pass0");  // the file lacks Pass3
    EXPECT_EQ(f.EdtLaserPower->Text(), "33");
    testsupport::SystemKey(f.Widget(), Qt::Key_Escape);
  }, true), mrCancel);
  EXPECT_EQ(EnginePens().GetInt("LaserPower"), 80);
  EXPECT_EQ(EnginePens().GetInt("Plaserspeed"), 200);

  // 确认 on Pass3 stores it; the file still lacks pen 0, which the command reloads.
  EXPECT_EQ(showPen([&](TfrmMarkParaSet& f) {
    expectDefaults(f);
    takePass3(f);
    testsupport::SystemClick(f.BitBtnExit->Widget(), QPoint(5, 5));
  }, true), mrOk);
  EXPECT_EQ(IniValue("LayerPaE.INI", "Pass3", "LaserPower"), "80");
  EXPECT_EQ(IniValue("LayerPaE.INI", "Pass0", "LaserPower"), "<missing>");
  EXPECT_EQ(EnginePens().GetInt("LaserPower"), 80);
  EXPECT_EQ(EnginePens().GetInt("QFrequency"), 20000);

  EXPECT_EQ(showPen([&](TfrmMarkParaSet& f) {
    expectDefaults(f);
    testsupport::SystemKey(f.Widget(), Qt::Key_Escape);
  }, false), mrCancel);
  ExpectLaserLeftOff();
}

TEST_F(SettingsCommandTest, AboutBoxOpensFromTheHelpMenuAndTheToolButton) {
  Begin("3");
  testsupport::UiScript ui;
  for (int i = 0; i < 2; ++i)
    ui.ExpectModal("关于...", [](vcl::UiRequest& r) {
      auto* box = dynamic_cast<TFSysInfo*>(r.component);
      EXPECT_EQ(box->MemInfo->Lines->Strings(0), "设备类型：VRM-FIBER");
      box->BitBtn1->Click();
      return int(box->ModalResult());
    });
  MainForm->MenuItem("HelpAboutItem")->Click();
  MainForm->Button("spbnInfo")->Click();
}

TEST(GeneralSettingsRules, HardCtrlFlagIsRebuiltByDeviceKind) {
  struct Case {
    BYTE device;
    HardCtrlChoices c;
    int down, up;
    BYTE flag;
  };
  const HardCtrlChoices none, power{false, false, true, false, false};
  const HardCtrlChoices all{true, true, true, true, true};
  const Case cases[] = {
      {kDeviceYag, power, 20000, 600, 0x0A},
      {kDeviceYag, {false, false, true, true, false}, 20000, 600, 0x0E},
      {kDeviceYag, power, 20000, 0, 0x02},
      {kDeviceYag, {false, false, false, true, false}, 20000, 600, 0x00},  // start needs power
      {kDeviceYag, {false, true, false, false, false}, 1, 1, 0x00},        // level needs Q
      {kDeviceYag, {true, true, false, false, false}, 1, 1, 0x11},
      {kDeviceYag, {false, false, false, false, true}, 1, 1, 0x20},
      {kDeviceYag, all, 1, 1, 0x3F},
      {kDeviceCo2, none, 0, 0, 0x03},
      {kDeviceCo2, all, 1, 1, 0x13},
      {kDeviceFiber, none, 1, 1, 0x0B},
      {kDeviceFiber, all, 0, 1, 0x03},
      {kDevicePci6208, all, 1, 1, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.device) << " expects " << int(c.flag));
    EXPECT_EQ(RebuildHardCtrlFlag(c.device, c.c, c.down, c.up), c.flag);
  }
}

TEST(GeneralSettingsRules, SleepCurrentIsCorrectedWithoutAMessage) {
  struct Case {
    BYTE device, flag;
    double in, out;
  };
  const Case cases[] = {
      {kDeviceYag, 0x02, 7.1, 8.0},   {kDeviceYag, 0x02, 7.2, 7.2},  {kDeviceYag, 0x0A, 12.0, 12.0},
      {kDeviceYag, 0x02, 12.1, 8.0},  {kDeviceYag, 0x01, 80, 80},    {kDeviceFiber, 0x03, 80, 30},
      {kDeviceFiber, 0x03, 29.9, 30}, {kDeviceFiber, 0x03, 70, 70},  {kDeviceCo2, 0x03, 5, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CorrectSleepCurrent(c.device, c.flag, c.in), c.out) << int(c.device) << " " << c.in;
}

class GeneralSettingsTest : public SettingsCommandTest {
 protected:
  using Work = std::function<int(TfrmLaserTypeFlip&)>;
  // Opens the dialog from the menu; more adds what the dialog shows while open.
  static void Run(Work work, const std::function<void(testsupport::UiScript&)>& more = {}) {
    testsupport::UiScript ui;
    ui.ExpectModal("常规设置", [&](vcl::UiRequest& r) {
      return work(*dynamic_cast<TfrmLaserTypeFlip*>(r.component));
    });
    if (more) more(ui);
    MainForm->MenuItem("mnuLaserType")->Click();
  }
  static int Ok(TfrmLaserTypeFlip& f) {
    f.BtnOk->Click();
    return f.CloseQuery() ? int(f.ModalResult()) : int(mrNone);
  }
  static std::string SystemIni() { return testsupport::ReadProgramFile("INI/System.Ini"); }
  // Opens the dialog from the menu, types text over the field with real keys and clicks 确定;
  // returns what the field shows then.
  static AnsiString TypeAndOk(TEdit* TfrmLaserTypeFlip::*field, const char* text) {
    AnsiString shown;
    testsupport::UiScript ui;
    ui.ExpectModal("常规设置", [&](vcl::UiRequest& r) {
      auto& f = *dynamic_cast<TfrmLaserTypeFlip*>(r.component);
      return TypeOverAndPress(r, f.*field, text, f.BtnOk, shown);
    });
    MainForm->MenuItem("mnuLaserType")->Click();
    ui.Finish();
    return shown;
  }
};

TEST_F(GeneralSettingsTest, OkAppliesAndWritesAtOnceTheFieldWithItsDecimals) {
  Begin("2");
  testsupport::WriteProgramFile("INI/SETTINGS.INI", "[COM]\nportnr=1\n[Bottle]\ncvDiam=50\n");
  ScanSizeXUm = 110500;
  ScanSizeYUm = 90250;
  testsupport::ClearHardwareRecord();
  Run([](TfrmLaserTypeFlip& f) {
    EXPECT_EQ(f.cbParaName->Text(), "Default");  // no key yet
    EXPECT_EQ(f.cbParaName->Items->Count(), 1);  // "COM" is the serial port's
    f.cbParaName->SetText("Bottle");
    f.cbY->SetChecked(true);
    f.rgFillType->SetItemIndex(1);
    f.leWorkSizeX->SetText("70");  // ignored for flat work
    f.chkPowerCtrlFlag->SetChecked(true);
    EXPECT_TRUE(f.gbSleep->Visible());
    f.editSleepDownDelay->SetText("5000");
    f.editSleepUpDelay->SetText("300");
    f.editSleepCurrent->SetText("13");
    f.home_position_x->SetText("-120");
    return Ok(f);
  });
  EXPECT_EQ(FlipFlag, 0x02);
  EXPECT_EQ(FillTypeFlag, 2);
  EXPECT_EQ(HardCtrlFlag, 0x0A);
  EXPECT_EQ(SleepCurrent, 8.0);
  EXPECT_EQ(FieldWidthUm, 110500);
  EXPECT_EQ(IniValue("System.Ini", "Pass0", "MarkMaxX"), "110.5");
  EXPECT_EQ(IniValue("System.Ini", "Pass0", "MarkMaxY"), "90.25");
  EXPECT_EQ(IniValue("System.Ini", "Pass0", "HardCtrlFlag"), "10");
  EXPECT_EQ(IniValue("System.Ini", "Pass0", "SleepCurrent"), "8");
  EXPECT_EQ(IniValue("System.Ini", "Pass0", "home_position_X"), "-120");
  EXPECT_EQ(IniValue("System.Ini", "Pass0", "cvParaName"), "Bottle");
  // Sleep with delays sends the sleep current to the supply at once; the laser stays off.
  const auto events = testsupport::EventTexts(testsupport::DecodeHardwareRecord());
  EXPECT_THAT(events, testing::Contains("supply 0xAA 80"));
  EXPECT_THAT(events, testing::Not(testing::Contains("laser-on")));
  EXPECT_EQ(LaserIsOn, 0);
}

// The sleep-current button: the YAG sends the typed current, one outside 7.2 to 12 A as 8.0
// (and the field says so); the fibre, whose button only shows, sends nothing.
TEST_F(GeneralSettingsTest, SleepCurrentButtonSendsAHeldCurrentOnTheYagOnly) {
  struct Case { const char* device; const char* typed; const char* shown; const char* sent; };
  const Case cases[] = {{"2", "13", "8.0", "supply 0xAA 80"},
                        {"2", "9.5", "9.5", "supply 0xAA 95"},
                        {"3", "13", "13", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.device << " " << c.typed);
    Begin(c.device);
    HardCtrlFlag = 0x02;
    Run([&](TfrmLaserTypeFlip& f) {
      f.editSleepCurrent->SetText(c.typed);
      testsupport::ClearHardwareRecord();
      f.btnSetSleepClick(&f);
      EXPECT_EQ(f.editSleepCurrent->Text(), c.shown);
      const auto events = testsupport::EventTexts(testsupport::DecodeHardwareRecord());
      if (c.sent)
        EXPECT_THAT(events, testing::ElementsAre(c.sent));
      else
        EXPECT_THAT(events, testing::IsEmpty());
      return int(mrCancel);
    });
    TearDown();
  }
}

TEST_F(GeneralSettingsTest, SleepGroupAndOptionsFollowTheDeviceKind) {
  struct Case {
    const char* device;
    bool sleep, supplyOptions, sleepCurrent, autoStart, sleepLevel;
    const char* sleepCaption;
    const char* downCaption;
    const char* currentCaption;
    const char* buttonCaption;
    const char* currentHint;
  };
  const Case cases[] = {
      {"1", false, false, true, true, false, "休眠设置", "下降延时(ms)", "休眠电流(A)", "设置休眠电流", ""},
      {"2", true, true, true, true, true, "休眠设置", "下降延时(ms)", "休眠电流(A)", "设置休眠电流", "7A - 11A"},
      {"3", true, false, true, false, false, "休眠设置", "下降延时(ms)", "功率(%)", "设置休眠功率", ""},
      {"4", true, false, false, false, false, "激光器高级设置", "出光间隔时间(ms)", "休眠电流(A)", "设置休眠电流", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Begin(c.device);
    HardCtrlFlag = kHardSupplyCommands;  // the YAG's sleep group shows with supply control
    Run([&](TfrmLaserTypeFlip& f) {
      EXPECT_EQ(f.gbSleep->Visible(), c.sleep);
      EXPECT_EQ(f.gbPowerCtrl->Visible(), c.supplyOptions);
      EXPECT_EQ(f.tsAdvHardware->TabVisible(), c.supplyOptions);
      EXPECT_EQ(f.editSleepCurrent->Visible(), c.sleepCurrent);
      EXPECT_EQ(f.btnSetSleep->Visible(), c.sleepCurrent);
      EXPECT_EQ(f.btnSetSleep->Enabled(), c.sleep && c.sleepCurrent);
      EXPECT_EQ(f.chkAutoStartLaserPower->Visible(), c.autoStart);
      EXPECT_EQ(f.chkSleepLevel->Visible(), c.sleepLevel);
      EXPECT_EQ(f.gbSleep->Caption(), c.sleepCaption);
      EXPECT_EQ(f.lbSleepDown->Caption(), c.downCaption);
      EXPECT_EQ(f.lbSleepCurrent->Caption(), c.currentCaption);
      EXPECT_EQ(f.btnSetSleep->Caption(), c.buttonCaption);
      EXPECT_EQ(f.editSleepCurrent->Hint(), c.currentHint);
      return int(mrCancel);
    });
    TearDown();
  }
}

// A role in a kind's row that the form lacks would be skipped without a word.
TEST_F(GeneralSettingsTest, EveryControlAKindNamesIsOnItsForm) {
  Begin();
  Run([](TfrmLaserTypeFlip& f) {
    for (int type = 1; type < kDeviceTypeEnd; ++type) {
      SCOPED_TRACE(type);
      const LaserKindRow& row = LaserSourceOf(static_cast<BYTE>(type)).Row();
      for (const ControlChange& change : row.settings) {
        TControl* control = SettingsControl(f, change.role);
        EXPECT_NE(control, nullptr) << int(change.role);
        if (change.what == ControlChange::Caption) {
          EXPECT_TRUE(dynamic_cast<TLabel*>(control) || dynamic_cast<TButton*>(control) ||
                      dynamic_cast<TGroupBox*>(control)) << int(change.role);
        }
        if (change.what == ControlChange::ShowPage) {
          EXPECT_NE(dynamic_cast<TTabSheet*>(control), nullptr) << int(change.role);
        }
      }
      for (SwitchRole role : row.hardwarePage.switches)
        EXPECT_NE(HardwareSwitch(*MainForm, role), nullptr) << int(role);
    }
    return int(mrCancel);
  });
}

// Along the drum the typed work size, held to 1 mm up to the largest workpiece's
// circumference (the field shows what is taken); across it the scan head's size, whatever its
// field holds.
TEST_F(GeneralSettingsTest, CurvedWorkTakesTheWorkSizeAlongTheDrum) {
  Begin();
  ScanSizeYUm = 90250;
  Run([](TfrmLaserTypeFlip& f) {
    EXPECT_EQ(f.leWorkSizeX->Text(), "110");
    EXPECT_EQ(f.leWorkSizeY->Text(), "90.25");  // the scan head's, to the micrometre
    f.cmbxMarkType->Choose(3);
    EXPECT_TRUE(f.tsCurved->TabVisible());
    f.cmbxMarkType->Choose(1);
    EXPECT_FALSE(f.tsCurved->TabVisible());
    EXPECT_TRUE(f.tsAdvHardware->TabVisible());
    f.cmbxMarkType->Choose(2);
    f.leWorkSizeX->SetText("80.25");
    f.leWorkSizeY->SetText("60");
    return Ok(f);
  });
  EXPECT_EQ(MarkType, 2);
  EXPECT_EQ(FieldWidthUm, 80250);
  EXPECT_EQ(FieldHeightUm, 90250);
  EXPECT_EQ(IniValue("System.Ini", "Pass0", "MarkMaxX"), "80.25");
  EXPECT_EQ(IniValue("System.Ini", "Pass0", "MarkMaxY"), "90.25");
  const std::pair<const char*, const char*> held[] = {{"5000", "3142"}, {"0.5", "1"}, {"-3", "1"}};
  for (const auto& [typed, taken] : held) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(TypeAndOk(&TfrmLaserTypeFlip::leWorkSizeX, typed), taken);
    EXPECT_EQ(FieldWidthUm, std::stoi(taken) * 1000);
  }
}

// Regression: the loop button stayed as an earlier curved run left it after the settings
// switched to flat work, where a loop only reopened the run dialog. It follows the mark type
// at each change of the settings, as the stop button of the direct runs does.
TEST_F(GeneralSettingsTest, LoopButtonFollowsTheMarkType) {
  Begin();
  for (const int type : {3, 1, 2, 0, 4}) {
    SCOPED_TRACE(type);
    Run([type](TfrmLaserTypeFlip& f) {
      f.cmbxMarkType->Choose(type);
      return Ok(f);
    });
    const bool direct = type >= 2;
    EXPECT_EQ(MainForm->Button("spbnAutoMark")->Visible(), direct);
    EXPECT_EQ(MainForm->Button("spbnStop")->Visible(), direct);
  }
}

// Regression: Esc or Return on the open mark-type list closed the dialog as "取消", losing
// what was typed, and the line was not taken.
TEST_F(GeneralSettingsTest, TheOpenMarkTypeListTakesEscAndReturnAndTheDialogStays) {
  Begin("2");
  MarkType = 1;
  Watchdog bound("the general settings worked by keys");
  testsupport::UiScript ui;
  int result = mrNone;
  ui.ExpectModal("常规设置", [&](vcl::UiRequest& r) {
    auto* f = dynamic_cast<TfrmLaserTypeFlip*>(r.component);
    QTimer::singleShot(0, f->Widget(), [f] {
      f->editSleepDownDelay->SetText("12345");
      QWidget* list = f->cmbxMarkType->Widget();
      testsupport::SystemClick(list, QPoint(5, 5));
      ASSERT_NE(QApplication::activePopupWidget(), nullptr);
      testsupport::SystemKey(list, Qt::Key_Escape);
      EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
      EXPECT_EQ(f->ModalResult(), mrNone) << "Esc on the list ended the dialog";
      testsupport::SystemClick(list, QPoint(5, 5));
      testsupport::SystemKey(list, Qt::Key_Up);
      testsupport::SystemKey(list, Qt::Key_Return);
      EXPECT_EQ(f->ModalResult(), mrNone) << "Return on the list ended the dialog";
      EXPECT_EQ(f->cmbxMarkType->ItemIndex(), 0);
      testsupport::SystemClick(f->BtnOk->Widget(), QPoint(5, 5));
    });
    return result = r.real();
  });
  MainForm->MenuItem("mnuLaserType")->Click();
  ui.Finish();
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(MarkType, 0);
  EXPECT_EQ(SleepDnDelay, 12345);
}

TEST_F(GeneralSettingsTest, CancelChangesNoSettingNoColourAndNoFile) {
  Begin("2");
  const std::string before = SystemIni();
  const std::int32_t colour = LayerColors[3];
  const BYTE flag = HardCtrlFlag;
  Run([](TfrmLaserTypeFlip& f) {
    f.cbLayerColor->SetItemIndex(3);
    f.btLayerColor->Click();
    EXPECT_EQ(f.PenColours[3], clLime);
    f.chkQCtrlFlag->SetChecked(true);
    f.cbX->SetChecked(true);
    f.BtnCancel->Click();
    return int(f.ModalResult());
  }, [](testsupport::UiScript& ui) {
    ui.Expect(vcl::UiKind::ColorDialog, kAny, kAny, [](vcl::UiRequest& r) {
      r.color = clLime;
      return 1;
    });
  });
  EXPECT_EQ(LayerColors[3], colour);
  EXPECT_EQ(HardCtrlFlag, flag);
  EXPECT_EQ(FlipFlag, 0);
  EXPECT_EQ(SystemIni(), before);
  EXPECT_EQ(testsupport::ReadProgramFile("INI/SETTINGS.INI"), "");
}

// Regression: "上升延时(ms)" 20000 and 确定 stored 600 without a word. The field is held to
// the longest wait start-up allows, as the curved page's fields are: it shows the limit it
// took, and that acts and is stored.
TEST_F(GeneralSettingsTest, TheWakeUpWaitFieldShowsTheLimitItIsHeldTo) {
  Begin("2");
  struct Case {
    const char* typed;
    const char* shown;
  };
  for (const Case& c : {Case{"20000", "10000"}, Case{"-5", "0"}, Case{"3000", "3000"}}) {
    SCOPED_TRACE(c.typed);
    HardCtrlFlag = kHardSupplyCommands;  // the sleep group shown
    EXPECT_EQ(TypeAndOk(&TfrmLaserTypeFlip::editSleepUpDelay, c.typed), c.shown);
    EXPECT_EQ(SleepUpDelay, StrToInt(c.shown));
    EXPECT_EQ(IniValue("System.Ini", "Pass0", "SleepUpDelay"), c.shown);
  }
}

// Regression: "振镜初始位置" stored any integer, and only the next start put a park position
// off the mirror codes back to 0, with a box. Each field is held as start-up holds its key,
// to the codes the zero offset leaves, and shows what it took; the next start takes that
// without a word.
TEST_F(GeneralSettingsTest, TheParkFieldsAreHeldAsStartUpHoldsTheirKeys) {
  Begin("2");
  using F = TfrmLaserTypeFlip;
  struct Case {
    TEdit* F::*field;
    SystemIniKey key, zero;
    std::int32_t* global;
    int offset;
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {&F::home_position_x, "home_position_X", "zero_x", &home_position_X, 0, "40000", "32767"},
      {&F::home_position_x, "home_position_X", "zero_x", &home_position_X, 0, "-40000", "-32768"},
      {&F::home_position_x, "home_position_X", "zero_x", &home_position_X, 1000, "32767", "31767"},
      {&F::home_position_y, "home_position_Y", "zero_y", &home_position_Y, -500, "-32768", "-32268"},
      {&F::home_position_y, "home_position_Y", "zero_y", &home_position_Y, -500, "-120", "-120"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key.Name() << " " << c.typed << ", offset " << c.offset);
    SystemParameters->SetInt(c.zero, c.offset);  // as start-up loaded it
    EXPECT_EQ(TypeAndOk(c.field, c.typed), c.shown);
    EXPECT_EQ(IniValue("System.Ini", "Pass0", c.key.Name()), c.shown);
    testsupport::UiScript quiet;  // the next start holds nothing
    LoadSystemParameters();
    quiet.Finish();
    EXPECT_EQ(*c.global, StrToInt(c.shown));
  }
}

TEST_F(GeneralSettingsTest, AFieldThatDoesNotConvertKeepsTheDialogOpenAndAppliesNothing) {
  Begin("2");
  const std::string before = SystemIni();
  Run([](TfrmLaserTypeFlip& f) {
    f.cbX->SetChecked(true);
    f.editSleepUpDelay->SetText("1.5");
    EXPECT_EQ(Ok(f), mrNone);
    EXPECT_FALSE(ApplyGeneralSettings(f, *MainForm));
    f.BtnCancel->Click();
    return int(f.ModalResult());
  }, [](testsupport::UiScript& ui) {
    for (int shown = 0; shown < 2; ++shown)
      ui.Expect(vcl::UiKind::Exception, kAny, "'1.5' is not a valid integer value.", 0);
  });
  EXPECT_EQ(FlipFlag, 0);
  EXPECT_EQ(SystemIni(), before);
}

TEST_F(GeneralSettingsTest, YagSubtypeOneClearsTheOptionBoxesOnlyWhenTheirPageIsOpened) {
  Begin("2");
  for (bool openPage : {false, true}) {
    SCOPED_TRACE(openPage);
    YagSubType = 1;
    HardCtrlFlag = 0x23;
    Run([openPage](TfrmLaserTypeFlip& f) {
      EXPECT_TRUE(f.tsAdvHardware->TabVisible());  // YAG shows it whatever the subtype
      if (openPage) f.pcSettings->MouseDown(mbLeft, TShiftState{ssLeft}, f.pcSettings->TabRect(2).Left + 4,
                                            f.pcSettings->TabRect(2).Top + 4);
      return Ok(f);
    });
    // Unopened, the boxes count as set: Q-switch, power with the sleep delays, feedback.
    EXPECT_EQ(HardCtrlFlag, openPage ? 0x00 : 0x2B);
  }
}

}  // namespace
}  // namespace markcontrol_test
