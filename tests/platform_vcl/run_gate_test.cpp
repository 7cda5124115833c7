// The run gate as the window system's input reaches it: while a run is in progress a form's
// presses, choices, double clicks, shortcuts and key handlers change nothing unless the gate
// names them, and while the laser is on no box, form or dialog opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/vcl.h"
#include "tests/support/ui_script.h"

namespace {

bool gRunning = false;
bool gLaserOn = false;
bool gEndsAtEscape = false;
int gStops = 0;

// A shown form "GateForm" with one control of each kind; every handler logs its name. The
// gate names the form's "stop" and its Esc.
class RunGateTest : public testing::Test {
 public:
  RunGateTest() {
    testsupport::EnsureApplication();
    Application->SetTitle("Brevix");
    vcl::RunGate gate;
    gate.runInProgress = [] { return gRunning; };
    gate.laserOn = [] { return gLaserOn; };
    gate.runsDuringRun = [](const AnsiString& form, const AnsiString& command) {
      return form == "GateForm" && (command == "stop" || command == "Esc");
    };
    gate.stopRun = [] { ++gStops; };
    gate.escapeStopsRun = [] { return gEndsAtEscape; };
    previous_ = vcl::SetRunGate(gate);
    Build();
  }
  ~RunGateTest() override {
    vcl::SetRunGate(previous_);
    gRunning = gLaserOn = gEndsAtEscape = false;
    gStops = 0;
  }

  template <typename C>
  C* Make(const char* name, int left, int top, TWinControl* parent = nullptr) {
    auto* c = new C(&form);
    c->SetName(name);
    c->SetParent(parent ? parent : &form);
    c->SetLeft(left);
    c->SetTop(top);
    return c;
  }
  TNotifyEvent Logs(const char* name) {
    return [this, name](TObject*) { log.push_back(name); };
  }

  void Build() {
    form.SetName("GateForm");
    form.SetBounds(0, 0, 600, 400);
    auto* menu = new TMainMenu(&form);
    form.SetMenu(menu);
    auto* save = new TMenuItem(&form);
    save->SetName("save");
    save->SetCaption("Save");
    save->SetShortCut(static_cast<TShortCut>(scCtrl | 'S'));
    save->OnClick = Logs("save");
    menu->Items->Add(save);
    start = Make<TButton>("start", 0, 0);
    start->SetModalResult(mrOk);
    start->OnClick = Logs("start");
    ok = Make<TButton>("ok", 80, 0);
    ok->SetDefault(true);
    ok->OnClick = Logs("ok");
    stop = Make<TButton>("stop", 160, 0);
    stop->OnClick = Logs("stop");
    toggle = Make<TSpeedButton>("toggle", 240, 0);
    toggle->SetGroupIndex(1);
    toggle->SetAllowAllUp(true);
    toggle->OnClick = Logs("toggle");
    check = Make<TCheckBox>("check", 0, 40);
    check->OnClick = Logs("check");
    mode = Make<TRadioGroup>("mode", 0, 70);
    mode->Items->Add("one");
    mode->Items->Add("two");
    mode->SetItemIndex(0);
    mode->OnClick = Logs("mode");
    field = Make<TEdit>("field", 200, 40);
    field->OnKeyPress = [this](TObject*, char&) { log.push_back("field key"); };
    panel = Make<TPanel>("panel", 200, 70);
    panel->OnDblClick = Logs("panel");
    updn = Make<TUpDown>("updn", 340, 40);
    updn->SetMax(10);
    updn->OnClick = Logs("updn");
    choice = Make<TComboBox>("choice", 340, 80);
    choice->SetStyle(csDropDownList);
    choice->Items->Add("a");
    choice->Items->Add("b");
    choice->Items->Add("c");
    choice->SetItemIndex(0);
    choice->OnChange = Logs("choice");
    lines = Make<TListBox>("lines", 340, 120);
    for (const char* line : {"a", "b", "c"}) lines->Items->Add(line);
    lines->OnClick = Logs("lines");
    slider = Make<TTrackBar>("slider", 0, 200);
    slider->SetMax(10);
    slider->OnChange = Logs("slider");
    form.SetKeyPreview(true);
    form.OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) {
      log.push_back("key " + ShortCutToText(ShortCut(key, shift)));
      if (key == VK_F5 || key == VK_ESCAPE) key = 0;
    };
    form.Show();
  }

  TForm form{nullptr};
  TButton *start, *ok, *stop;
  TSpeedButton* toggle;
  TCheckBox* check;
  TRadioGroup* mode;
  TEdit* field;
  TPanel* panel;
  TUpDown* updn;
  TComboBox* choice;
  TListBox* lines;
  TTrackBar* slider;
  std::vector<std::string> log;

 private:
  vcl::RunGate previous_;
};

void MouseAt(TControl* control, QEvent::Type type, QPoint at = QPoint(3, 3)) {
  QWidget* w = control->Widget();
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

void ClickAt(TControl* control, QPoint at = QPoint(3, 3)) {
  MouseAt(control, QEvent::MouseButtonPress, at);
  MouseAt(control, QEvent::MouseButtonRelease, at);
}

void KeyTo(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(widget, key, modifiers);
}

// One command as the operator gives it, and what of its control's state it changes (none
// where empty).
struct Command {
  const char* what;
  std::function<void(RunGateTest&)> give;
  std::function<int(RunGateTest&)> state;
};

constexpr std::nullptr_t NoState = nullptr;

const Command kRefused[] = {
    {"a button's click", [](RunGateTest& t) { ClickAt(t.start); },
     [](RunGateTest& t) { return t.form.ModalResult(); }},
    {"Space on a button", [](RunGateTest& t) { KeyTo(t.start->Widget(), Qt::Key_Space); },
     [](RunGateTest& t) { return t.form.ModalResult(); }},
    {"Enter on the default button", [](RunGateTest& t) { KeyTo(t.form.Widget(), Qt::Key_Return); }, NoState},
    {"a toggle's click", [](RunGateTest& t) { ClickAt(t.toggle); },
     [](RunGateTest& t) { return int(t.toggle->Down()); }},
    {"a check box's click", [](RunGateTest& t) { ClickAt(t.check); },
     [](RunGateTest& t) { return int(t.check->Checked()); }},
    {"a radio group's button", [](RunGateTest& t) { ClickAt(t.mode->Buttons(1)); },
     [](RunGateTest& t) { return t.mode->ItemIndex(); }},
    {"a menu shortcut", [](RunGateTest& t) { KeyTo(t.form.Widget(), Qt::Key_S, Qt::ControlModifier); }, NoState},
    {"a key the form previews", [](RunGateTest& t) { KeyTo(t.form.Widget(), Qt::Key_F5); }, NoState},
    {"a field's key handler", [](RunGateTest& t) { KeyTo(t.field->Widget()->findChild<QLineEdit*>(), Qt::Key_X); },
     NoState},
    {"a double click",
     [](RunGateTest& t) {
       MouseAt(t.panel, QEvent::MouseButtonDblClick);
       MouseAt(t.panel, QEvent::MouseButtonRelease);
     },
     NoState},
    {"an up-down's arrow", [](RunGateTest& t) { ClickAt(t.updn); },
     [](RunGateTest& t) { return int(t.updn->Position()); }},
    {"a list's choice", [](RunGateTest& t) { KeyTo(t.choice->Widget()->findChild<QComboBox*>(), Qt::Key_Down); },
     [](RunGateTest& t) { return t.choice->ItemIndex(); }},
    {"a list box's pick", [](RunGateTest& t) { ClickAt(t.lines, QPoint(5, t.lines->ItemRect(1).Top + 3)); },
     [](RunGateTest& t) { return t.lines->ItemIndex(); }},
    {"a slider's move", [](RunGateTest& t) { KeyTo(t.slider->Widget()->findChild<QSlider*>(), Qt::Key_Right); },
     [](RunGateTest& t) { return t.slider->Position(); }},
};

TEST_F(RunGateTest, DuringARunTheOperatorsCommandsChangeNothing) {
  for (const Command& c : kRefused) {
    SCOPED_TRACE(c.what);
    log.clear();
    form.SetModalResult(mrNone);
    gRunning = true;
    const int before = c.state ? c.state(*this) : 0;
    c.give(*this);
    EXPECT_TRUE(log.empty()) << log.front();
    if (c.state) { EXPECT_EQ(c.state(*this), before); }
    // The same command once the run has ended.
    gRunning = false;
    c.give(*this);
    EXPECT_FALSE(log.empty());
    if (c.state) { EXPECT_NE(c.state(*this), before); }
  }
}

TEST_F(RunGateTest, DuringARunTheNamedStopsRunAndFieldsKeepTheirKeys) {
  gRunning = true;
  ClickAt(stop);
  KeyTo(form.Widget(), Qt::Key_Escape);
  EXPECT_EQ(log, (std::vector<std::string>{"stop", "key Esc"}));
  // Typing is the field's own: refused is only its handler.
  log.clear();
  KeyTo(field->Widget()->findChild<QLineEdit*>(), Qt::Key_7);
  EXPECT_EQ(field->Text(), "7");
  EXPECT_TRUE(log.empty());
}

// A run that ends at Esc wherever it is pressed (an axis move): the gate asks its stop before
// any window sees the key, so neither the form's key handler nor a focused field gets it; a
// run that does not, or no run, leaves the key to the window.
TEST_F(RunGateTest, EscEndsARunThatEndsAtEscBeforeAnyWindowSeesIt) {
  struct Case {
    const char* what;
    bool running, endsAtEscape;
  };
  for (const Case& c : {Case{"an axis move", true, true}, Case{"another run", true, false},
                        Case{"no run", false, true}}) {
    SCOPED_TRACE(c.what);
    gRunning = c.running;
    gEndsAtEscape = c.endsAtEscape;
    gStops = 0;
    log.clear();
    testsupport::SystemKey(form.Widget(), Qt::Key_Escape);
    KeyTo(field->Widget()->findChild<QLineEdit*>(), Qt::Key_Escape);
    const bool taken = c.running && c.endsAtEscape;
    EXPECT_EQ(gStops, taken ? 2 : 0);
    const std::vector<std::string> seen = {"key Esc", "key Esc"};
    EXPECT_EQ(log, taken ? std::vector<std::string>() : seen);
  }
}

// Each interaction that would block with the laser on gets nobody's answer and never shows;
// with the laser off the same one reaches the script.
TEST_F(RunGateTest, WithTheLaserOnNoBoxFormOrDialogOpens) {
  TForm dialog(nullptr);
  dialog.SetCaption("Pens");
  bool shown = false;
  dialog.OnShow = [&shown](TObject*) { shown = true; };
  TOpenDialog open(nullptr);
  gLaserOn = true;
  {
    testsupport::UiScript none;  // anything shown fails
    EXPECT_EQ(Application->MessageBox("Continue?", "Warning", MB_YESNO), IDNO);
    EXPECT_EQ(Application->MessageBox("Done", "Info", MB_OK), IDOK);
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_FALSE(open.Execute());
    AnsiString value = "1";
    EXPECT_FALSE(InputQuery("Count", "How many?", value));
  }
  EXPECT_FALSE(shown);
  EXPECT_FALSE(dialog.Visible());

  gLaserOn = false;
  testsupport::UiScript ui;
  ui.ExpectMessageBox("Warning", "Continue?", IDYES);
  ui.ExpectModal("Pens", [](vcl::UiRequest&) { return int(mrOk); });
  EXPECT_EQ(Application->MessageBox("Continue?", "Warning", MB_YESNO), IDYES);
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_TRUE(shown);
}

}  // namespace
