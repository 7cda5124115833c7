// The pen parameter dialog: its form by device kind, the speed conversions, the limits per
// kind, choosing a section, what reaches the pen file, and the main window's command.
#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <memory>

#include "document/parameter_array.h"
#include "markcontrol/mark_para_set.h"
#include "marking/pen_set.h"
#include "tests/markcontrol/markcontrol_fixture.h"

namespace markcontrol_test {
namespace {

// Fixture that gives each test a fresh pen set named Pass0, filled with the pen defaults, and
// builds dialogs bound to it; later tests rely on those defaults, such as LaserPower 80 and
// BigAngleDelay 400.
class PenDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    pens_ = std::make_unique<CParameterArray>("Pass0");
    AddPenDefaults(*pens_);
  }
  // The dialog only holds a pointer to pens_, so it must not outlive the fixture. Tests set the
  // device globals before calling this, because the expectations below show the form being laid
  // out from them.
  std::unique_ptr<TfrmMarkParaSet> Dialog() {
    auto dialog = std::make_unique<TfrmMarkParaSet>(Application);
    dialog->ParamSet = pens_.get();
    return dialog;
  }
  // Shows the dialog modally, working it through answer; more adds what the dialog shows
  // while open. Returns the modal result.
  static int ShowWith(TfrmMarkParaSet& dialog, std::function<int(TfrmMarkParaSet&)> answer,
                      const std::function<void(testsupport::UiScript&)>& more = {}) {
    // The kAny modal expectation runs answer while the dialog is really open, so the checks and
    // clicks inside it see the live form; its return value becomes the modal result.
    testsupport::UiScript ui;
    ui.ExpectModal(kAny, [&](vcl::UiRequest&) { return answer(dialog); });
    // Extra expectations, such as message boxes the dialog raises, are added to the same script
    // before the modal loop starts.
    if (more) more(ui);
    return dialog.ShowModal();
  }
  // A key typed into a field, as the field's own widget gets it.
  static void KeyIn(TfrmMarkParaSet& d, TEdit* edit, int key) {
    d.SetActiveControl(edit);
    // The key goes to the QLineEdit inside the edit's widget, because that child is what receives
    // typed keys. A failed ASSERT here leaves only this helper, not the test.
    auto* line = edit->Widget()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(line, &press);
  }
  static void ClickOn(TButton& button) {
    QWidget* widget = button.Widget();
    const QPointF at(5, 5);
    // A click needs both press and release: the button acts on the release. The point (5, 5) is
    // just inside the button's corner.
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
  }
  static void Leave(TfrmMarkParaSet& d, TEdit* edit, const AnsiString& text) {
    d.SetActiveControl(edit);
    // Setting the text while the field is active and then clearing the active control makes the
    // field run its exit handling, as if the user had left it.
    edit->SetText(text);
    d.SetActiveControl(nullptr);
  }
  std::unique_ptr<CParameterArray> pens_;
};

TEST_F(PenDialogTest, FormFollowsTheDeviceKindAndItsControlFlags) {
  struct Case {
    BYTE device, hardCtrl, adjust;
    bool group, power, frequency, pulse, pulseEnabled;
    const char* powerCaption;
    const char* pulseCaption;
    const char* pulseHint;
  };
  // Each row gives the flags and the expected visibility, enabled state, captions and pulse hint.
  // For example, YAG with control flags 0 hides the whole power group, while flags 3 shows it with
  // a current caption and a frequency-bound pulse hint.
  const Case cases[] = {
      {kDeviceYag, 0, 1, false, false, false, false, true, "功率(%)", "脉宽(us)", ""},
      {kDeviceYag, 3, 1, true, true, true, true, true, "电流(A)", "脉宽(us)", "有效范围:1..1000000/频率"},
      {kDeviceYag, 1, 0, true, false, true, true, false, "功率(%)", "脉宽(us)", "禁止修改"},
      {kDeviceYag, 2, 1, true, true, false, false, true, "电流(A)", "脉宽(us)", ""},
      {kDeviceCo2, 0, 0, true, true, true, false, true, "功率(%)", "脉宽(us)", ""},
      {kDeviceFiber, 0, 0, true, true, true, true, false, "功率(%)", "占空比(%)", "有效范围:1..99"},
      {kDevicePci6208, 3, 1, false, true, true, true, true, "功率(%)", "脉宽(us)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "device " << int(c.device) << " flags " << int(c.hardCtrl));
    // These globals are read when the dialog is built, so they are set before each Dialog() call.
    ActiveDeviceType = c.device;
    HardCtrlFlag = c.hardCtrl;
    AdjustPlsWidth = c.adjust;
    auto d = Dialog();
    EXPECT_EQ(d->gbPower->Visible(), c.group);
    EXPECT_EQ(d->EdtLaserPower->Visible(), c.power);
    EXPECT_EQ(d->lbLaserPower->Visible(), c.power);
    EXPECT_EQ(d->EdtLaserQFreq->Visible(), c.frequency);
    EXPECT_EQ(d->EdtPulseWidth->Visible(), c.pulse);
    EXPECT_EQ(d->EdtPulseWidth->Enabled(), c.pulseEnabled);
    EXPECT_EQ(d->lbLaserPower->Caption(), c.powerCaption);
    EXPECT_EQ(d->lbPulseWidth->Caption(), c.pulseCaption);
    EXPECT_EQ(d->EdtPulseWidth->Hint(), c.pulseHint);
    // The basic group stays hidden for every kind and flag combination in the table.
    EXPECT_FALSE(d->gbBasic->Visible());
  }
  // The never shown group's fields have their captions all the same, each beside its field.
  auto d = Dialog();
  const std::pair<const char*, TEdit*> basic[] = {{"标刻步长", d->EdtPOnStep}, {"标刻延时", d->EdtPOnDelayMid},
                                                  {"空走步长", d->EdtPOffStep}, {"空走延时", d->EdtPOffDelay}};
  for (const auto& [caption, field] : basic) {
    SCOPED_TRACE(caption);
    const TLabel* label = nullptr;
    for (int i = 0; i < d->gbBasic->ControlCount(); ++i)
      if (auto* l = dynamic_cast<TLabel*>(d->gbBasic->Controls(i)); l && l->Caption() == caption) label = l;
    ASSERT_NE(label, nullptr);
    // The label's right edge may touch the field's left edge but not overlap it, since a < b + 1
    // means a <= b. The two tops may differ by up to 4 pixels.
    EXPECT_LT(label->Left() + label->Width(), field->Left() + 1);
    EXPECT_NEAR(label->Top(), field->Top(), 4);
  }
}

// The hints that name a limit take it from the kind's row; the others are fixed texts.
TEST_F(PenDialogTest, HintsNameTheLimitsOfTheKind) {
  struct Case {
    BYTE device;
    const char* power;
    const char* frequency;
  };
  const Case cases[] = {
      {kDeviceYag, "8A -- 25.5A", ""},
      {kDeviceCo2, "有效范围:1..99", "有效范围:500..20000"},
      {kDeviceFiber, "", "有效范围:20000..100000"},
      {kDevicePci6208, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.device));
    ActiveDeviceType = c.device;
    // Flags 3 is used so that the power and frequency fields are shown and carry their hints.
    HardCtrlFlag = 3;
    auto d = Dialog();
    EXPECT_EQ(d->EdtLaserPower->Hint(), c.power);
    EXPECT_EQ(d->EdtLaserQFreq->Hint(), c.frequency);
  }
}

TEST_F(PenDialogTest, SpeedsBecomeStepsAndDelays) {
  struct Case {
    double speed, mmPerCode;
    StepAndDelay mark, jump;
  };
  // Mark example: at 2500 mm/s, 10 µs covers 0.025 mm, which is 2.5 codes of 0.01 mm. That rounds
  // up to 3 codes, and 3 codes at 2.5 per 10 µs take 12 µs. At 200 mm/s and 0.0033 mm the rate is
  // about 0.61 codes per 10 µs, so the step is 1 and the delay is about 16.5 µs, stored as 16.
  const Case cases[] = {
      {2500, 0.01, {3, 12}, {7, 30}},      // 2.5 codes per 10 µs
      {2000, 0.01, {2, 10}, {6, 30}},      // a whole number of codes: the base delay
      {200, 0.0033, {1, 16}, {1, 30}},     // below one code per 10 µs
      {100, 0.035, {1, 350}, {1, 349}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    EXPECT_EQ(MarkSpeedSteps(c.speed, c.mmPerCode), c.mark);
    EXPECT_EQ(JumpSpeedSteps(c.speed, c.mmPerCode), c.jump);
  }
  const std::pair<const char*, double> fields[] = {
      {"9000", 7000}, {"7000", 7000}, {"", 1}, {"0", 1}, {"abc", 1}, {"250", 250}, {"0.5", 0.5}};
  for (const auto& [text, speed] : fields) EXPECT_EQ(SpeedFieldValue(text), speed) << text;
  // An exact comparison: with no scale set on either axis, the fallback is exactly 0.035.
  EXPECT_EQ(MeanMmPerCode(), 0.035);  // no field scale yet
  MmPerCodeX = 0.003, MmPerCodeY = 0.0036;
  // With a scale set, the value is the mean of the two axes: (0.003 + 0.0036) / 2 = 0.0033.
  EXPECT_DOUBLE_EQ(MeanMmPerCode(), 0.0033);
}

TEST_F(PenDialogTest, ShownSpeedsDecideTheHiddenStepsAndTypingRecomputesThem) {
  MmPerCodeX = MmPerCodeY = 0.0033;
  // Only a speed that differs from what its field shows makes the dialog recompute the hidden step
  // and delay. The jump values 77 and 44 therefore survive, while the mark values come from
  // MarkSpeedSteps(200, 0.0033), which gives 1 and 16.
  pens_->SetInt("Plaserspeed", 200);      // differs from the field's "100": recomputed
  pens_->SetInt("plaseroffspeed", 1000);  // same as the field's "1000": stored values stay
  pens_->SetFloat("POffStepLong", 77);
  pens_->SetInt("POffDelayMid", 44);
  auto d = Dialog();
  ShowWith(*d, [&](TfrmMarkParaSet& f) {
    EXPECT_EQ(f.EdtPOnStep->Text(), "1");
    EXPECT_EQ(f.EdtPOnDelayMid->Text(), "16");
    EXPECT_EQ(f.EdtPOffStep->Text(), "77");
    EXPECT_EQ(f.EdtPOffDelay->Text(), "44");
    EXPECT_EQ(f.EdtLaserPower->Text(), "80.0");
    // Typing 9000 recomputes at once, using the capped speed of 7000.
    f.leMarkSpeed->SetText("9000");
    const StepAndDelay fastest = MarkSpeedSteps(7000, 0.0033);
    EXPECT_EQ(f.EdtPOnStep->Text(), IntToStr(fastest.step));
    EXPECT_EQ(f.EdtPOnDelayMid->Text(), IntToStr(fastest.delayUs));
    // An empty jump speed counts as speed 1 when the delay is recomputed.
    f.leJumpSpeed->SetText("");
    EXPECT_EQ(f.EdtPOffDelay->Text(), IntToStr(JumpSpeedSteps(1, 0.0033).delayUs));
    return int(mrCancel);
  });
}

TEST_F(PenDialogTest, LimitsPerDeviceKind) {
  struct Case {
    BYTE device;
    LaserFieldTexts in, out;
    bool replaced;
  };
  // YAG holds power to 8..25.5 and frequency to at most 50000, and caps the pulse by a bound that
  // depends on the frequency: 100 becomes 73 at 13333 and 19 at 50000. Texts that are not numbers
  // fall back to 12, 2000 and 5. The result is true only when some field was replaced.
  const Case cases[] = {
      {kDeviceYag, {"10", "13333", "100"}, {"10", "13333", "73"}, true},
      {kDeviceYag, {"30", "60000", "100"}, {"25.5", "50000", "19"}, true},
      {kDeviceYag, {"7", "20000", "20"}, {"8", "20000", "20"}, true},
      {kDeviceYag, {"x", "", "?"}, {"12", "2000", "5"}, true},
      {kDeviceYag, {"10", "0", "3"}, {"10", "0", "0"}, true},
      {kDeviceYag, {"10", "20000", "20"}, {"10", "20000", "20"}, false},
      {kDeviceFiber, {"120", "10000", "40"}, {"100", "20000", "50"}, true},
      {kDeviceFiber, {"50", "200000", "50"}, {"50", "100000", "50"}, true},
      {kDeviceFiber, {"50", "30000", "50"}, {"50", "30000", "50"}, false},
      {kDeviceCo2, {"0", "30000", "7"}, {"1", "20000", "7"}, true},
      {kDeviceCo2, {"a", "100", "x"}, {"50", "500", "x"}, true},
      {kDevicePci6208, {"x", "y", "z"}, {"x", "y", "z"}, false},
      // The power is held at 1 % too, where the source would otherwise run at 50.
      {kDeviceFiber, {"0", "30000", "50"}, {"1", "30000", "50"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.device) << " " << c.in.power << "/" << c.in.frequency
                                    << "/" << c.in.pulse);
    LaserFieldTexts f = c.in;
    EXPECT_EQ(CheckPenLimits(c.device, f), c.replaced);
    EXPECT_EQ(f.power, c.out.power);
    EXPECT_EQ(f.frequency, c.out.frequency);
    EXPECT_EQ(f.pulse, c.out.pulse);
  }
}

// POnDelayEnd typed as 5000000 gave 5 s of laser at each polyline's end: a typed delay is
// held to the longest wait a pen may ask for, on every device kind.
TEST_F(PenDialogTest, TypedDelaysAreHeldToTheLongestWait) {
  // Any numeric delay above 100000 is cut to 100000, and the call returns true when at least one
  // field changed. 100000 itself and smaller values stay as they are, so the second set returns
  // false.
  DelayFieldTexts f{"400", "5000000", "100000", "x"};
  EXPECT_TRUE(CheckPenDelays(f));
  EXPECT_EQ(f.onDelayBef, "100000");
  EXPECT_EQ(f.bigAngleDelay, "400");
  EXPECT_EQ(f.longJumpDelay, "100000");
  EXPECT_EQ(f.onDelayEnd, "x");  // the field's exit handler keeps a text that is no number
  DelayFieldTexts kept{"0", "1", "99999", "100000"};
  EXPECT_FALSE(CheckPenDelays(kept));
}

TEST_F(PenDialogTest, AResetValueIsSavedAndNothingButAConfirmThatResetsNothingCloses) {
  HardCtrlFlag = 3;
  AdjustPlsWidth = 1;
  // With frequency 13333, a pulse of 100 is outside the YAG limit, so the first press of the exit
  // button must reset it to 73.
  pens_->SetInt("LaserPower", 10);
  pens_->SetInt("QFrequency", 13333);
  pens_->SetInt("PulseOcuS", 100);
  auto d = Dialog();
  ASSERT_EQ(ActiveDeviceType, kDeviceYag);
  const auto resetMessage = [](testsupport::UiScript& ui) {
    ui.Expect(vcl::UiKind::ShowMessage, kAny, "参数设置不当，自动复位为默认值", 0);
  };
  const int result = ShowWith(*d, [&](TfrmMarkParaSet& f) {
    EXPECT_EQ(f.EdtPulseWidth->Text(), "100");
    EXPECT_EQ(f.EdtLaserQFreq->Text(), "13333");
    // The first exit press replaces the out-of-range value, shows the reset message, writes the
    // section to the file at once and keeps the dialog open.
    ClickOn(*f.BitBtnExit);
    EXPECT_FALSE(ClosesAsTheLoopWould(f));
    EXPECT_EQ(f.EdtPulseWidth->Text(), "73");
    EXPECT_EQ(f.LimitReset, 1);
    TIniFile ini(ExePath + "INI\\LayerPaE.INI");
    EXPECT_EQ(ini.ReadString("Pass0", "PulseOcuS", ""), "73");  // already saved
    // Meanwhile Enter in a field, Esc, "取消" and the close box each ask to cancel, in vain.
    for (int way = 0; way < 4; ++way) {
      SCOPED_TRACE(way);
      if (way == 0) KeyIn(f, f.EdtLaserPower, Qt::Key_Return);
      if (way == 1) KeyIn(f, f.EdtLaserPower, Qt::Key_Escape);
      if (way == 2) ClickOn(*f.BitBtn1);
      if (way == 3) {
        QCloseEvent close;
        QApplication::sendEvent(f.Widget(), &close);
      }
      EXPECT_EQ(f.ModalResult(), mrCancel);
      EXPECT_FALSE(ClosesAsTheLoopWould(f));
    }
    // A second exit press finds nothing left to reset, so the dialog closes with mrOk and the set
    // keeps the reset value of 73.
    ClickOn(*f.BitBtnExit);
    EXPECT_TRUE(ClosesAsTheLoopWould(f));  // nothing to reset now
    return int(f.ModalResult());
  }, resetMessage);
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(pens_->GetInt("PulseOcuS"), 73);
}

// Enter was no key of the dialog: it is Cancel's, the default button, and stores nothing.
TEST_F(PenDialogTest, EnterInAFieldCancels) {
  ActiveDeviceType = kDevicePci6208;
  auto d = Dialog();
  EXPECT_EQ(ShowWith(*d, [&](TfrmMarkParaSet& f) {
    // Enter in a field acts as the default Cancel button. The typed 123 never reaches the set,
    // which keeps its default of 400, and no pen file is written.
    f.SetActiveControl(f.EdtBigADelay);
    f.EdtBigADelay->SetText("123");
    KeyIn(f, f.EdtBigADelay, Qt::Key_Return);
    EXPECT_TRUE(ClosesAsTheLoopWould(f));
    return int(f.ModalResult());
  }), mrCancel);
  EXPECT_EQ(pens_->GetInt("BigAngleDelay"), 400);
  EXPECT_EQ(File("INI/LayerPaE.INI"), "");
}

TEST_F(PenDialogTest, AFieldThatDoesNotConvertChangesNeitherTheSetNorTheFile) {
  ActiveDeviceType = kDevicePci6208;  // no limits to reset
  pens_->SetInt("POnDelayEnd", 321);
  auto d = Dialog();
  ShowWith(*d, [&](TfrmMarkParaSet& f) {
    Leave(f, f.EdtLaserPower, "55");
    // The field accepts 12.5 because it parses as a number, but storing it as an integer raises
    // the exception expected below. Exit therefore stays open, and Cancel still closes the dialog.
    Leave(f, f.EdtBigADelay, "12.5");  // a number, so the field lets it go
    EXPECT_EQ(f.EdtBigADelay->Text(), "12.5");
    EXPECT_FALSE(PressToClose(f, *f.BitBtnExit));
    EXPECT_TRUE(PressToClose(f, *f.BitBtn1));
    return int(f.ModalResult());
  }, [](testsupport::UiScript& ui) {
    ui.Expect(vcl::UiKind::Exception, kAny, "'12.5' is not a valid integer value.", 0);
  });
  // After the failed save, neither the typed power of 55 nor anything else has reached the set or
  // the file.
  EXPECT_EQ(pens_->GetFloat("LaserPower"), 80);
  EXPECT_EQ(pens_->GetInt("POnDelayEnd"), 321);
  EXPECT_EQ(File("INI/LayerPaE.INI"), "");
}

TEST_F(PenDialogTest, FieldsTakeDigitsAndLeaveAsPlainNumbers) {
  auto d = Dialog();
  ShowWith(*d, [&](TfrmMarkParaSet& f) {
    // The key filter passes digits, the dot and backspace, and zeroes every other character,
    // including minus, space and Enter.
    for (char key : {'5', '.', '\b', 'a', '-', ' ', '\r'}) {
      char k = key;
      f.EdtPOnStepKeyPress(f.EdtBigADelay, k);
      EXPECT_EQ(k, (key >= '0' && key <= '9') || key == '.' || key == '\b' ? key : 0) << int(key);
    }
    EXPECT_EQ(f.Modified, 0);
    // Leaving a field rewrites its text as a plain number, so "0050.50" becomes "50.5", and marks
    // the dialog modified.
    Leave(f, f.EdtPOnDelayEnd, "0050.50");
    EXPECT_EQ(f.EdtPOnDelayEnd->Text(), "50.5");
    EXPECT_EQ(f.Modified, 1);
    f.SetActiveControl(f.EdtPOnDelayBef);
    // A text that is not a number makes the field refuse to give up the focus.
    f.EdtPOnDelayBef->SetText("1..2");
    f.SetActiveControl(f.EdtBigADelay);  // refused: the focus stays
    EXPECT_EQ(f.ActiveControl(), f.EdtPOnDelayBef);
    return int(mrCancel);
  });
}

TEST_F(PenDialogTest, ChoosingASectionAsksToSaveUnsavedValuesFirst) {
  // Each answer starts from a fresh program folder that holds only a Pass2 section with LaserPower
  // 22.
  for (int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer);
    testsupport::ResetProgramFolder();
    CreateDir(ExePath + "INI");
    CParameterArray pass2("Pass2");
    AddPenDefaults(pass2);
    pass2.SetInt("LaserPower", 22);
    pass2.SaveToIni("", 0);
    pens_->SetSectionName("Pass0");
    auto d = Dialog();
    ShowWith(*d, [&](TfrmMarkParaSet& f) {
      EXPECT_EQ(f.cbLayerPaName->ItemIndex(), 0);
      EXPECT_EQ(f.Caption(), "参数：Pass0");
      Leave(f, f.EdtLaserPower, "33");
      // List index 2 names Pass2. Because the edited Pass0 value is unsaved, the save question
      // comes first. Yes writes 33 under Pass0, and No writes nothing.
      f.cbLayerPaName->Choose(2);
      EXPECT_EQ(f.Caption(), "参数：Pass2");
      EXPECT_EQ(f.EdtLaserPower->Text(), "22.0");
      // With either answer the dialog loads Pass2 into both the fields and the bound set, and
      // clears the modified flag.
      EXPECT_EQ(f.Modified, 0);
      return int(mrCancel);
    }, [answer](testsupport::UiScript& ui) {
      ui.ExpectMessageBox("问题", "当前参数已经改变，要保存它吗？", answer);
    });
    TIniFile ini(ExePath + "INI\\LayerPaE.INI");
    EXPECT_EQ(ini.ReadString("Pass0", "LaserPower", "<none>"), answer == IDYES ? "33" : "<none>");
    // Cancel keeps what the list loaded, under its name.
    EXPECT_EQ(pens_->GetSectionName(), "Pass2");
    EXPECT_EQ(pens_->GetInt("LaserPower"), 22);
  }
}

// Regression: Tab from a delay field reached the pen list without showing it there, so
// Down changed the pen unseen.
TEST_F(PenDialogTest, TabShowsThePenListHasTheFocusAndDownShowsTheNextPen) {
  CreateDir(ExePath + "INI");
  CParameterArray pass1("Pass1");
  AddPenDefaults(pass1);
  pass1.SetInt("LaserPower", 22);
  pass1.SaveToIni("", 0);
  auto d = Dialog();
  ShowWith(*d, [&](TfrmMarkParaSet& f) {
    QWidget* list = f.cbLayerPaName->Widget();
    f.SetActiveControl(f.EdtPOnDelayEnd);
    // Grabbed images of the list before and after Tab are compared, so that drawing the focus is
    // checked and not only where the focus is.
    const QImage unfocused = list->grab().toImage();
    testsupport::SystemKey(f.Widget(), Qt::Key_Tab);
    EXPECT_EQ(f.ActiveControl(), f.cbLayerPaName);
    const QImage focused = list->grab().toImage();
    EXPECT_FALSE(focused == unfocused) << "the pen list shows no focus";
    // Down on the focused list chooses the next pen, which loads Pass1. That pen must show in the
    // list, the caption and the fields.
    testsupport::SystemKey(f.Widget(), Qt::Key_Down);
    EXPECT_EQ(f.cbLayerPaName->Text(), "Pass1");
    EXPECT_EQ(f.Caption(), "参数：Pass1");
    EXPECT_EQ(f.EdtLaserPower->Text(), "22.0");
    EXPECT_FALSE(list->grab().toImage() == focused) << "the list does not show the pen it chose";
    return int(mrCancel);
  }, [](testsupport::UiScript& ui) {
    // Leaving a field counts as a change.
    ui.ExpectMessageBox("问题", "当前参数已经改变，要保存它吗？", IDNO);
  });
}

// A section that lacks keys is still the pen's: it shows, each key it lacks at its default,
// named in the box. One the file lacks names the set Pass0 and leaves the fields.
TEST_F(PenDialogTest, ASectionThatLacksKeysShowsAndOneTheFileLacksIsPass0) {
  // Pass4 has LaserPower but an empty POnDelayMid, so only POnDelayMid falls back to its default
  // of 30 and is listed in the message box.
  testsupport::WriteProgramFile("INI/LayerPaE.INI", "[Pass4]\nLaserPower=14\nPOnDelayMid=\n");
  auto d = Dialog();
  ShowWith(*d, [&](TfrmMarkParaSet& f) {
    f.cbLayerPaName->Choose(4);
    EXPECT_EQ(f.Caption(), "参数：Pass4");
    EXPECT_EQ(f.EdtLaserPower->Text(), "14.0");
    EXPECT_EQ(f.EdtPOnDelayMid->Text(), "30");
    // Index 5 names a section the file lacks. The set becomes Pass0, and the fields keep Pass4's
    // values.
    f.cbLayerPaName->Choose(5);
    EXPECT_EQ(f.Caption(), "参数：Pass0");
    EXPECT_EQ(f.EdtLaserPower->Text(), "14.0");
    return int(mrCancel);
  }, [](testsupport::UiScript& ui) {
    ui.Expect(vcl::UiKind::MessageBox, "参数", vcl::UiScript::kAny, [](vcl::UiRequest& r) {
      EXPECT_NE(r.text.find("\nPass4 POnDelayMid= -> 30\n"), AnsiString::npos) << r.text;
      EXPECT_EQ(r.text.find("LaserPower"), AnsiString::npos) << r.text;
      return IDOK;
    });
  });
  EXPECT_EQ(pens_->GetSectionName(), "Pass0");
}

TEST_F(PenDialogTest, BitmapModeOffersTheBitmapFilesSectionsAndSavesThere) {
  // The bitmap file holds two sections, and NoName is the second, which is why it is expected at
  // index 1.
  testsupport::WriteProgramFile("INI/LayerPaBmpE.ini", "[BmpDefaultA]\nLaserPower=1\n[NoName]\n");
  pens_->SetSectionName("NoName");
  auto d = Dialog();
  d->BitmapMode = 1;
  ShowWith(*d, [&](TfrmMarkParaSet& f) {
    EXPECT_EQ(f.cbLayerPaName->Items->Count(), 2);
    EXPECT_EQ(f.cbLayerPaName->ItemIndex(), 1);
    // Saving in bitmap mode writes the set's defaults, such as LaserPower 80, under NoName in the
    // bitmap file, and leaves the pen file empty.
    f.spbnSaveClick(f.spbnSave);
    return int(mrCancel);
  });
  TIniFile ini(ExePath + "INI\\LayerPaBmpE.ini");
  EXPECT_EQ(ini.ReadString("NoName", "LaserPower", ""), "80");
  EXPECT_EQ(File("INI/LayerPaE.INI"), "");
}

}  // namespace
}  // namespace markcontrol_test
