// The lens calibration dialog on a started main window: what it opens with, its range and
// coefficient rules, what OK writes and Cancel puts back, the test squares on the hardware
// record, and calibration sets stored and read back.
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/parameter_array.h"
#include "document/pen_keys.h"
#include "markcontrol/calibration_files.h"
#include "markcontrol/mark_para_set.h"
#include "markcontrol/scale_form.h"
#include "markcontrol/settings_commands.h"
#include "marking/field_correction.h"
#include "marking/hardware_registry.h"
#include "marking/system_parameters.h"
#include "platform/win/winpath.h"
#include "tests/markcontrol/mark_fixture.h"
#include "tests/markcontrol/markcontrol_fixture.h"

namespace markcontrol_test {
namespace {

constexpr const char* kInputError =
    "The data you have just inputed is incorrect,please input again";
constexpr const char* kTestQuestion = "\n该操作将启动激光进行测试标刻！\n\n确定要继续吗？";

class ScaleFormTest : public MarkTest {
 protected:
  // The test pen takes long steps: squares across the whole field stay quick to mark.
  void Begin(int device = kDeviceYag) {
    StartOn(device);
    AttachSettingsCommands(*MainForm);
    CParameterArray& pens = *LayerMarks[CurrentLayer]->Pens;
    pens.SetFloat(pen_key::kPOnStepLong, 400);
    pens.SetFloat(pen_key::kPOffStepLong, 400);
    ASSERT_TRUE(pens.SaveToIni("", 1));
  }
  static std::unique_ptr<TScaleForm> Open() { return std::make_unique<TScaleForm>(MainForm); }
  // Types into an edit and leaves it, so that its exit rule runs.
  static void Type(TScaleForm& f, TEdit* edit, const char* text) {
    f.SetActiveControl(edit);
    edit->SetText(text);
    f.SetActiveControl(f.edtCFocus);
  }
  static int Key(SystemIniKey key) { return SystemParameters->GetInt(key); }
  // The engine-code corners of a square as the mirrors get them (no lens term in use).
  static testsupport::GalvoXY Output(double x, double y) {
    ApplyMountingOnly(x, y, FlipFlag);
    return {static_cast<int>(x), static_cast<int>(y)};
  }
  // The extent of every mirror point of the record.
  static std::pair<testsupport::GalvoXY, testsupport::GalvoXY> Extent() {
    const auto points = testsupport::GalvoPoints(Events());
    testsupport::GalvoXY lo{1 << 20, 1 << 20}, hi{-(1 << 20), -(1 << 20)};
    for (const auto& p : points) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo, hi};
  }
  static void ExpectSquareExtent(int from, int to) {
    const auto a = Output(from, from), b = Output(to, to);
    const auto [lo, hi] = Extent();
    EXPECT_EQ(lo, (testsupport::GalvoXY{std::min(a.x, b.x), std::min(a.y, b.y)}));
    EXPECT_EQ(hi, (testsupport::GalvoXY{std::max(a.x, b.x), std::max(a.y, b.y)}));
  }
  static void WriteKzt(const char* name, const std::string& body) {
    testsupport::WriteProgramFile(std::string("INI/") + name, "[Pass0]\n" + body);
  }
  // "测试" → "是" on the shown dialog: the one square at the field's range. Returns the
  // run-time value read while it marks (NaN when nothing marked).
  static double MarkTheSquare(TScaleForm& f, const std::function<double()>& runTime, bool refused) {
    testsupport::ClearHardwareRecord();
    testsupport::UiScript ui;
    ui.ExpectMessageBox("警告", kTestQuestion, IDYES);
    if (refused)
      ui.ExpectMessageBox("标刻", "测试方框超出振镜范围，不能标刻：请减小范围或零点偏移。", IDOK);
    double seen = std::nan("");
    AtMessageProcessing(1, [&] { seen = runTime ? runTime() : 0; });
    testsupport::SystemClick(f.bitbtnMarkTest->Widget(), QPoint(5, 5));
    vcl::SetProcessMessagesCallback(nullptr);
    return seen;
  }
  // No mirror point at a rail with the laser on; marked or not as expected, the laser ends
  // off and the mirrors parked.
  static void ExpectNoPointAtTheRail(bool marked) {
    int atRail = 0;
    WalkLaserAndPoints([&](const HwEvent& e, bool on) {
      atRail += on && (std::abs(e.x) >= 32767 || std::abs(e.y) >= 32767);
    });
    EXPECT_EQ(atRail, 0) << "mirror points at the rail with the laser on";
    EXPECT_EQ(LaserOnCount() > 0, marked);
    if (marked) {
      ExpectLaserOffAndParked();
    }
    EXPECT_EQ(LaserIsOn, 0);
  }
  // OK on the shown dialog, then the set written as the program writes it when it closes.
  static AnsiString StoredAfterOk(TScaleForm& f, const char* key) {
    testsupport::SystemClick(f.bitbtnOK->Widget(), QPoint(5, 5));
    EXPECT_TRUE(SystemParameters->SaveToIni("System.Ini", 0));
    return IniValue("System.Ini", "Pass0", key);
  }
  // The system parameters as the test began, applied again (OK of the case before changed them).
  struct KeepSet {
    std::string text = SystemParameters->Text();
    ~KeepSet() {
      SystemParameters->SetText(text);
      ApplySystemParameters();
    }
  };
};

TEST_F(ScaleFormTest, OpensWithTheStoredRangeAndItsLimits) {
  Begin();
  ASSERT_EQ(Key("MarkMaxXVol"), 100000);
  auto f = Open();
  EXPECT_EQ(f->Caption(), "光学校正");
  EXPECT_EQ(f->edtXRangeV->Text(), "5.0000");
  EXPECT_EQ(f->trkbarXRange->Position(), 1638);
  EXPECT_EQ(f->labXPos->Caption(), "16384");
  EXPECT_EQ(f->labXMinDV->Caption(), "9831");
  EXPECT_EQ(f->labXMaxDV->Caption(), "32768");
  EXPECT_EQ(f->trkbarXRange->Min(), 983);
  EXPECT_EQ(f->trkbarXRange->Max(), 3276);
  for (TUpDown* u : {f->updnAbAX, f->updnAbAX1, f->updnAbAY, f->updnAbAY1}) {
    EXPECT_EQ(u->Max(), 16383) << u->Name();
    EXPECT_EQ(u->Min(), -16383) << u->Name();
  }
  for (TUpDown* u : {f->updnLiAX, f->updnLiAY}) EXPECT_EQ(u->Max(), 1638) << u->Name();
  EXPECT_EQ(f->updnGrAX->Max(), 400);
  EXPECT_EQ(f->edtXRangeDist->Text(), "110");
  EXPECT_EQ(f->radgrpAbAdPower->ItemIndex(), 0);
  EXPECT_TRUE(f->TrackEnabled);
}

TEST_F(ScaleFormTest, TypedVoltsAreHeldToTheRangeAndTheLimitsToSixteenBits) {
  Begin();
  auto f = Open();
  struct Case { const char* typed; const char* shown; int slider; const char* label; double volts; };
  const Case cases[] = {{"2.5", "3.0000", 983, "9830", 3.0},
                        {"12", "10.000", 3276, "32760", 10.0},
                        {"5", "5.0000", 1638, "16380", 5.0}};
  for (const Case& c : cases) {
    Type(*f, f->edtXRangeV, c.typed);
    EXPECT_EQ(f->edtXRangeV->Text(), c.shown) << c.typed;
    EXPECT_EQ(f->trkbarXRange->Position(), c.slider) << c.typed;
    EXPECT_EQ(f->labXPos->Caption(), c.label) << c.typed;
    EXPECT_DOUBLE_EQ(f->XRangeVolt, c.volts) << c.typed;
  }
  // 10 V rounds to code 32768: the limit it sets stays 32767 and never wraps.
  Type(*f, f->edtXRangeV, "10");
  EXPECT_EQ(f->updnAbAY->Max(), 32767);
  EXPECT_EQ(f->updnAbAY->Min(), -32767);
  EXPECT_EQ(f->updnLiAX->Max(), 3276);
}

TEST_F(ScaleFormTest, MovingTheSliderSetsTheVolts) {
  Begin();
  auto f = Open();
  f->trkbarYRange->SetPosition(f->trkbarYRange->Max());
  EXPECT_EQ(f->labYPos->Caption(), "32760");
  EXPECT_EQ(f->edtYRangeV->Text(), "9.9977");
  EXPECT_EQ(f->updnAbAX->Max(), 32760);
  f->trkbarYRange->SetPosition(0);
  EXPECT_EQ(f->labYPos->Caption(), "9830");
  EXPECT_EQ(f->edtYRangeV->Text(), "2.9999");
  EXPECT_EQ(f->edtXRangeV->Text(), "5.0000");
}

TEST_F(ScaleFormTest, OkWritesTheDialogHeldToTenVolts) {
  Begin();
  auto f = Open();
  f->XRangeVolt = 12;  // as a loaded file may leave it
  f->updnAbAX->SetPosition(120);
  f->edtAbAX1->SetText("-40");
  f->updnLiAY->SetPosition(-7);
  f->radgrpLiAdPower->SetItemIndex(1);
  Type(*f, f->edtYRangeDist, "98.5");
  ASSERT_TRUE(f->SaveCalibration());
  EXPECT_EQ(Key("MarkMaxXVol"), 200000);
  EXPECT_EQ(Key("MarkMaxYVol"), 100000);
  EXPECT_DOUBLE_EQ(SystemParameters->GetFloat("ScanActualSizeY"), 98.5);
  EXPECT_DOUBLE_EQ(SystemParameters->GetFloat("MarkMaxY"), 98.5);
  EXPECT_EQ(Key("AberrationAdAX"), 120);
  EXPECT_EQ(Key("AberrationAdAX1"), -40);
  EXPECT_EQ(Key("LinearAdAY"), -7);
  EXPECT_EQ(Key("LinearAdPower"), 2);
  // Applied: the run-time values and the field follow the set.
  EXPECT_EQ(AberrationAdAX, 120);
  EXPECT_EQ(ScanSizeYUm, 98500);
  EXPECT_EQ(LimitValue, 16384);
}

TEST_F(ScaleFormTest, LimitValueAtTenVoltsIsTheLargestSixteenBitCode) {
  Begin();
  SystemParameters->SetInt("MarkMaxXVol", 200000);
  auto f = Open();
  EXPECT_EQ(f->labXPos->Caption(), "32768");
  ASSERT_TRUE(f->SaveCalibration());
  EXPECT_EQ(LimitValue, 32767);
  EXPECT_EQ(Key("LimitValue"), 32767);
}

TEST_F(ScaleFormTest, EachLockCopiesXIntoYWhenSetAndWhenCleared) {
  Begin();
  auto f = Open();
  struct Case { TCheckBox* box; std::vector<std::pair<TUpDown*, TUpDown*>> pairs; };
  const Case cases[] = {{f->chkboxAbXequalY, {{f->updnAbAX, f->updnAbAY}, {f->updnAbAX1, f->updnAbAY1}}},
                        {f->chkboxLiXequalY, {{f->updnLiAX, f->updnLiAY}}},
                        {f->chkboxGrXequalY, {{f->updnGrAX, f->updnGrAY}, {f->updnGrAX1, f->updnGrAY1}}}};
  for (const Case& c : cases) {
    int value = 11;
    for (auto [x, y] : c.pairs) x->SetPosition(value++);
    c.box->SetChecked(true);
    for (auto [x, y] : c.pairs) {
      EXPECT_FALSE(y->Enabled()) << y->Name();
      EXPECT_EQ(y->Position(), x->Position()) << y->Name();
      x->SetPosition(x->Position() + 5);
    }
    c.box->SetChecked(false);
    for (auto [x, y] : c.pairs) {
      EXPECT_TRUE(y->Enabled()) << y->Name();
      EXPECT_EQ(y->Position(), x->Position()) << y->Name();
    }
  }
}

TEST_F(ScaleFormTest, ATextThatIsNoNumberKeepsTheDialogOpenAndWritesNothing) {
  Begin();
  auto f = Open();
  testsupport::UiScript ui;
  ui.ExpectMessageBox("Input Error", kInputError, IDOK);
  Type(*f, f->edtXRangeDist, "1l0");
  EXPECT_EQ(f->ActiveControl(), f->edtXRangeDist);
  ui.Finish();
  // OK with the text still there: the box again, the dialog stays, no key changes.
  f->XRangeVolt = 8;
  const std::string before = SystemParameters->Text();
  ui.ExpectMessageBox("Input Error", kInputError, IDOK);
  f->SetModalResult(mrNone);
  f->bitbtnOK->Click();
  EXPECT_EQ(f->ModalResult(), mrNone);
  EXPECT_EQ(SystemParameters->Text(), before);
  // A gradient text that is no integer leaves its run-time value as it was.
  f->edtXRangeDist->SetText("110");
  AberrationGrAX = 3;
  ui.ExpectMessageBox("Input Error", kInputError, IDOK);
  Type(*f, f->edtGrAX, "x");
  EXPECT_EQ(AberrationGrAX, 3);
}

TEST_F(ScaleFormTest, CoefficientEditsActOnTheRunTimeValuesAndCancelPutsThemBack) {
  Begin();
  const double grBefore = AberrationGrAY1;
  testsupport::UiScript ui;
  ui.ExpectModal("光学校正", [](vcl::UiRequest& r) {
    auto* f = dynamic_cast<TScaleForm*>(r.component);
    f->radgrpAbAdPower->SetItemIndex(1);
    EXPECT_EQ(AberrationAdPower, 3);
    Type(*f, f->edtAbAX1, "70000");  // above the limit: the edit shows it, and acts so
    EXPECT_EQ(f->edtAbAX1->Text(), "16383");
    EXPECT_EQ(AberrationAdAX1, 16383);
    Type(*f, f->edtGrAY1, "-900");
    EXPECT_EQ(f->edtGrAY1->Text(), "-400");
    EXPECT_EQ(AberrationGrAY1, -400);
    f->updnGrAX->StepUp();  // the run-time value takes the position the field shows
    EXPECT_EQ(AberrationGrAX, 1);
    EXPECT_EQ(f->updnGrAX->Position(), 1);
    f->bitbtnCancel->Click();
    return int(f->ModalResult());
  });
  MainForm->MenuItem("mnuOpticalAdjust")->Click();
  EXPECT_EQ(AberrationAdPower, 2);
  EXPECT_EQ(AberrationAdAX1, 0);
  EXPECT_EQ(AberrationGrAY1, grBefore);
  EXPECT_EQ(Key("AberrationAdPower"), 2);
  EXPECT_TRUE(MainForm->timSleep->Enabled());
}

// Regression: a field showed its up-down's limit (16383 for 99999999, 400 for 99999) while
// its run-time value kept what was typed, and the squares marked with a mirror at the rail,
// laser on. Every field acts as it shows its value, in the squares and in System.Ini; at
// 10 V the held -X distortion still takes the square past the codes, and the check before
// the squares sees it through the correction.
TEST_F(ScaleFormTest, ATypedValuePastItsLimitActsAsTheFieldShowsIt) {
  Begin(kDeviceFiber);
  struct Case {
    const char* edit;
    const char* typed;
    const char* shown;
    std::function<double()> runTime;
    const char* key;
    const char* volts = "5";
    bool refused = false;
  };
  const Case cases[] = {
      {"edtAbAX1", "99999999", "16383", [] { return AberrationAdAX1; }, "AberrationAdAX1"},
      {"edtAbAX1", "20000", "16383", [] { return AberrationAdAX1; }, "AberrationAdAX1"},
      {"edtAbAY1", "-99999999", "-16383", [] { return AberrationAdAY1; }, "AberrationAdAY1"},
      // A typed range sets these limits from the rounded code; OK keeps them as start-up does.
      {"edtAbAX", "99999999", "16384", [] { return AberrationAdAX; }, "AberrationAdAX"},
      {"edtAbAY", "-20000", "-16384", [] { return AberrationAdAY; }, "AberrationAdAY"},
      {"edtLiAX", "99999", "1638", [] { return LinearAdAX; }, "LinearAdAX"},
      {"edtLiAY", "-99999", "-1638", [] { return double(LinearAdAY); }, "LinearAdAY"},
      {"edtGrAX", "99999", "400", [] { return AberrationGrAX; }, "AberrationGrAX"},
      {"edtGrAX1", "-99999", "-400", [] { return AberrationGrAX1; }, "AberrationGrAX1"},
      {"edtGrAY", "99999", "400", [] { return AberrationGrAY; }, "AberrationGrAY"},
      {"edtGrAY1", "99999", "400", [] { return AberrationGrAY1; }, "AberrationGrAY1"},
      {"edtAbAX1", "99999999", "16383", nullptr, "AberrationAdAX1", "10", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edit << " " << c.typed << " at " << c.volts << " V");
    const KeepSet keep;
    auto f = Open();
    f->Show();
    Type(*f, f->edtXRangeV, c.volts);
    Type(*f, f->edtYRangeV, c.volts);
    auto* edit = dynamic_cast<TEdit*>(f->FindComponent(c.edit));
    ASSERT_NE(edit, nullptr);
    TypeOver(edit, c.typed);
    testsupport::SystemKey(f->Widget(), Qt::Key_Tab);
    EXPECT_EQ(edit->Text(), c.shown);
    const double seen = MarkTheSquare(*f, c.runTime, c.refused);
    if (!c.refused) {
      EXPECT_EQ(seen, StrToInt(c.shown));
    }
    ExpectNoPointAtTheRail(!c.refused);
    EXPECT_EQ(StoredAfterOk(*f, c.key), c.shown);
  }
}

// Regression: the X=Y lock of the distortion group copied -X into the -Y field but left the
// -Y value the squares mark with behind it (0 while the field showed 1000). Set by a click, the
// lock acts on what the squares mark with, as the fields show it.
TEST_F(ScaleFormTest, TheDistortionLockActsOnWhatTheSquaresMarkWith) {
  Begin(kDeviceFiber);
  auto f = Open();
  f->Show();
  Type(*f, f->edtXRangeV, "5");
  Type(*f, f->edtYRangeV, "5");
  TypeOver(f->edtAbAX1, "1000");
  testsupport::SystemKey(f->Widget(), Qt::Key_Tab);
  ASSERT_EQ(AberrationAdAX1, 1000);
  ASSERT_EQ(AberrationAdAY1, 0);
  testsupport::SystemClick(f->chkboxAbXequalY->Widget(), QPoint(5, 5));
  ASSERT_TRUE(f->chkboxAbXequalY->Checked());
  EXPECT_EQ(f->edtAbAY1->Text(), "1000");
  EXPECT_EQ(MarkTheSquare(*f, [] { return AberrationAdAY1; }, false), 1000);
  ExpectNoPointAtTheRail(true);
}

// Regression: a calibration file's value past its limits (or 1e308) loaded without a box,
// OK stored it in System.Ini and every run until the next start marked with the mirror at
// the rail. Loaded by 调默认值 or 引入 it is held as start-up holds System.Ini, named in one
// box; a value that is no number ends the load at it, named in its box. Either way the
// field shows what acts, the square stays off the rail, and OK stores the held value.
TEST_F(ScaleFormTest, AFileValuePastItsLimitIsHeldAndNamedInOneBox) {
  Begin(kDeviceFiber);
  struct Case {
    bool import;  // else the factory default
    SystemIniKey key;
    const char* value;
    const char* edit;
    const char* shown;
    bool number = true;
  };
  const Case cases[] = {
      {false, "AberrationAdAX1", "99999999", "edtAbAX1", "0"},
      {true, "AberrationAdAX1", "1e308", "edtAbAX1", "0"},
      {true, "AberrationAdAX1", "20000", "edtAbAX1", "0"},  // past the 5 V range code
      {false, "AberrationAdAY", "-99999", "edtAbAY", "0"},
      {true, "LinearAdAX", "99999", "edtLiAX", "0"},
      {false, "AberrationGrAY1", "-99999", "edtGrAY1", "0"},
      {true, "MarkMaxXVol", "99999999", "edtXRangeV", "5.0000"},
      {true, "AberrationAdPower", "7", "edtAbAX", "0"},
      {false, "AberrationAdAX1", "NaN", "edtAbAX1", "0", false},
      {true, "AberrationGrAX", "text", "edtGrAX", "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.import ? "引入 " : "调默认值 ") << c.key.Name() << "=" << c.value);
    const KeepSet keep;
    std::string body;
    for (int key = 0; key < kCalibrationKeyCount; ++key) {
      const SystemIniKey name = kCalibrationKeys[key];
      body += std::string(name.Name()) + "=" +
              (name == c.key ? std::string(c.value) : FloatToStr(SystemParameterDefault(name))) + "\n";
    }
    const char* file = c.import ? "Lens.kzt" : "DefaultSystem.Ini";
    WriteKzt(file, body);
    const AnsiString path = ExePath + "INI\\" + file;
    auto f = Open();
    f->Show();
    {
      testsupport::UiScript ui;
      if (c.import)
        ui.Expect(vcl::UiKind::OpenDialog, "导入", kAny, [&](vcl::UiRequest& r) {
          r.value = path;
          return 1;
        });
      if (c.number)
        ui.ExpectMessageBox("警告", win::DisplayPath(path) + kHeldKeysTail + c.key.Name(), IDOK);
      else
        ui.Expect(vcl::UiKind::Exception, kAny, "'" + std::string(c.value) + "' is not a valid number (" + c.key.Name() + ")", 0);
      testsupport::SystemClick((c.import ? f->Button1 : f->btnLoadDefault)->Widget(), QPoint(5, 5));
    }
    auto* edit = dynamic_cast<TEdit*>(f->FindComponent(c.edit));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), c.shown);
    MarkTheSquare(*f, nullptr, false);
    ExpectNoPointAtTheRail(true);
    const AnsiString stored = StoredAfterOk(*f, c.key.Name());
    EXPECT_EQ(StrToFloat(stored), SystemParameterDefault(c.key)) << stored;
  }
}

// What no field holds, OK holds as start-up would, named in one box: a real size past 1000 mm.
TEST_F(ScaleFormTest, OkHoldsTheSetAsStartUpDoes) {
  Begin();
  auto f = Open();
  f->Show();
  TypeOver(f->edtXRangeDist, "5000");
  testsupport::SystemKey(f->Widget(), Qt::Key_Tab);
  testsupport::UiScript ui;
  ui.ExpectMessageBox("警告", "光学校正中以下参数超出允许范围，已改为默认值：ScanActualSizeX、MarkMaxX", IDOK);
  EXPECT_EQ(StoredAfterOk(*f, "ScanActualSizeX"), "110");
  EXPECT_EQ(IniValue("System.Ini", "Pass0", "MarkMaxX"), "110");
  EXPECT_EQ(ScanSizeXUm, 110000);
}

// Regression: with a field holding a bad text, 取消 answered "Input Error" and the dialog
// could not be left. 取消 (a click or Esc) leaves it at once, storing nothing.
TEST_F(ScaleFormTest, CancelLeavesTheDialogWhateverAFieldHolds) {
  Begin();
  const std::string before = SystemParameters->Text();
  for (const char* name : {"edtXRangeDist", "edtXRangeV", "edtAbAX1", "edtGrAY1", "edtLiAX"}) {
    for (const bool esc : {false, true}) {
      SCOPED_TRACE(testing::Message() << name << (esc ? " Esc" : " click"));
      testsupport::UiScript ui;  // no box
      ui.ExpectModal("光学校正", [&](vcl::UiRequest& r) {
        auto* f = dynamic_cast<TScaleForm*>(r.component);
        f->Show();
        auto* edit = dynamic_cast<TEdit*>(f->FindComponent(name));
        TypeOver(edit, "1x");
        if (esc)
          testsupport::SystemKey(f->Widget(), Qt::Key_Escape);
        else
          testsupport::SystemClick(f->bitbtnCancel->Widget(), QPoint(5, 5));
        EXPECT_EQ(f->ModalResult(), mrCancel);
        return int(f->ModalResult());
      });
      MainForm->MenuItem("mnuOpticalAdjust")->Click();
      ui.Finish();
      EXPECT_EQ(SystemParameters->Text(), before);
    }
  }
}

TEST_F(ScaleFormTest, OkFromTheMenuRefitsTheField) {
  Begin();
  testsupport::UiScript ui;
  ui.ExpectModal("光学校正", [](vcl::UiRequest& r) {
    auto* f = dynamic_cast<TScaleForm*>(r.component);
    Type(*f, f->edtXRangeDist, "150");
    f->bitbtnOK->Click();
    return int(f->ModalResult());
  });
  MainForm->MenuItem("mnuOpticalAdjust")->Click();
  EXPECT_EQ(FieldWidthUm, 150000);
  EXPECT_DOUBLE_EQ(SystemParameters->GetFloat("MarkMaxX"), 150);
}

TEST_F(ScaleFormTest, OneSquareTestMarksTheRangeCornersAndParks) {
  Begin();
  struct Case { const char* volts; int from, to; };
  for (const Case& c : {Case{"5", 16383, 49151}, Case{"10", 1, 65533}}) {
    auto f = Open();
    Type(*f, f->edtXRangeV, c.volts);
    Type(*f, f->edtYRangeV, c.volts);
    testsupport::ClearHardwareRecord();
    testsupport::UiScript ui;
    ui.ExpectMessageBox("警告", kTestQuestion, IDYES);
    f->bitbtnMarkTest->Click();
    EXPECT_EQ(LaserOnCount(), 1) << c.volts;
    ExpectSquareExtent(c.from, c.to);
    ExpectLaserOffAndParked();
    EXPECT_FALSE(f->bitbtnStop->Enabled());
  }
}

TEST_F(ScaleFormTest, NoToTheTestQuestionMarksNothing) {
  Begin();
  auto f = Open();
  testsupport::ClearHardwareRecord();
  testsupport::UiScript ui;
  ui.ExpectMessageBox("警告", kTestQuestion, IDNO);
  f->bitbtnAberTest->Click();
  EXPECT_EQ(GalvoCount(), 0);
  EXPECT_EQ(LaserOnCount(), 0);
}

TEST_F(ScaleFormTest, LinearTestMarksFiveSquaresAndPutsTheValuesBack) {
  Begin(kDeviceFiber);
  auto f = Open();
  LinearAdAX = 0.5;
  AberrationAdAY = 2;
  f->updnLiAX->SetPosition(30);
  f->updnAbAY->SetPosition(-50);
  testsupport::ClearHardwareRecord();
  testsupport::UiScript ui;
  ui.ExpectMessageBox("警告", kAny, IDYES);
  double seenLinear = 0;
  AtMessageProcessing(1, [&] { seenLinear = LinearAdAX; });
  f->bitbtnLinerTest->Click();
  EXPECT_EQ(seenLinear, 30);
  EXPECT_EQ(LaserOnCount(), 5);
  EXPECT_EQ(LinearAdAX, 0.5);
  EXPECT_EQ(AberrationAdAY, 2);
  ExpectLaserOffAndParked();
}

// Stop ends the loop after the square being marked; an exception from the window ends it
// at once. Either way the laser ends off, the mirrors parked and the values put back.
TEST_F(ScaleFormTest, StopOrAnExceptionEndsTheLinearTestParkedWithTheValuesBack) {
  Begin();
  for (const bool stop : {true, false}) {
    auto f = Open();
    f->updnAbAX->SetPosition(99);
    f->updnLiAX->SetPosition(25);
    testsupport::ClearHardwareRecord();
    testsupport::UiScript ui;
    ui.ExpectMessageBox("警告", kAny, IDYES);
    AtMessageProcessing(3, [&] {
      EXPECT_TRUE(f->bitbtnStop->Enabled());
      if (!stop) throw Exception("window failed");
      f->bitbtnStop->Click();
    });
    if (stop)
      f->bitbtnLinerTest->Click();
    else
      EXPECT_THROW(f->bitbtnLinerTest->Click(), Exception);
    vcl::SetProcessMessagesCallback(nullptr);
    EXPECT_EQ(LaserOnCount(), 1) << stop;
    EXPECT_FALSE(MarkingRun::StopAsked()) << stop;
    EXPECT_EQ(AberrationAdAX, 0) << stop;
    EXPECT_EQ(LinearAdAX, 0) << stop;
    EXPECT_FALSE(f->bitbtnStop->Enabled()) << stop;
    ExpectLaserOffAndParked();
  }
}

// Regression: during the test squares the test buttons and the pen button stayed live, and
// the squares' walk handles messages after each point: a second click opened the test
// question or the pen dialog from inside the run, the laser on and the mirrors still for as
// long as it stayed open. Clicked while a square is marked they open nothing and start
// nothing, and leaving a field with a bad text opens no input box then; the stop still ends
// the test after that square, laser off and mirrors parked.
TEST_F(ScaleFormTest, DuringTheTestSquaresOnlyTheStopButtonActs) {
  Begin(kDeviceFiber);
  auto f = Open();
  f->Show();
  testsupport::ClearHardwareRecord();
  testsupport::UiScript ui;  // the first click's question; any other box or form fails
  ui.ExpectMessageBox("警告", kTestQuestion, IDYES);
  int clickedWithLaserOn = 0;
  auto* field = f->edtXRangeDist->Widget()->findChild<QLineEdit*>();
  vcl::SetProcessMessagesCallback([&] {
    if (!LaserIsOn || clickedWithLaserOn++ != 0) return;
    for (TControl* c : std::initializer_list<TControl*>{f->bitbtnLinerTest, f->bitbtnMarkTest,
                                                         f->spbnParameterA})
      ClickOn(c);
    testsupport::SystemClick(field, QPoint(3, 3));
    EXPECT_EQ(f->ActiveControl(), f->edtXRangeDist);
    QTest::keyClick(field, Qt::Key_X);
    testsupport::SystemClick(f->bitbtnStop->Widget(), QPoint(5, 5));
    EXPECT_EQ(f->ActiveControl(), f->edtXRangeDist);  // its rule refused the text
  });
  testsupport::SystemClick(f->bitbtnLinerTest->Widget(), QPoint(5, 5));
  vcl::SetProcessMessagesCallback(nullptr);
  EXPECT_GT(clickedWithLaserOn, 0);
  EXPECT_EQ(LaserOnCount(), 1);
  EXPECT_FALSE(MarkingRunInProgress());
  EXPECT_FALSE(f->bitbtnStop->Enabled());
  ExpectLaserOffAndParked();
}

TEST_F(ScaleFormTest, ThePenButtonEditsTheDialogsOwnPenSet) {
  Begin();
  auto f = Open();
  CParameterArray* own = f->ScaleLayerMark->Pens;
  ASSERT_NE(own, LayerMarks[CurrentLayer]->Pens);
  testsupport::UiScript ui;
  ui.ExpectModal(kAny, [own](vcl::UiRequest& r) {
    auto* pen = dynamic_cast<TfrmMarkParaSet*>(r.component);
    EXPECT_NE(pen, nullptr);
    if (!pen) return int(mrCancel);
    EXPECT_EQ(pen->ParamSet, own);
    pen->BitBtn1->Click();
    return int(pen->ModalResult());
  });
  f->spbnParameterA->Click();
}

TEST_F(ScaleFormTest, NoToTheFactoryDefaultQuestionWritesNothing) {
  Begin();
  auto f = Open();
  f->updnAbAX->SetPosition(321);
  const std::string before = SystemParameters->Text();
  testsupport::UiScript ui;
  ui.ExpectMessageBox("警告", "\n该操作将改变系统的默认出厂设置！\n\n确定要继续吗？", IDNO);
  f->btnSetAsDefault->Click();
  EXPECT_EQ(SystemParameters->Text(), before);
  EXPECT_FALSE(FileExists(ExePath + "INI\\DefaultSystem.Ini"));
  ui.ExpectMessageBox("警告", kAny, IDYES);
  f->btnSetAsDefault->Click();
  EXPECT_EQ(IniValue("DefaultSystem.Ini", "Pass0", "AberrationAdAX"), "321");
  EXPECT_NE(IniValue("DefaultSystem.Ini", "Pass0", "SaveTime"), "<missing>");
}

TEST_F(ScaleFormTest, AKeyMissingFromTheFileTakesItsDefault) {
  Begin();
  WriteKzt("NoY.kzt", "MarkMaxXVol=160000\nMarkMaxX=120\nMarkMaxY=80\nAberrationAdPower=3\n"
                      "AberrationAdAX=15\n");
  auto f = Open();
  f->chkboxAbXequalY->SetChecked(true);
  const AnsiString path = ExePath + "INI\\NoY.kzt";
  testsupport::UiScript ui;
  ui.ExpectMessageBox("警告", win::DisplayPath(path) + kHeldKeysTail +
                                "MarkMaxYVol、AberrationAdAX1、AberrationAdAY、AberrationAdAY1、"
                                "LinearAdPower、AberrationGrAX、AberrationGrAX1、AberrationGrAY、"
                                "AberrationGrAY1、LinearAdAX、LinearAdAY",
                      IDOK);
  f->LoadCalibration(path);
  EXPECT_EQ(f->edtXRangeV->Text(), "8.0000");
  EXPECT_EQ(f->edtYRangeV->Text(), "5.0000");  // not the X range read before it
  EXPECT_EQ(f->edtXRangeDist->Text(), "120");
  EXPECT_EQ(f->radgrpAbAdPower->ItemIndex(), 1);
  EXPECT_EQ(AberrationAdPower, 3);
  EXPECT_EQ(f->updnAbAX->Position(), 15);
  EXPECT_EQ(f->edtAbAX1->Text(), "0");  // not "15"
  // The lock is cleared and its rule copies the X positions as loaded.
  EXPECT_FALSE(f->chkboxAbXequalY->Checked());
  EXPECT_EQ(f->updnAbAY->Position(), 15);
  EXPECT_TRUE(f->updnAbAY->Enabled());
}

// Regression: a calibration file broken off or missing a key loaded without a word, each
// missing coefficient at 0 (AberrationAdAX1 100 -> 0), and OK stored it; an empty key ended
// the load with a box. Loaded by 调默认值 or 引入, each key the file lacks or leaves empty
// takes its default, named in the load's one box as start-up names System.Ini's, and the rest
// is loaded: the fields, the squares and System.Ini after OK hold the file's values and those
// defaults.
TEST_F(ScaleFormTest, ACalibrationFileLackingKeysNamesThemAndTakesTheirDefaults) {
  Begin(kDeviceFiber);
  // What the file holds; the set the dialog opens on differs from it and from the defaults.
  struct Value {
    SystemIniKey key;
    double file, open;
  };
  const Value values[] = {
      {"AberrationAdPower", 3, 3},   {"AberrationAdAX", 30, 8},    {"AberrationAdAX1", 100, 9},
      {"AberrationAdAY", -40, 10},   {"AberrationAdAY1", -200, 11}, {"LinearAdPower", 2, 2},
      {"AberrationGrAX", 2, 12},     {"AberrationGrAX1", -3, 13},  {"AberrationGrAY", 4, 14},
      {"AberrationGrAY1", -5, 15},   {"LinearAdAX", 5, 16},        {"LinearAdAY", -6, 17}};
  std::string whole;
  {
    const KeepSet keep;
    for (const Value& v : values) SystemParameters->SetFloat(v.key, v.file);
    ASSERT_TRUE(SaveWholeSet(*SystemParameters, ExePath + "INI\\Whole.kzt"));
    whole = testsupport::ReadProgramFile("INI/Whole.kzt");
  }
  const auto without = [&](const char* line) {
    const auto at = whole.find(std::string("\n") + line);
    return whole.substr(0, at + 1) + whole.substr(whole.find('\n', at + 1) + 1);
  };
  const auto emptied = [&](const char* key) {
    const auto at = whole.find(std::string("\n") + key + "=") + std::strlen(key) + 2;
    return whole.substr(0, at) + whole.substr(whole.find('\n', at));
  };
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lacking;
  };
  const Case cases[] = {
      // Broken off inside the name of LinearAdAX, the keys after it lost.
      {"cut in half", whole.substr(0, whole.find("\nLinearAdAX=") + 1) + "LinearAd",
       {"AberrationAdPower", "AberrationAdAX", "AberrationAdAX1", "AberrationAdAY",
        "AberrationAdAY1", "AberrationGrAX", "AberrationGrAX1", "AberrationGrAY",
        "AberrationGrAY1", "LinearAdAX", "LinearAdAY"}},
      {"one key missing", without("AberrationAdAX1="), {"AberrationAdAX1"}},
      {"the range missing", without("MarkMaxXVol="), {"MarkMaxXVol"}},
      {"a mode missing", without("AberrationAdPower="), {"AberrationAdPower"}},
      {"an empty key", emptied("AberrationAdAY1"), {"AberrationAdAY1"}},
      {"whole", whole, {}},
  };
  for (const Case& c : cases) {
    for (const bool import : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (import ? " 引入" : " 调默认值"));
      const KeepSet keep;
      for (const Value& v : values) SystemParameters->SetFloat(v.key, v.open);
      ApplySystemParameters();
      const char* file = import ? "Lens.kzt" : "DefaultSystem.Ini";
      testsupport::WriteProgramFile(std::string("INI/") + file, c.text);
      const AnsiString path = ExePath + "INI\\" + file;
      const auto lacks = [&](SystemIniKey key) {
        return std::find(c.lacking.begin(), c.lacking.end(), key.Name()) != c.lacking.end();
      };
      const auto expected = [&](const Value& v) { return lacks(v.key) ? v.key.Row().value : v.file; };
      auto f = Open();
      f->Show();
      {
        testsupport::UiScript ui;  // no other box: an empty key no longer ends the load
        if (import)
          ui.Expect(vcl::UiKind::OpenDialog, "导入", kAny, [&](vcl::UiRequest& r) {
            r.value = path;
            return 1;
          });
        std::string names;
        for (const std::string& key : c.lacking) names += (names.empty() ? "" : "、") + key;
        if (!names.empty()) ui.ExpectMessageBox("警告", win::DisplayPath(path) + kHeldKeysTail + names, IDOK);
        testsupport::SystemClick((import ? f->Button1 : f->btnLoadDefault)->Widget(), QPoint(5, 5));
      }
      const struct {
        SystemIniKey key;
        TEdit* edit;
      } edits[] = {
          {"AberrationAdAX", f->edtAbAX},   {"AberrationAdAX1", f->edtAbAX1},
          {"AberrationAdAY", f->edtAbAY},   {"AberrationAdAY1", f->edtAbAY1},
          {"AberrationGrAX", f->edtGrAX},   {"AberrationGrAX1", f->edtGrAX1},
          {"AberrationGrAY", f->edtGrAY},   {"AberrationGrAY1", f->edtGrAY1},
          {"LinearAdAX", f->edtLiAX},       {"LinearAdAY", f->edtLiAY}};
      for (const Value& v : values)
        for (const auto& [key, edit] : edits)
          if (key == v.key) {
            EXPECT_EQ(edit->Text(), FloatToStr(expected(v))) << edit->Name();
          }
      EXPECT_EQ(f->radgrpAbAdPower->ItemIndex() + 2, expected(values[0]));
      EXPECT_EQ(f->radgrpLiAdPower->ItemIndex() + 1, expected(values[5]));
      // The run-time values while the square marks.
      std::vector<double> seen;
      MarkTheSquare(*f, [&] {
        for (double v : {double(AberrationAdPower), AberrationAdAX, AberrationAdAX1,
                         AberrationAdAY, AberrationAdAY1, double(LinearAdPower), AberrationGrAX,
                         AberrationGrAX1, AberrationGrAY, AberrationGrAY1, LinearAdAX,
                         double(LinearAdAY)})
          seen.push_back(v);
        return 0.0;
      }, false);
      ExpectNoPointAtTheRail(true);
      ASSERT_EQ(seen.size(), std::size(values));
      for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], expected(values[i])) << values[i].key.Name() << " while marking";
      }
      StoredAfterOk(*f, "MarkMaxXVol");
      for (const Value& v : values) {
        EXPECT_EQ(IniValue("System.Ini", "Pass0", v.key.Name()), FloatToStr(expected(v)))
            << v.key.Name() << " in System.Ini";
      }
    }
  }
}

TEST_F(ScaleFormTest, ALoadEndsAtAValueThatIsNoNumber) {
  Begin();
  WriteKzt("Bad.kzt", "MarkMaxXVol=120000\nMarkMaxYVol=120000\nMarkMaxX=90\nMarkMaxY=90\n"
                      "AberrationAdPower=2\nAberrationAdAX=7\nAberrationAdAX1=seven\n");
  // None of the keys (no factory default stored yet, or another file): nothing loads.
  WriteKzt("NoKeys.kzt", "SaveTime=2024-01-01 10:00:00\nLaserType=1\n");
  auto f = Open();
  f->LoadCalibration(ExePath + "INI\\NoKeys.kzt");  // silently nothing
  f->LoadCalibration(ExePath + "INI\\Absent.kzt");
  EXPECT_EQ(f->edtXRangeDist->Text(), "110");
  testsupport::UiScript ui;
  ui.Expect(vcl::UiKind::Exception, kAny, kAny, 0);
  f->LoadCalibration(ExePath + "INI\\Bad.kzt");
  EXPECT_EQ(f->edtXRangeV->Text(), "6.0000");
  EXPECT_EQ(f->updnAbAX->Position(), 7);
  EXPECT_EQ(f->edtAbAX1->Text(), "0");
  EXPECT_TRUE(f->TrackEnabled);
}

TEST_F(ScaleFormTest, AnExportedSetImportsBackEqual) {
  Begin();
  const std::string path = ExePath + "INI\\Lens.kzt";
  auto f = Open();
  Type(*f, f->edtXRangeV, "7.5");
  Type(*f, f->edtYRangeDist, "101.25");
  f->radgrpAbAdPower->SetItemIndex(1);
  f->radgrpLiAdPower->SetItemIndex(1);
  f->updnAbAX->SetPosition(44);
  f->updnAbAY->SetPosition(-45);
  f->edtAbAX1->SetText("12");
  f->edtAbAY1->SetText("-13");
  f->updnLiAX->SetPosition(101);
  f->updnLiAY->SetPosition(-102);
  f->edtGrAX->SetText("5");
  f->edtGrAX1->SetText("-6");
  f->updnGrAY->SetPosition(7);
  f->edtGrAY1->SetText("-8");
  testsupport::UiScript ui;
  ui.Expect(vcl::UiKind::SaveDialog, "保存", kAny, [&](vcl::UiRequest& r) {
    r.value = path;
    return 1;
  });
  f->Button2->Click();
  ui.Finish();
  const std::string exported = testsupport::ReadProgramFile("INI/Lens.kzt");
  EXPECT_NE(exported.find("SaveTime="), std::string::npos);
  EXPECT_FALSE(FileExists(path + ".~kzt"));
  const std::string set = SystemParameters->Text();
  const int limit = Key("LimitValue");

  auto g = Open();  // opened from the applied set; change everything, then import
  Type(*g, g->edtXRangeV, "3");
  g->radgrpAbAdPower->SetItemIndex(0);
  g->updnAbAX->SetPosition(0);
  g->edtGrAY1->SetText("0");
  ui.Expect(vcl::UiKind::OpenDialog, "导入", kAny, [&](vcl::UiRequest& r) {
    r.value = path;
    return 1;
  });
  g->Button1->Click();
  for (auto [a, b] : {std::pair{f->edtXRangeV, g->edtXRangeV}, {f->edtYRangeV, g->edtYRangeV},
                      {f->edtYRangeDist, g->edtYRangeDist}, {f->edtAbAX, g->edtAbAX},
                      {f->edtAbAY, g->edtAbAY}, {f->edtAbAX1, g->edtAbAX1},
                      {f->edtAbAY1, g->edtAbAY1}, {f->edtLiAX, g->edtLiAX},
                      {f->edtLiAY, g->edtLiAY}, {f->edtGrAX, g->edtGrAX},
                      {f->edtGrAX1, g->edtGrAX1}, {f->edtGrAY, g->edtGrAY},
                      {f->edtGrAY1, g->edtGrAY1}})
    EXPECT_EQ(b->Text(), a->Text()) << b->Name();
  EXPECT_EQ(g->radgrpAbAdPower->ItemIndex(), 1);
  EXPECT_EQ(g->radgrpLiAdPower->ItemIndex(), 1);
  ASSERT_TRUE(g->SaveCalibration());
  // The code labels differ by the slider's truncation (24570 typed, 24576 loaded).
  SystemParameters->SetInt("LimitValue", limit);
  EXPECT_EQ(SystemParameters->Text(), set);
}

}  // namespace
}  // namespace markcontrol_test
