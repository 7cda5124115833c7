// The controls of the main window and its dialogs: which values set from code run their
// handlers, speed-button groups, buttons and modal results, status-bar panels, the spin
// edit's limits, hints, focus and exceptions from handlers.
#include <gtest/gtest.h>

#include <cctype>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "platform/vcl/vcl.h"
#include "tests/support/ui_script.h"

namespace {

// Each test gets a form with no owner. Controls built with Make are owned by that form and are
// freed when the fixture ends.
class ControlsTest : public testing::Test {
 protected:
  ControlsTest() {
    testsupport::EnsureApplication();
    // The application title is the caption that the exception box is expected to carry.
    Application->SetTitle("Brevix");
  }
  TForm form{nullptr};

  // Ownership always goes to the form and only the parent varies, so a button placed in a panel is
  // still freed by the form.
  template <typename C>
  C* Make(TWinControl* parent = nullptr) {
    auto* c = new C(&form);
    c->SetParent(parent ? parent : &form);
    return c;
  }
};

// A press carries the left button and a move carries none. sendEvent delivers synchronously, so
// the control's handlers have already run when it returns.
void SendMouse(TControl* control, QEvent::Type type, int x, int y) {
  const QPointF local(x, y);
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, local, control->Widget()->mapToGlobal(local),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(control->Widget(), &event);
}

// Each case builds a control, counts the runs of the handler the class library would run
// and sets a value from code; value set twice must not run it twice.
struct FromCodeCase {
  // PrintTo shows this text in failures, and it is also turned into the test's name.
  const char* what;
  // Builds its controls on the form, sets values from code and returns the handler runs it
  // counted. Some cases weight the runs so that one total shows which handlers ran.
  std::function<int(ControlsTest&, TForm&)> run;
  int expected;
};

// Without this, gtest would print the case as raw bytes.
void PrintTo(const FromCodeCase& c, std::ostream* os) { *os << c.what; }

class FromCodeTest : public ControlsTest, public testing::WithParamInterface<FromCodeCase> {
 public:
  template <typename C>
  C* MakeOn(TForm& f) {
    auto* c = new C(&f);
    c->SetParent(&f);
    return c;
  }
};

TEST_P(FromCodeTest, RunsTheHandlerWhereTheClassLibraryDoes) {
  // Each case uses the fixture's form, which owns and later frees every control the case builds.
  EXPECT_EQ(GetParam().run(*this, form), GetParam().expected) << GetParam().what;
}

int EditText(ControlsTest&, TForm& f) {
  auto* e = new TEdit(&f);
  int n = 0;
  e->OnChange = [&n](TObject*) { ++n; };
  // The second SetText with the same text changes nothing and runs no OnChange.
  e->SetText("abc");
  e->SetText("abc");
  EXPECT_EQ(e->Text(), "abc");
  return n;
}

int CheckBoxChecked(ControlsTest&, TForm& f) {
  auto* c = new TCheckBox(&f);
  int n = 0;
  c->OnClick = [&n](TObject*) { ++n; };
  // OnClick runs on each real change: on, then unchanged, then off gives 2.
  c->SetChecked(true);
  c->SetChecked(true);
  c->SetChecked(false);
  return n;  // two changes
}

int RadioButtonChecked(ControlsTest&, TForm& f) {
  auto* a = new TRadioButton(&f);
  auto* b = new TRadioButton(&f);
  a->SetParent(&f);
  b->SetParent(&f);
  int n = 0;
  a->OnClick = [&n](TObject*) { ++n; };
  b->OnClick = [&n](TObject*) { n += 10; };
  a->SetChecked(true);
  b->SetChecked(true);  // turns a off without running a's OnClick
  EXPECT_FALSE(a->Checked());
  // Unchecking b from code runs nothing, so the total stays at 1 + 10.
  b->SetChecked(false);
  return n;
}

int RadioGroupItemIndex(ControlsTest&, TForm& f) {
  auto* g = new TRadioGroup(&f);
  g->SetParent(&f);
  g->Items->Add("one");
  g->Items->Add("two");
  int n = 0;
  // Adding ItemIndex + 1 makes the total show which indexes were clicked, not only how often.
  g->OnClick = [&n, g](TObject*) { n += g->ItemIndex() + 1; };
  g->SetItemIndex(1);   // n = 2
  g->SetItemIndex(1);   // no change
  g->SetItemIndex(-1);  // unchecks without a click
  EXPECT_FALSE(g->Buttons(1)->Checked());
  g->SetItemIndex(0);   // n = 3
  g->Buttons(1)->Click();  // as the user clicks: n = 5
  EXPECT_EQ(g->ItemIndex(), 1);
  return n;
}

int ComboBoxIndexAndText(ControlsTest&, TForm& f) {
  auto* c = new TComboBox(&f);
  c->Items->Add("a");
  c->Items->Add("b");
  int n = 0;
  c->OnChange = [&n](TObject*) { ++n; };
  c->OnClick = [&n](TObject*) { n += 10; };
  // Neither SetItemIndex nor SetText from code runs a handler. Only Choose does, which gives 10 +
  // 1.
  c->SetItemIndex(1);
  c->SetText("free text");
  EXPECT_EQ(c->Text(), "free text");
  // Text equal to an item selects that item.
  c->SetText("a");
  EXPECT_EQ(c->ItemIndex(), 0);
  c->Choose(1);  // as the user: OnClick and OnChange
  return n;
}

int ListBoxItemIndex(ControlsTest&, TForm& f) {
  auto* l = new TListBox(&f);
  l->Items->Add("a");
  int n = 0;
  l->OnClick = [&n](TObject*) { ++n; };
  l->SetItemIndex(0);
  // An index past the end leaves no line selected rather than throwing. Neither call runs OnClick.
  l->SetItemIndex(5);
  EXPECT_EQ(l->ItemIndex(), -1);
  return n;
}

int SpinEditValue(ControlsTest&, TForm& f) {
  auto* s = new TCSpinEdit(&f);
  int n = 0;
  s->OnChange = [&n](TObject*) { ++n; };
  s->SetValue(4);
  s->SetValue(4);
  return n;
}

int SpeedButtonDown(ControlsTest&, TForm& f) {
  auto* b = new TSpeedButton(&f);
  b->SetParent(&f);
  // Without a group index the button would not stay down. SetDown from code runs no OnClick.
  b->SetGroupIndex(1);
  int n = 0;
  b->OnClick = [&n](TObject*) { ++n; };
  b->SetDown(true);
  EXPECT_TRUE(b->Down());
  return n;
}

int PageControlActivePage(ControlsTest&, TForm& f) {
  auto* p = new TPageControl(&f);
  p->SetParent(&f);
  auto* one = new TTabSheet(&f);
  auto* two = new TTabSheet(&f);
  one->SetPageControl(p);
  two->SetPageControl(p);
  int n = 0;
  p->OnChange = [&n](TObject*) { ++n; };
  // Switching pages from code runs no OnChange and hides the page that was left.
  p->SetActivePage(two);
  EXPECT_EQ(p->ActivePageIndex(), 1);
  EXPECT_FALSE(one->Visible());
  return n;
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FromCodeTest,
    testing::Values(FromCodeCase{"TEdit Text", EditText, 1}, FromCodeCase{"TCheckBox Checked", CheckBoxChecked, 2},
                    FromCodeCase{"TRadioButton Checked", RadioButtonChecked, 11},
                    FromCodeCase{"TRadioGroup ItemIndex", RadioGroupItemIndex, 5},
                    FromCodeCase{"TComboBox ItemIndex/Text", ComboBoxIndexAndText, 11},
                    FromCodeCase{"TListBox ItemIndex", ListBoxItemIndex, 0},
                    FromCodeCase{"TCSpinEdit Value", SpinEditValue, 1},
                    FromCodeCase{"TSpeedButton Down", SpeedButtonDown, 0},
                    FromCodeCase{"TPageControl ActivePage", PageControlActivePage, 0}),
    [](const testing::TestParamInfo<FromCodeCase>& info) {
      std::string name;
      // Only letters and digits are kept, so "TComboBox ItemIndex/Text" becomes
      // "TComboBoxItemIndexText", a valid test name.
      for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

TEST_F(ControlsTest, SpeedButtonGroupsAreExclusiveAndReportDownUpClick) {
  std::vector<std::string> log;
  TSpeedButton* b[3];
  for (int i = 0; i < 3; ++i) {
    b[i] = Make<TSpeedButton>();
    // Buttons are 23 wide and 25 apart.
    b[i]->SetBounds(i * 25, 0, 23, 22);
    b[i]->SetGroupIndex(1);
    const std::string id = std::to_string(i);
    b[i]->OnMouseDown = [&log, id](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("down" + id); };
    b[i]->OnMouseUp = [&log, id](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("up" + id); };
    b[i]->OnClick = [&log, id](TObject*) { log.push_back("click" + id); };
  }
  // MouseDown and MouseUp are called directly, with the press at (5,5) and the release at (x,5).
  auto click = [](TSpeedButton* button, int x = 5) {
    button->MouseDown(mbLeft, TShiftState{ssLeft}, 5, 5);
    button->MouseUp(mbLeft, TShiftState(), x, 5);
  };
  click(b[0]);
  // OnClick follows OnMouseUp, and the pressed button of a group stays down.
  EXPECT_EQ(log, (std::vector<std::string>{"down0", "up0", "click0"}));
  EXPECT_TRUE(b[0]->Down());
  click(b[1]);
  EXPECT_TRUE(b[1]->Down());
  EXPECT_FALSE(b[0]->Down());
  click(b[1]);  // the down one stays down without AllowAllUp, and still clicks
  EXPECT_TRUE(b[1]->Down());
  EXPECT_EQ(log.back(), "click1");
  // Without AllowAllUp, the group's only down button cannot be raised from code either.
  b[1]->SetDown(false);
  EXPECT_TRUE(b[1]->Down());

  b[2]->SetAllowAllUp(true);  // for the whole group
  EXPECT_TRUE(b[0]->AllowAllUp());
  // With AllowAllUp set, clicking the down button raises it.
  click(b[1]);
  EXPECT_FALSE(b[1]->Down());
  // Released outside: no click, no change.
  log.clear();
  // The release at x = 40 lies past the 23-pixel width.
  click(b[2], 40);
  EXPECT_EQ(log, (std::vector<std::string>{"down2", "up2"}));
  EXPECT_FALSE(b[2]->Down());

  // Without a group a button never stays down; disabled it runs nothing.
  auto* plain = Make<TSpeedButton>();
  plain->SetBounds(0, 30, 23, 22);
  plain->SetDown(true);
  EXPECT_FALSE(plain->Down());
  int clicks = 0;
  plain->OnClick = [&clicks](TObject*) { ++clicks; };
  plain->SetEnabled(false);
  click(plain);
  EXPECT_EQ(clicks, 0);
  plain->SetEnabled(true);
  // Through the window system.
  SendMouse(plain, QEvent::MouseButtonPress, 3, 3);
  SendMouse(plain, QEvent::MouseButtonRelease, 3, 3);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ButtonSetsTheModalResultBeforeItsOnClick) {
  auto* ok = Make<TButton>();
  ok->SetModalResult(mrOk);
  TModalResult seen = -1;
  // The form's ModalResult is already set when OnClick runs.
  ok->OnClick = [&](TObject*) { seen = form.ModalResult(); };
  ok->Click();
  EXPECT_EQ(seen, mrOk);
  // A button without a modal result puts mrNone back, as the class library does.
  auto* other = Make<TButton>();
  other->Click();
  EXPECT_EQ(form.ModalResult(), mrNone);

  // Enter and Esc reach the Default and Cancel buttons.
  auto* cancel = Make<TButton>();
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  ok->SetDefault(true);
  // Esc reaches the Cancel button and Enter the Default button, and each sets its modal result.
  // PressShortCut reports whether a button took the key.
  EXPECT_TRUE(form.PressShortCut(VK_ESCAPE));
  EXPECT_EQ(form.ModalResult(), mrCancel);
  EXPECT_TRUE(form.PressShortCut(VK_RETURN));
  EXPECT_EQ(form.ModalResult(), mrOk);
  ok->SetEnabled(false);
  // A disabled Default button does not take Enter.
  EXPECT_FALSE(form.PressShortCut(VK_RETURN));
}

TEST_F(ControlsTest, AModalFormIsWorkedThroughItsButtons) {
  testsupport::UiScript script;
  form.SetCaption("Settings");
  auto* ok = Make<TButton>();
  ok->SetModalResult(mrOk);
  auto* edit = Make<TEdit>();
  // The script stands in for the user while the modal loop for this caption runs: it types into
  // the edit and clicks OK.
  script.ExpectModal("Settings", [&](vcl::UiRequest&) {
    edit->SetText("12");
    ok->Click();
    return form.ModalResult();
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(edit->Text(), "12");
}

TEST_F(ControlsTest, AnExceptionInAButtonHandlerReachesTheExceptionBox) {
  testsupport::UiScript script;
  // The thrown message is shown with a full stop added, under the application title.
  script.Expect(vcl::UiKind::Exception, "Brevix", "Invalid pen number.", 0);
  form.Show();
  auto* button = Make<TButton>();
  button->OnClick = [](TObject*) { throw Exception("Invalid pen number"); };
  SendMouse(button, QEvent::MouseButtonPress, 5, 5);
  SendMouse(button, QEvent::MouseButtonRelease, 5, 5);
  // No expected dialog is left over, so the box was shown. Mouse capture is released even though
  // the click ended in an exception.
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_FALSE(button->MouseCapture());
}

TEST_F(ControlsTest, StatusBarPanelsHoldTextWidthAndAlignment) {
  auto* bar = Make<TStatusBar>();
  bar->SetBounds(0, 280, 400, 19);
  TStatusPanel* first = bar->Panels->Add();
  first->SetWidth(120);
  first->SetText("X: 10.000");
  TStatusPanel* second = bar->Panels->Add();
  second->SetWidth(80);
  second->SetAlignment(taCenter);
  second->SetText("\xbe\xcd\xd0\xf7");
  ASSERT_EQ(bar->Panels->Count(), 2);
  EXPECT_EQ((*bar->Panels)[0]->Text(), "X: 10.000");
  EXPECT_EQ(bar->Panels->Items(1)->Alignment(), taCenter);
  // Panel rectangles are in bar coordinates and are as high as the bar, 19.
  EXPECT_EQ(bar->PanelRect(0), Rect(0, 0, 120, 19));
  EXPECT_EQ(bar->PanelRect(1), Rect(120, 0, 400, 19));  // the last takes the rest
  // Index 2 is past the two panels.
  EXPECT_THROW(bar->Panels->Items(2), EInvalidOperation);
  // Painting runs with both panels in place, the centred one included, before Clear empties the
  // list.
  bar->Repaint();
  bar->Panels->Clear();
  EXPECT_EQ(bar->Panels->Count(), 0);
}

TEST_F(ControlsTest, SpinEditClampsItsValue) {
  auto* spin = Make<TCSpinEdit>();
  int changes = 0;
  spin->OnChange = [&changes](TObject*) { ++changes; };
  spin->SetValue(-7);  // no limits while MinValue == MaxValue
  EXPECT_EQ(spin->Value(), -7);
  spin->SetMaxValue(100);  // new limits leave the value as it is
  spin->SetMinValue(1);
  EXPECT_EQ(spin->Value(), -7);
  struct Case { int set; int expected; };
  // 101 and 0 are held to 100 and 1. -5 also gives 1, the value already held, so it runs no
  // OnChange.
  for (const Case c : {Case{50, 50}, Case{101, 100}, Case{0, 1}, Case{-5, 1}, Case{100, 100}}) {
    spin->SetValue(c.set);
    EXPECT_EQ(spin->Value(), c.expected) << c.set;
  }
  spin->SetIncrement(30);
  spin->SetValue(80);
  // With increment 30, 80 would become 110, which is held to 100. StepDown then gives 100 - 30 =
  // 70.
  spin->StepUp();
  EXPECT_EQ(spin->Value(), 100);
  spin->StepDown();
  EXPECT_EQ(spin->Value(), 70);
  spin->SetMaxValue(60);
  // Lowering MaxValue did not clamp the value. Setting it again holds 70 to 60, and Text shows
  // that.
  spin->SetValue(spin->Value());
  EXPECT_EQ(spin->Text(), "60");
  EXPECT_EQ(changes, 9);  // -7, 50, 100, 1, 100, 80, 100, 70, 60
}

TEST_F(ControlsTest, ApplicationHintIsTheNearestHintUpTheParents) {
  form.Show();
  auto* panel = Make<TPanel>();
  panel->SetBounds(0, 0, 200, 100);
  // The text before '|' is the short hint; Application->Hint receives the part after it.
  panel->SetHint("Tools|Drawing tools");
  // This button has no hint of its own, so the panel's hint is used.
  auto* inner = Make<TSpeedButton>(panel);
  inner->SetBounds(5, 5, 23, 22);
  auto* own = Make<TSpeedButton>(panel);
  own->SetBounds(40, 5, 23, 22);
  own->SetHint("Zoom");
  auto* bare = Make<TLabel>();
  bare->SetBounds(0, 150, 50, 13);

  std::vector<AnsiString> hints;
  // OnHint runs only when Application->Hint changes.
  Application->OnHint = [&hints](TObject*) { hints.push_back(Application->Hint()); };
  SendMouse(inner, QEvent::MouseMove, 3, 3);
  SendMouse(inner, QEvent::MouseMove, 4, 4);  // unchanged: no OnHint
  SendMouse(own, QEvent::MouseMove, 3, 3);
  // Neither the label nor the form has a hint, so Application->Hint becomes empty.
  SendMouse(bare, QEvent::MouseMove, 3, 3);
  Application->OnHint = nullptr;
  EXPECT_EQ(hints, (std::vector<AnsiString>{"Drawing tools", "Zoom", ""}));
  EXPECT_EQ(GetShortHint(panel->Hint()), "Tools");
}

TEST_F(ControlsTest, FocusMovesSynchronouslyWithExitBeforeEnter) {
  form.Show();  // a hidden form's controls cannot take the focus
  auto* a = Make<TEdit>();
  auto* b = Make<TEdit>();
  std::vector<std::string> log;
  a->OnEnter = [&log](TObject*) { log.push_back("enter a"); };
  a->OnExit = [&log](TObject*) { log.push_back("exit a"); };
  b->OnEnter = [&log](TObject*) { log.push_back("enter b"); };
  a->SetFocus();
  b->SetFocus();
  // Both handlers run inside SetFocus, with a's exit before b's enter.
  EXPECT_EQ(log, (std::vector<std::string>{"enter a", "exit a", "enter b"}));
  EXPECT_TRUE(b->Focused());
  EXPECT_EQ(form.ActiveControl(), b);
  a->SetEnabled(false);
  // A disabled control refuses the focus with an exception.
  EXPECT_THROW(a->SetFocus(), EInvalidOperation);
  delete b;  // a freed control is no longer the active one
  EXPECT_EQ(form.ActiveControl(), nullptr);
}

TEST_F(ControlsTest, OwnerDrawnListBoxDrawsEachVisibleItem) {
  auto* list = Make<TListBox>();
  list->SetBounds(0, 0, 100, 40);
  list->SetStyle(lbOwnerDrawFixed);
  list->SetItemHeight(16);
  for (const char* s : {"red", "green", "blue", "black"}) list->Items->Add(s);
  std::vector<std::pair<int, bool>> drawn;
  list->OnDrawItem = [&](TWinControl*, int index, TRect r, TOwnerDrawState state) {
    // FillRect uses the brush the canvas has when the handler runs. For the selected line that
    // gives clHighlight at (5,20).
    drawn.push_back({index, state.Contains(odSelected)});
    list->Canvas->FillRect(r);
  };
  list->SetItemIndex(1);
  list->Widget()->grab();  // paints
  EXPECT_EQ(drawn, (std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {2, false}}));
  EXPECT_EQ(list->Canvas->Pixels(5, 20), ColorToRGB(clHighlight));
  int clicks = 0;
  list->OnClick = [&clicks](TObject*) { ++clicks; };
  list->MouseDown(mbLeft, TShiftState{ssLeft}, 5, 35);
  list->MouseUp(mbLeft, TShiftState(), 5, 35);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(clicks, 1);
}

// Each row: list of five lines, presses (line, shift) in order, then the selected lines and
// the focused line.
struct MultiSelectCase {
  const char* what;
  bool extended;
  std::vector<std::pair<int, TShiftState>> presses;
  std::vector<int> selected;
  int focused;
};

TEST_F(ControlsTest, MultiSelectListBoxPressesFollowTheClassLibrary) {
  // ssLeft is part of every press state because the button is held.
  const TShiftState plain{ssLeft}, ctrl{ssLeft, ssCtrl}, shift{ssLeft, ssShift};
  const TShiftState ctrlShift{ssLeft, ssCtrl, ssShift};
  // In extended mode the anchor is the line of the last press without Shift. Shift keeps only the
  // range from the anchor, while Ctrl+Shift adds that range to the selection. In simple mode each
  // press toggles its line. In every row, the focused line is the last one pressed.
  const MultiSelectCase cases[] = {
      {"plain press selects only its line", true, {{1, plain}, {3, plain}}, {3}, 3},
      {"ctrl toggles", true, {{1, plain}, {3, ctrl}, {4, ctrl}, {3, ctrl}}, {1, 4}, 3},
      {"shift selects from the anchor", true, {{1, plain}, {3, shift}}, {1, 2, 3}, 3},
      {"shift replaces the selection", true, {{4, plain}, {0, ctrl}, {1, shift}}, {0, 1}, 1},
      {"ctrl+shift adds the range", true, {{0, plain}, {4, ctrl}, {2, ctrlShift}}, {0, 2, 3, 4}, 2},
      {"simple multi-select toggles", false, {{1, plain}, {3, plain}, {1, plain}}, {3}, 1},
  };
  for (const MultiSelectCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto* list = Make<TListBox>();
    list->SetBounds(0, 0, 100, 100);
    list->SetItemHeight(16);
    for (const char* s : {"a", "b", "c", "d", "e"}) list->Items->Add(s);
    // ExtendedSelect decides which rule set the presses follow: extended for the first five rows,
    // simple for the last.
    list->SetMultiSelect(true);
    list->SetExtendedSelect(c.extended);
    int clicks = 0;
    list->OnClick = [&clicks](TObject*) { ++clicks; };
    for (const auto& [line, state] : c.presses) {
      // y = line * 16 + 4 falls inside the chosen line. Earlier lists left at the same place play
      // no part, because the calls go straight to this list.
      list->MouseDown(mbLeft, state, 5, line * 16 + 4);
      list->MouseUp(mbLeft, TShiftState(), 5, line * 16 + 4);
    }
    std::vector<int> selected;
    for (int i = 0; i < list->Items->Count(); ++i)
      if (list->Selected(i)) selected.push_back(i);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(list->SelCount(), static_cast<int>(c.selected.size()));
    EXPECT_EQ(list->ItemIndex(), c.focused);
    // Every press runs one OnClick, whether it selects or deselects.
    EXPECT_EQ(clicks, static_cast<int>(c.presses.size()));
  }
}

TEST_F(ControlsTest, ListBoxSelectedFromCodeAndAcrossLineChanges) {
  auto* list = Make<TListBox>();
  for (const char* s : {"a", "b", "c"}) list->Items->Add(s);
  // Single selection: Selected is the ItemIndex line; SelCount is not available.
  list->SetSelected(2, true);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(list->SelCount(), -1);
  list->SetSelected(2, false);
  // Deselecting the ItemIndex line clears ItemIndex.
  EXPECT_EQ(list->ItemIndex(), -1);

  list->SetMultiSelect(true);
  int clicks = 0;
  list->OnClick = [&clicks](TObject*) { ++clicks; };
  list->SetSelected(0, true);
  list->SetSelected(2, true);
  list->SetItemIndex(1);  // moves the focus only
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(list->Selected(0));
  EXPECT_FALSE(list->Selected(1));
  EXPECT_EQ(list->SelCount(), 2);
  list->Items->Add("d");
  // A new line starts unselected and leaves the count as it was.
  EXPECT_FALSE(list->Selected(3));
  EXPECT_EQ(list->SelCount(), 2);
  // Unlike SetItemIndex, both Selected and SetSelected throw for an index outside the lines.
  EXPECT_THROW(list->Selected(4), EStringListError);
  EXPECT_THROW(list->SetSelected(-1, true), EStringListError);
  // Clearing drops both the selection and the focus; the new line "x" starts unselected.
  list->Items->Clear();
  list->Items->Add("x");
  EXPECT_EQ(list->SelCount(), 0);
  EXPECT_EQ(list->ItemIndex(), -1);

  // Selected lines are drawn highlighted.
  list->SetBounds(0, 0, 100, 40);
  list->Items->Add("y");
  list->SetSelected(1, true);
  list->Widget()->grab();
  EXPECT_NE(list->Canvas->Pixels(50, 4), ColorToRGB(clHighlight));
  EXPECT_EQ(list->Canvas->Pixels(50, 20), ColorToRGB(clHighlight));
}

TEST_F(ControlsTest, BitBtnKindsSetCaptionModalResultAndKeys) {
  auto* ok = Make<TBitBtn>();
  // The kind also gives the modal result and makes bkOK the Default button and bkCancel the Cancel
  // button. That is why Enter and Esc reach them without SetDefault or SetCancel.
  ok->SetKind(bkOK);
  auto* cancel = Make<TBitBtn>();
  cancel->SetKind(bkCancel);
  EXPECT_EQ(ok->Caption(), "OK");
  EXPECT_EQ(cancel->Caption(), "Cancel");
  EXPECT_TRUE(form.PressShortCut(VK_RETURN));
  EXPECT_EQ(form.ModalResult(), mrOk);
  EXPECT_TRUE(form.PressShortCut(VK_ESCAPE));
  EXPECT_EQ(form.ModalResult(), mrCancel);
}

TEST_F(ControlsTest, ScrollBoxHoldsALargerChildAtNegativeOffsets) {
  auto* box = Make<TScrollBox>();
  box->SetBounds(0, 0, 200, 150);
  auto* paint = new TPaintBox(&form);
  paint->SetParent(box);
  // The box neither moves nor shrinks the child; its widget gets exactly the given geometry.
  paint->SetBounds(-300, -100, 2000, 1500);
  EXPECT_EQ(paint->Widget()->geometry(), QRect(-300, -100, 2000, 1500));
  EXPECT_EQ(box->ControlCount(), 1);
}

}  // namespace

namespace {

TEST_F(ControlsTest, AlignedControlsShareTheClientAreaAndFollowItsSize) {
  form.SetBounds(0, 0, 400, 300);
  auto* tools = Make<TPanel>();
  tools->SetHeight(30);
  // Each aligned control takes its strip from the room left: the top panel 30 rows, the status bar
  // its 19 rows at the bottom, the right panel 100 columns between them, and the client the rest,
  // 300 by 251.
  tools->SetAlign(alTop);
  auto* status = Make<TStatusBar>();
  status->SetAlign(alBottom);
  auto* right = Make<TPanel>();
  right->SetWidth(100);
  right->SetAlign(alRight);
  auto* canvas = Make<TScrollBox>();
  canvas->SetAlign(alClient);
  EXPECT_EQ(tools->BoundsRect(), Rect(0, 0, 400, 30));
  EXPECT_EQ(status->BoundsRect(), Rect(0, 281, 400, 300));
  EXPECT_EQ(right->BoundsRect(), Rect(300, 30, 400, 281));
  EXPECT_EQ(canvas->BoundsRect(), Rect(0, 30, 300, 281));

  right->SetWidth(150);  // a new width keeps the edge and gives the rest to the client
  // The right edge stays at 400, so the panel's left edge moves to 250.
  EXPECT_EQ(right->BoundsRect(), Rect(250, 30, 400, 281));
  EXPECT_EQ(canvas->BoundsRect(), Rect(0, 30, 250, 281));
  form.SetBounds(0, 0, 500, 400);
  // The client is 500 - 150 = 350 wide, and its bottom is 400 - 19 = 381.
  EXPECT_EQ(canvas->BoundsRect(), Rect(0, 30, 350, 381));
  tools->Hide();
  // The hidden top panel gives its 30 rows back to the client.
  EXPECT_EQ(canvas->BoundsRect(), Rect(0, 0, 350, 381));

  // A menu bar takes the top of the form; the client area starts below it.
  auto* menu = new TMainMenu(&form);
  auto* file = new TMenuItem(&form);
  file->SetCaption("&File");
  menu->Items->Add(file);
  form.SetMenu(menu);
  const int bar = form.Height() - form.ClientHeight();
  EXPECT_GT(bar, 0);
  // Bounds stay in client coordinates, starting at 0, while the widget sits bar pixels lower,
  // below the menu bar. The client is bar rows shorter.
  EXPECT_EQ(canvas->BoundsRect(), Rect(0, 0, 350, 381 - bar));
  EXPECT_EQ(canvas->Widget()->geometry().top(), bar);
}

}  // namespace

namespace {

TEST_F(ControlsTest, PageControlTabsFollowTabVisibleAndTheUsersChoice) {
  auto* pages = Make<TPageControl>();
  pages->SetBounds(0, 0, 300, 200);
  TTabSheet* sheet[3];
  for (int i = 0; i < 3; ++i) {
    sheet[i] = new TTabSheet(&form);
    sheet[i]->SetName("ts" + IntToStr(i));
    sheet[i]->SetCaption("Page " + IntToStr(i));
    sheet[i]->SetPageControl(pages);
  }
  EXPECT_EQ(pages->PageCount(), 3);
  EXPECT_EQ(pages->ActivePage(), sheet[0]);
  sheet[1]->SetTabVisible(false);
  // A hidden tab has an empty rectangle.
  EXPECT_EQ(pages->TabRect(1), TRect());
  const TRect third = pages->TabRect(2);
  EXPECT_EQ(third.Left, pages->TabRect(0).Right);  // the hidden tab takes no room

  std::vector<std::string> log;
  bool allow = false;
  pages->OnChanging = [&](TObject*, bool& ok) {
    log.push_back("changing");
    ok = allow;
  };
  pages->OnChange = [&](TObject*) { log.push_back("change"); };
  // On the first press OnChanging refuses, so nothing changes and OnChange does not run.
  pages->MouseDown(mbLeft, TShiftState{ssLeft}, third.Left + 2, 5);
  EXPECT_EQ(pages->ActivePage(), sheet[0]);
  allow = true;
  pages->MouseDown(mbLeft, TShiftState{ssLeft}, third.Left + 2, 5);
  pages->MouseUp(mbLeft, TShiftState(), third.Left + 2, 5);
  EXPECT_EQ(pages->ActivePage(), sheet[2]);
  EXPECT_TRUE(sheet[2]->Visible());
  EXPECT_FALSE(sheet[0]->Visible());
  // OnChange runs once, only for the allowed switch.
  EXPECT_EQ(log, (std::vector<std::string>{"changing", "changing", "change"}));
  // A page without a tab can still be made active from code.
  pages->SetActivePage(sheet[1]);
  EXPECT_EQ(pages->ActivePageIndex(), 1);
  // Deleting the active sheet removes it from the control and makes sheet 0 active.
  delete sheet[1];
  EXPECT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->ActivePage(), sheet[0]);
}

TEST_F(ControlsTest, ImageListDrawsItsPicturesWithTransparency) {
  TImageList images(nullptr);
  images.SetWidth(4);
  images.SetHeight(4);
  TBitmap picture;
  picture.SetSize(4, 4);  // white
  picture.Canvas->SetPixels(1, 1, clRed);
  // AddMasked returns the new picture's index; white pixels become transparent.
  EXPECT_EQ(images.AddMasked(&picture, clWhite), 0);
  TBitmap target;
  target.SetSize(8, 8);
  target.Canvas->Brush->Color = clBlue;
  target.Canvas->FillRect(Rect(0, 0, 8, 8));
  images.Draw(target.Canvas, 2, 2, 0);
  // Drawn at (2,2), picture pixel (1,1) lands at (3,3).
  EXPECT_EQ(target.Canvas->Pixels(3, 3), clRed);
  EXPECT_EQ(target.Canvas->Pixels(2, 2), clBlue);  // transparent
  images.Draw(target.Canvas, 0, 0, 5);             // no such picture: nothing
  EXPECT_EQ(images.Count(), 1);
}

TEST_F(ControlsTest, AMenuFreedBeforeItsFormLeavesNoMenuBar) {
  auto* menu = new TMainMenu(nullptr);
  form.SetMenu(menu);
  // A menu bar takes room even when the menu has no items.
  EXPECT_GT(form.Height(), form.ClientHeight());
  delete menu;
  // Freeing the menu detaches it from the form, and the client area grows back to the full height.
  EXPECT_EQ(form.Menu(), nullptr);
  EXPECT_EQ(form.Height(), form.ClientHeight());
}

}  // namespace
