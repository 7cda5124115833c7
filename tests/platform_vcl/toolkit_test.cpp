// What every desktop toolkit does and the forms rely on, worked through Qt events: lists
// scroll, modal forms open centred and on the screen, no press survives a modal form, a
// text field keeps its editing keys, paint boxes keep what code drew, captions and the
// borderless sample window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSpinBox>
#include <QWindow>
#include <QWheelEvent>

#include <vector>

#include "platform/vcl/vcl.h"
#include "platform/vcl/vcl_inspect.h"
#include "platform/vcl/vcl_memo.h"
#include "tests/support/ui_script.h"

namespace {

class ToolkitTest : public testing::Test {
 protected:
  ToolkitTest() {
    testsupport::EnsureApplication();
    Application->SetTitle("Brevix");
  }
  ~ToolkitTest() override { Application->SetMainForm(nullptr); }

  template <typename C>
  C* Make(TWinControl* parent, int left, int top, int width, int height) {
    auto* c = new C(&form);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
  }
  // The form's main menu with one top-level item of this caption; returns that item.
  TMenuItem* MenuGroup(const char* caption) {
    auto* menu = new TMainMenu(&form);
    auto* group = new TMenuItem(&form);
    group->SetCaption(caption);
    menu->Items->Add(group);
    form.SetMenu(menu);
    return group;
  }
  TForm form{nullptr};
};

void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(widget, &press);
}

void Wheel(QWidget* widget, int delta) {
  const QPointF at(5, 5);
  QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &wheel);
}

void Mouse(QWidget* widget, QEvent::Type type, int x, int y) {
  const QPointF at(x, y);
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// ---- Lists scroll ------------------------------------------------------------------------

TEST_F(ToolkitTest, ListWithMoreLinesThanItShowsScrollsByBarWheelAndKeys) {
  auto* list = Make<TListBox>(&form, 0, 0, 120, 80);  // 5 lines of 16 pixels
  for (int i = 0; i < 4; ++i) list->Items->Add("line " + IntToStr(i));
  EXPECT_FALSE(list->ScrollBarShown());
  Wheel(list->Widget(), -120);  // nothing to scroll
  EXPECT_EQ(list->TopIndex(), 0);
  for (int i = 4; i < 20; ++i) list->Items->Add("line " + IntToStr(i));
  ASSERT_TRUE(list->ScrollBarShown());
  vcl::ListView view;
  ASSERT_TRUE(vcl::ViewList(list, view));
  EXPECT_EQ(view.rows, 20);
  EXPECT_EQ(view.shown, 5);
  EXPECT_TRUE(view.scrolls);
  // The lines leave the bar's strip free, and a press there picks no line.
  EXPECT_LT(list->ItemRect(0).Right, 120);
  EXPECT_EQ(list->ItemAtPos(Point(118, 5), true), -1);

  Wheel(list->Widget(), -120);  // a notch towards the user: three lines down
  EXPECT_EQ(list->TopIndex(), 3);
  Wheel(list->Widget(), 240);
  EXPECT_EQ(list->TopIndex(), 0);

  int clicks = 0;
  list->OnClick = [&clicks](TObject*) { ++clicks; };
  Key(list->Widget(), Qt::Key_End);
  EXPECT_EQ(list->ItemIndex(), 19);
  EXPECT_EQ(list->TopIndex(), 15);  // the selected line kept in view
  Key(list->Widget(), Qt::Key_PageUp);
  EXPECT_EQ(list->ItemIndex(), 15);
  Key(list->Widget(), Qt::Key_Up);
  EXPECT_EQ(list->ItemIndex(), 14);
  EXPECT_EQ(list->TopIndex(), 14);
  Key(list->Widget(), Qt::Key_Home);
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_EQ(clicks, 4);

  list->SetItemIndex(12);  // from code: scrolled into view, no click
  EXPECT_GE(12, list->TopIndex());
  EXPECT_LT(12, list->TopIndex() + list->VisibleLines());
  EXPECT_EQ(clicks, 4);
  list->Items->Clear();
  EXPECT_FALSE(list->ScrollBarShown());
  EXPECT_EQ(list->TopIndex(), 0);
}

TEST_F(ToolkitTest, MemoShowsABarOnceItsLinesOutgrowIt) {
  auto* memo = Make<TMemo>(&form, 0, 0, 150, 60);
  vcl::ListView view;
  ASSERT_TRUE(vcl::ViewList(memo, view));
  EXPECT_TRUE(view.scrolls);
  auto* combo = Make<TComboBox>(&form, 0, 70, 100, 21);
  for (int i = 0; i < 30; ++i) combo->Items->Add(IntToStr(i));
  ASSERT_TRUE(vcl::ViewList(combo, view));
  EXPECT_EQ(view.rows, 30);
  EXPECT_TRUE(view.scrolls);
}

// ---- Modal forms -------------------------------------------------------------------------

TEST_F(ToolkitTest, ModalFormOpensCentredOnItsOwnerAndWhollyOnTheScreen) {
  form.SetBounds(100, 120, 600, 400);
  form.Show();
  Application->SetMainForm(&form);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  testsupport::UiScript ui;
  TRect seen;
  const auto where = [&seen](vcl::UiRequest& r) {
    seen = static_cast<TForm*>(r.component)->BoundsRect();
    return mrOk;
  };

  TForm dialog(&form);
  dialog.SetBounds(0, 0, 200, 100);  // size only: the code does not place it
  ui.ExpectModal("", where);
  dialog.ShowModal();
  EXPECT_EQ(seen.Left, 100 + (600 - 200) / 2);
  EXPECT_EQ(seen.Top, 120 + (400 - 100) / 2);
  EXPECT_FALSE(dialog.Placed());

  // Placed by its code: kept there, but moved wholly onto the screen, title bar included.
  TForm placed(&form);
  placed.SetBounds(screen.right() - 50, -40, 200, 100);
  ASSERT_TRUE(placed.Placed());
  ui.ExpectModal("", where);
  placed.ShowModal();
  EXPECT_LE(seen.Right, screen.right() + 1);
  EXPECT_GT(seen.Top, 0);
  TForm kept(&form);
  kept.SetBounds(30, 60, 200, 100);
  ui.ExpectModal("", where);
  kept.ShowModal();
  EXPECT_EQ(seen.Left, 30);
  EXPECT_EQ(seen.Top, 60);

  // Without a visible owner or main form: the screen's centre.
  form.Hide();
  TForm lone(nullptr);
  lone.SetBounds(0, 0, 200, 100);
  ui.ExpectModal("", where);
  lone.ShowModal();
  EXPECT_EQ(seen.Left, screen.left() + (screen.width() - 200) / 2);
}

// Regression: double-clicking an object opened its dialog, and the double click's press,
// delivered after the dialog closed, started a drag that the next click finished.
TEST_F(ToolkitTest, PressThatOpensAModalFormEndsWithIt) {
  form.SetBounds(0, 0, 300, 200);
  form.Show();
  auto* box = Make<TPaintBox>(&form, 0, 0, 200, 150);
  std::vector<std::string> seen;
  box->OnMouseDown = [&seen](TObject*, TMouseButton, TShiftState s, int x, int y) {
    seen.push_back(std::string(s.Contains(ssDouble) ? "double " : "down ") + std::to_string(x) + "," + std::to_string(y));
  };
  box->OnMouseUp = [&seen](TObject*, TMouseButton, TShiftState, int x, int y) {
    seen.push_back("up " + std::to_string(x) + "," + std::to_string(y));
  };
  TForm dialog(&form);
  testsupport::UiScript ui;
  box->OnDblClick = [&dialog](TObject*) { dialog.ShowModal(); };
  ui.ExpectModal("", [](vcl::UiRequest&) { return mrOk; });
  Mouse(box->Widget(), QEvent::MouseButtonPress, 10, 10);
  Mouse(box->Widget(), QEvent::MouseButtonRelease, 10, 10);
  Mouse(box->Widget(), QEvent::MouseButtonDblClick, 10, 10);
  Mouse(box->Widget(), QEvent::MouseButtonRelease, 10, 10);
  EXPECT_EQ(seen, (std::vector<std::string>{"down 10,10", "up 10,10"}));
  EXPECT_FALSE(box->MouseCapture());

  // A press whose own handler shows the form: released at (-1, -1) as the form shows, the
  // capture gone, the real release after it dropped.
  seen.clear();
  box->OnDblClick = nullptr;
  box->OnMouseDown = [&seen, &dialog](TObject*, TMouseButton, TShiftState, int, int) {
    seen.push_back("down");
    dialog.ShowModal();
  };
  ui.ExpectModal("", [](vcl::UiRequest&) { return mrOk; });
  Mouse(box->Widget(), QEvent::MouseButtonPress, 20, 20);
  EXPECT_FALSE(box->MouseCapture());
  Mouse(box->Widget(), QEvent::MouseButtonRelease, 20, 20);
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "up -1,-1"}));
}

// Regression: the marking-run dialog went under the main window after one click on it,
// and the main window's keys, clicks and menus still acted while the dialog was open.
TEST_F(ToolkitTest, ModalFormStaysAboveItsOwnerAndTheWindowsItBlocksTakeNoInput) {
  form.SetBounds(0, 0, 400, 300);
  TMenuItem* group = MenuGroup("File");
  int deletes = 0, presses = 0;
  auto* item = new TMenuItem(&form);
  item->SetCaption("delete");
  item->SetShortCut(VK_DELETE);
  item->OnClick = [&deletes](TObject*) { ++deletes; };
  group->Add(item);
  auto* box = Make<TPaintBox>(&form, 0, 40, 200, 150);
  box->OnMouseDown = [&presses](TObject*, TMouseButton, TShiftState, int, int) { ++presses; };
  form.Show();
  QApplication::processEvents();
  QWidget* main = form.Widget();
  auto* bar = main->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  const QPoint fileTitle = bar->actionGeometry(bar->actions().value(0)).center();
  // Every kind of input the operator gives the window: a key, a click, a menu title.
  const auto operate = [&] {
    testsupport::SystemKey(main, Qt::Key_Delete);
    testsupport::SystemClick(box->Widget(), QPoint(20, 20));
    testsupport::SystemClick(bar, fileTitle);
    const bool menuOpened = QApplication::activePopupWidget() != nullptr;
    if (menuOpened) QApplication::activePopupWidget()->close();
    return menuOpened;
  };

  TForm dialog(&form);
  dialog.SetBounds(0, 0, 200, 100);
  TForm inner(nullptr);
  inner.SetBounds(0, 0, 100, 60);
  TForm tip(&dialog);
  tip.SetBounds(0, 0, 100, 60);
  int tipPresses = 0;
  auto* tipBox = new TPaintBox(&tip);
  tipBox->SetParent(&tip);
  tipBox->SetBounds(0, 0, 100, 60);
  tipBox->OnMouseDown = [&tipPresses](TObject*, TMouseButton, TShiftState, int, int) { ++tipPresses; };
  testsupport::UiScript ui;
  bool menuDuringModal = true;
  ui.ExpectModal("", [&](vcl::UiRequest&) {
    // Only a dialog is kept above its parent by the window system.
    EXPECT_EQ(dialog.Widget()->windowType(), Qt::Dialog);
    EXPECT_EQ(dialog.Widget()->windowHandle()->transientParent(), main->windowHandle());
    EXPECT_EQ(TForm::InnermostModalForm(), &dialog);
    menuDuringModal = operate();
    // A window the modal form opens takes input; a modal form it opens stays above it.
    tip.Show();
    testsupport::SystemClick(tipBox->Widget(), QPoint(10, 10));
    tip.Hide();
    ui.ExpectModal("", [&](vcl::UiRequest&) {
      EXPECT_EQ(inner.Widget()->windowHandle()->transientParent(), dialog.Widget()->windowHandle());
      return mrOk;
    });
    inner.ShowModal();
    return mrOk;
  });
  dialog.ShowModal();
  EXPECT_FALSE(menuDuringModal);
  EXPECT_EQ(deletes, 0);
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(tipPresses, 1);
  EXPECT_EQ(TForm::InnermostModalForm(), nullptr);
  EXPECT_EQ(dialog.Widget()->windowType(), Qt::Window);

  // Closed: the same input acts again.
  EXPECT_TRUE(operate());
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(presses, 1);
}

// Regression: every modal form had minimise and maximise boxes and could be resized,
// whatever its border; a form without border icons had a close box.
TEST_F(ToolkitTest, TitleBarHasTheButtonsOfItsBorderAndIconsOnlyModalOrNot) {
  form.SetBounds(0, 0, 400, 300);
  form.Show();
  const TBorderIcons all{biSystemMenu, biMinimize, biMaximize};
  struct Case {
    const char* what;
    TFormBorderStyle style;
    TBorderIcons icons;
    bool minimise, maximise, close, sizes;
  };
  const Case cases[] = {
      {"sizeable", bsSizeable, all, true, true, true, true},
      {"single", bsSingle, all, true, true, true, false},
      {"dialog", bsDialog, all, false, false, true, false},
      {"dialog without icons", bsDialog, {}, false, false, false, false},
      {"tool window", bsToolWindow, all, false, false, true, false},
      {"maximise box only", bsSizeable, {biSystemMenu, biMaximize}, false, true, true, true},
      {"boxes without the system menu", bsSingle, {biMinimize, biMaximize}, false, false, false, false},
  };
  testsupport::UiScript ui;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TForm dialog(&form);
    dialog.SetBorderStyle(c.style);
    dialog.SetBorderIcons(c.icons);
    dialog.SetBounds(0, 0, 200, 100);
    const auto check = [&](const char* when) {
      SCOPED_TRACE(when);
      const QWidget* w = dialog.Widget();
      const Qt::WindowFlags flags = w->windowFlags();
      EXPECT_TRUE(flags & Qt::CustomizeWindowHint);  // the window system adds no buttons
      EXPECT_TRUE(flags & Qt::WindowTitleHint);
      EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), c.minimise);
      EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), c.maximise);
      EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), c.close);
      EXPECT_EQ(w->minimumSize() != w->maximumSize(), c.sizes);
      EXPECT_EQ(w->size(), QSize(200, 100));
    };
    dialog.Show();
    check("shown");
    dialog.Hide();
    ui.ExpectModal("", [&](vcl::UiRequest&) {
      EXPECT_EQ(dialog.Widget()->windowType(), Qt::Dialog);
      check("modal");
      return mrOk;
    });
    dialog.ShowModal();
    check("closed");
  }
  // Without a close box the window system's close request closes nothing.
  for (const bool box : {true, false}) {
    TForm dialog(&form);
    dialog.SetBorderStyle(bsDialog);
    if (!box) dialog.SetBorderIcons({});
    dialog.Show();
    QCloseEvent close;
    QApplication::sendEvent(dialog.Widget(), &close);
    EXPECT_EQ(dialog.Visible(), !box);
  }
  // A fixed border keeps the size its code gives it, larger or smaller.
  TForm fixed(&form);
  fixed.SetBorderStyle(bsDialog);
  for (const QSize size : {QSize(200, 100), QSize(320, 240), QSize(120, 80)}) {
    fixed.SetBounds(10, 10, size.width(), size.height());
    EXPECT_EQ(fixed.Widget()->size(), size);
    EXPECT_EQ(fixed.Widget()->maximumSize(), size);
  }
}

// Regression: one click on the minimise box of the running marking-run dialog hid it and
// the main window, and the run went on with nothing left to stop it from.
TEST_F(ToolkitTest, NoFormIsMinimisedWhileAModalFormIsOpen) {
  form.SetBounds(0, 0, 400, 300);
  form.Show();
  TForm dialog(&form);
  dialog.SetBounds(0, 0, 200, 100);
  const auto minimise = [](QWidget* window) {
    window->windowHandle()->showMinimized();  // as the window system reports its minimise
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    return window->isMinimized();
  };
  testsupport::UiScript ui;
  bool dialogMinimised = true, mainMinimised = true;
  ui.ExpectModal("", [&](vcl::UiRequest&) {
    dialogMinimised = minimise(dialog.Widget());
    mainMinimised = minimise(form.Widget());
    return mrOk;
  });
  dialog.ShowModal();
  EXPECT_FALSE(dialogMinimised);
  EXPECT_FALSE(mainMinimised);
  EXPECT_TRUE(form.Widget()->isVisible());
  // Without a modal form the window minimises as asked.
  EXPECT_TRUE(minimise(form.Widget()));
  form.Widget()->showNormal();
}

// ---- Keys of a text field ----------------------------------------------------------------

// Regression: Del and Ctrl+A typed into the loop-count field deleted and selected the
// canvas objects, since the window's menu shortcuts took every key first.
TEST_F(ToolkitTest, FocusedTextFieldKeepsItsEditingKeysFromTheWindowShortcuts) {
  form.SetBounds(0, 0, 300, 200);
  TMenuItem* group = MenuGroup("Edit");
  std::vector<std::string> ran;
  const auto item = [&](const char* name, TShortCut shortCut) {
    auto* i = new TMenuItem(&form);
    i->SetCaption(name);
    i->SetShortCut(shortCut);
    i->OnClick = [&ran, name](TObject*) { ran.push_back(name); };
    group->Add(i);
  };
  item("delete", VK_DELETE);
  item("select all", static_cast<TShortCut>(scCtrl | 'A'));
  item("mark", VK_F5);
  auto* edit = Make<TEdit>(&form, 10, 10, 100, 21);
  auto* spin = Make<TCSpinEdit>(&form, 10, 40, 100, 22);
  auto* ok = Make<TButton>(&form, 10, 80, 75, 25);
  ok->SetDefault(true);
  int oks = 0;
  ok->OnClick = [&oks](TObject*) { ++oks; };
  form.Show();

  edit->SetText("abc");
  auto* line = edit->Widget()->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  line->setCursorPosition(0);
  Key(line, Qt::Key_Delete);
  EXPECT_EQ(edit->Text(), "bc");
  Key(line, Qt::Key_A, Qt::ControlModifier, "\x01");
  EXPECT_EQ(edit->SelLength(), 2);
  EXPECT_TRUE(ran.empty());
  // Keys the field has no use for still reach the window.
  Key(line, Qt::Key_F5);
  Key(line, Qt::Key_Return);
  EXPECT_EQ(ran, (std::vector<std::string>{"mark"}));
  EXPECT_EQ(oks, 1);

  auto* box = spin->Widget()->findChild<QSpinBox*>();
  ASSERT_NE(box, nullptr);
  Key(box, Qt::Key_Delete);
  Key(box, Qt::Key_A, Qt::ControlModifier, "\x01");
  EXPECT_EQ(ran, (std::vector<std::string>{"mark"}));

  // Outside a text field the shortcuts act.
  Key(ok->Widget(), Qt::Key_Delete);
  Key(ok->Widget(), Qt::Key_A, Qt::ControlModifier, "\x01");
  EXPECT_EQ(ran, (std::vector<std::string>{"mark", "delete", "select all"}));
}

// Regression: Esc and Return on an open drop-down list reached the form, which closed as
// its cancel or default button: the list neither closed alone nor took its line.
TEST_F(ToolkitTest, AnOpenListTakesItsOwnEscAndReturn) {
  form.SetBounds(0, 0, 300, 200);
  auto* ok = Make<TButton>(&form, 10, 120, 75, 25);
  ok->SetDefault(true);
  auto* cancel = Make<TButton>(&form, 100, 120, 75, 25);
  cancel->SetCancel(true);
  std::vector<std::string> pressed;
  ok->OnClick = [&pressed](TObject*) { pressed.push_back("ok"); };
  cancel->OnClick = [&pressed](TObject*) { pressed.push_back("cancel"); };
  for (TComboBoxStyle style : {csDropDownList, csDropDown}) {
    SCOPED_TRACE(style == csDropDownList ? "drop-down list" : "drop-down field");
    auto* list = Make<TComboBox>(&form, 10, 10, 120, 21);
    list->SetStyle(style);
    for (const char* line : {"one", "two", "three"}) list->Items->Add(line);
    list->SetItemIndex(0);
    std::vector<int> changes;
    list->OnChange = [&changes, list](TObject*) { changes.push_back(list->ItemIndex()); };
    form.Show();
    form.SetActiveControl(list);
    const auto open = [&] {
      testsupport::SystemKey(form.Widget(), Qt::Key_Down, Qt::AltModifier);
      return QApplication::activePopupWidget() != nullptr;
    };
    ASSERT_TRUE(open());
    testsupport::SystemKey(form.Widget(), Qt::Key_Down);
    testsupport::SystemKey(form.Widget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Esc left the list open";
    EXPECT_EQ(list->ItemIndex(), 0);
    ASSERT_TRUE(open());
    testsupport::SystemKey(form.Widget(), Qt::Key_Down);
    testsupport::SystemKey(form.Widget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Return left the list open";
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(changes, std::vector<int>{1});
    EXPECT_TRUE(pressed.empty()) << pressed.front();
    EXPECT_TRUE(form.Visible());
    // With the list closed the keys are the form's again.
    testsupport::SystemKey(form.Widget(), Qt::Key_Escape);
    testsupport::SystemKey(form.Widget(), Qt::Key_Return);
    EXPECT_EQ(pressed, (std::vector<std::string>{"cancel", "ok"}));
    pressed.clear();
    delete list;
  }
}

// Regression: the marking-run dialog's status field took the focus, so the form's Esc and
// F5 never reached it.
TEST_F(ToolkitTest, ReadOnlyDisplayFieldTakesNoFocus) {
  form.SetBounds(0, 0, 300, 200);
  auto* edit = Make<TEdit>(&form, 10, 10, 100, 21);
  auto* status = Make<TEdit>(&form, 10, 40, 100, 21);
  auto* next = Make<TEdit>(&form, 10, 70, 100, 21);
  status->SetReadOnly(true);
  form.Show();
  QApplication::processEvents();
  edit->SetFocus();
  testsupport::SystemClick(status->Widget(), QPoint(5, 5));
  EXPECT_EQ(form.ActiveControl(), edit);
  testsupport::SystemKey(form.Widget(), Qt::Key_Tab);
  EXPECT_EQ(form.ActiveControl(), next);
  // Editable again, it takes the focus like any field.
  status->SetReadOnly(false);
  testsupport::SystemClick(status->Widget(), QPoint(5, 5));
  EXPECT_EQ(form.ActiveControl(), status);
}

// ---- Keyboard focus ------------------------------------------------------------------------

// Regression: no button, check box or speed button took the focus, so Tab moved nothing
// and a dialog's buttons could not be reached from the keyboard.
TEST_F(ToolkitTest, TabAndShiftTabWalkTheTabOrderPastWhatCannotTakeTheFocus) {
  form.SetBounds(0, 0, 300, 300);
  auto* edit = Make<TEdit>(&form, 10, 10, 100, 21);
  auto* group = Make<TGroupBox>(&form, 10, 40, 200, 80);
  auto* check = Make<TCheckBox>(group, 10, 20, 90, 17);
  auto* radio = Make<TRadioButton>(group, 10, 45, 90, 17);
  Make<TEdit>(&form, 10, 130, 100, 21)->SetReadOnly(true);
  Make<TLabel>(&form, 120, 130, 60, 13);
  Make<TButton>(&form, 10, 160, 75, 25)->SetEnabled(false);
  Make<TButton>(&form, 90, 160, 75, 25)->Hide();
  auto* speed = Make<TSpeedButton>(&form, 170, 160, 75, 25);
  auto* ok = Make<TButton>(&form, 10, 200, 75, 25);
  Make<TButton>(&form, 90, 200, 75, 25)->SetTabStop(false);
  ok->SetTabOrder(0);
  int exits = 0;
  edit->OnExit = [&](TObject*) { ++exits; };
  // A field that takes digits only still lets Tab move the focus.
  edit->OnKeyPress = [](TObject*, char& key) {
    if (key < '0' || key > '9') key = 0;
  };
  form.Show();
  QApplication::processEvents();
  EXPECT_EQ(form.ActiveControl(), ok) << "a form opens with the focus on the first of its tab order";
  EXPECT_EQ(ok->TabOrder(), 0);
  EXPECT_EQ(edit->TabOrder(), 1);

  const std::vector<TControl*> forward{edit, check, radio, speed, ok, edit};
  EXPECT_EQ(testsupport::TabWalk(form, 6), forward);
  EXPECT_EQ(form.ActiveControl(), edit);
  const std::vector<TControl*> back{ok, speed, radio, check, edit};
  EXPECT_EQ(testsupport::TabWalk(form, 5, true), back);
  EXPECT_EQ(exits, 2) << "leaving the field by Tab runs its exit rule";

  // A focused button being disabled hands the focus on along the walk.
  testsupport::TabWalk(form, 4);
  ASSERT_EQ(form.ActiveControl(), ok);
  ok->SetEnabled(false);
  EXPECT_EQ(vcl::FocusedControl(&form), edit);
}

TEST_F(ToolkitTest, SpacePressesTheFocusedControlWhichShowsItHasTheFocus) {
  form.SetBounds(0, 0, 300, 200);
  auto* button = Make<TButton>(&form, 10, 10, 75, 25);
  auto* ok = Make<TButton>(&form, 100, 10, 75, 25);
  auto* check = Make<TCheckBox>(&form, 10, 50, 90, 17);
  auto* radio = Make<TRadioButton>(&form, 10, 80, 90, 17);
  auto* speed = Make<TSpeedButton>(&form, 10, 110, 75, 25);
  button->SetCaption("Run");
  ok->SetCaption("OK");
  ok->SetDefault(true);
  speed->SetGroupIndex(1);
  speed->SetAllowAllUp(true);
  std::vector<std::string> clicks;
  button->OnClick = [&](TObject*) { clicks.push_back("run"); };
  ok->OnClick = [&](TObject*) { clicks.push_back("ok"); };
  speed->OnClick = [&](TObject*) { clicks.push_back("speed"); };
  form.Show();
  QApplication::processEvents();
  ASSERT_EQ(form.ActiveControl(), button);
  const QImage focused = button->Widget()->grab().toImage();

  testsupport::SystemKey(form.Widget(), Qt::Key_Space);
  // Enter stays the default button's, whichever button has the focus.
  testsupport::SystemKey(form.Widget(), Qt::Key_Return);
  EXPECT_EQ(clicks, (std::vector<std::string>{"run", "ok"}));
  testsupport::TabWalk(form, 2);
  ASSERT_EQ(form.ActiveControl(), check);
  EXPECT_NE(button->Widget()->grab().toImage(), focused) << "only the focused button draws the frame";
  testsupport::SystemKey(form.Widget(), Qt::Key_Space);
  EXPECT_TRUE(check->Checked());
  testsupport::TabWalk(form, 1);
  testsupport::SystemKey(form.Widget(), Qt::Key_Space);
  EXPECT_TRUE(radio->Checked());
  testsupport::TabWalk(form, 1);
  ASSERT_EQ(vcl::FocusedControl(&form), speed);
  testsupport::SystemKey(form.Widget(), Qt::Key_Space);
  EXPECT_TRUE(speed->Down()) << "Space works a speed button as a click does";
  EXPECT_EQ(clicks.back(), "speed");
  // Space in a text field types a space.
  auto* edit = Make<TEdit>(&form, 10, 150, 100, 21);
  edit->SetFocus();
  testsupport::SystemKey(form.Widget(), Qt::Key_Space);
  EXPECT_EQ(edit->Text(), " ");
  EXPECT_EQ(clicks.size(), 3u);
}

// Regression: a drop-down list that Tab reached from a field drew no focus (the field's key
// query made Qt forget the move was the keyboard's), nor did any list box or memo.
TEST_F(ToolkitTest, ControlsThatTabReachesFromAFieldShowTheFocus) {
  form.SetBounds(0, 0, 400, 400);
  auto* choice = new TComboBox(&form);
  choice->SetStyle(csDropDownList);
  auto* empty = new TListBox(&form);
  auto* lines = new TListBox(&form);
  auto* scrolled = new TListBox(&form);
  auto* memo = new TMemo(&form);
  memo->SetReadOnly(true);
  const std::pair<const char*, TWinControl*> reached[] = {
      {"drop-down list", choice}, {"empty list", empty}, {"list with no line chosen", lines},
      {"list scrolled past its chosen line", scrolled}, {"read-only memo", memo}};
  int top = 0;
  for (const auto& [what, c] : reached) {
    Make<TEdit>(&form, 0, top, 80, 21);
    c->SetParent(&form);
    c->SetBounds(100, top, 120, 60);
    top += 70;
  }
  for (const char* line : {"one", "two"}) {
    choice->Items->Add(line);
    lines->Items->Add(line);
    memo->Lines->Add(line);
  }
  choice->SetItemIndex(0);
  for (int i = 0; i < 10; ++i) scrolled->Items->Add("line " + IntToStr(i));
  scrolled->SetItemIndex(0);
  scrolled->SetTopIndex(5);
  form.Show();
  QApplication::processEvents();
  for (const auto& [what, c] : reached) {
    SCOPED_TRACE(what);
    ASSERT_NE(dynamic_cast<TEdit*>(vcl::FocusedControl(&form)), nullptr);
    const QImage unfocused = c->Widget()->grab().toImage();
    ASSERT_EQ(testsupport::TabWalk(form, 1), std::vector<TControl*>{c});
    EXPECT_FALSE(c->Widget()->grab().toImage() == unfocused) << "it looks as it did without the focus";
    testsupport::TabWalk(form, 1);
  }
}

TEST_F(ToolkitTest, PageControlAndUpDownWorkFromTheKeyboard) {
  form.SetBounds(0, 0, 300, 250);
  auto* pages = Make<TPageControl>(&form, 0, 0, 300, 200);
  TTabSheet* sheets[3];
  TButton* buttons[3];
  for (int i = 0; i < 3; ++i) {
    sheets[i] = new TTabSheet(&form);
    sheets[i]->SetPageControl(pages);
    sheets[i]->SetCaption("Page " + IntToStr(i));
    buttons[i] = Make<TButton>(sheets[i], 10, 10, 75, 25);
  }
  sheets[1]->SetTabVisible(false);
  auto* field = Make<TEdit>(&form, 10, 210, 60, 21);
  auto* updown = Make<TUpDown>(&form, 70, 210, 16, 21);
  updown->SetAssociate(field);
  int changes = 0;
  pages->OnChange = [&](TObject*) { ++changes; };
  form.Show();
  QApplication::processEvents();
  ASSERT_EQ(vcl::FocusedControl(&form), pages);
  EXPECT_EQ(testsupport::TabWalk(form, 3), (std::vector<TControl*>{buttons[0], field, updown}));
  testsupport::SystemKey(form.Widget(), Qt::Key_Up);
  EXPECT_EQ(field->Text(), "1");
  testsupport::TabWalk(form, 1);
  testsupport::SystemKey(form.Widget(), Qt::Key_Right);  // past the hidden tab
  EXPECT_EQ(pages->ActivePage(), sheets[2]);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(testsupport::TabWalk(form, 1), (std::vector<TControl*>{buttons[2]}));
}

// ---- Pictures ----------------------------------------------------------------------------

// Regression: a paint box without a paint handler lost what its form drew before it was
// first shown (the object order dialog's overview, the font sample).
TEST_F(ToolkitTest, PaintBoxWithoutPaintHandlerShowsWhatCodeDrewBeforeItShowed) {
  form.SetBounds(0, 0, 100, 100);
  auto* box = Make<TPaintBox>(&form, 0, 0, 50, 50);
  box->Canvas->Brush->Color = clRed;
  box->Canvas->FillRect(Rect(0, 0, 50, 50));
  form.Show();
  const QImage shown = form.Widget()->grab().toImage();
  EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::red));
  box->Invalidate();  // asked to repaint, with nothing to paint: erased
  EXPECT_NE(form.Widget()->grab().toImage().pixelColor(10, 10), QColor(Qt::red));
}

// The main window painted its field before the field's scroll box took its colour; the
// field stayed grey inside a white surround until something invalidated it.
TEST_F(ToolkitTest, PaintBoxRepaintsOnItsParentsNewColour) {
  form.SetBounds(0, 0, 100, 100);
  auto* panel = Make<TPanel>(&form, 0, 0, 80, 80);
  auto* box = Make<TPaintBox>(panel, 0, 0, 50, 50);
  int paints = 0;
  box->OnPaint = [&](TObject*) { ++paints; };
  form.Show();
  box->Repaint();
  const int before = paints;
  panel->SetColor(clWhite);
  panel->Repaint();
  const QImage shown = form.Widget()->grab().toImage();
  EXPECT_GT(paints, before);
  EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::white));
}

TEST_F(ToolkitTest, ToolButtonWithAGlyphShowsAPictureAndItsCaptionRoomIsBesideIt) {
  auto* button = Make<TSpeedButton>(&form, 0, 0, 80, 26);
  EXPECT_FALSE(button->HasPicture());
  button->Glyph->SetSize(16, 16);
  EXPECT_TRUE(button->HasPicture());
  EXPECT_TRUE(vcl::ShowsPicture(button));
  button->SetCaption("Go");
  vcl::CaptionView view;
  ASSERT_TRUE(vcl::ViewCaption(button, view));
  EXPECT_EQ(view.room.left(), 24);
}

// ---- Captions and the sample window ------------------------------------------------------

TEST_F(ToolkitTest, FormShowsTheCaptionItsCodeGivesItAnEmptyOneIncluded) {
  TForm titled(nullptr);
  titled.SetCaption("Offset");
  EXPECT_EQ(titled.Widget()->windowTitle(), "Offset");
  TForm untitled(nullptr);
  EXPECT_EQ(untitled.Caption(), "");
  EXPECT_EQ(untitled.Widget()->windowTitle().trimmed(), "");
  untitled.Show();
  ASSERT_NE(untitled.Widget()->windowHandle(), nullptr);
  EXPECT_EQ(untitled.Widget()->windowHandle()->title().trimmed(), "");
}

TEST_F(ToolkitTest, BorderlessStayOnTopFormShowsWithoutTakingTheFocus) {
  form.SetBounds(0, 0, 300, 200);
  auto* edit = Make<TEdit>(&form, 10, 10, 100, 21);
  form.Show();
  edit->SetFocus();
  QWidget* focused = QApplication::focusWidget();
  QWidget* active = QApplication::activeWindow();
  TForm sample(&form);
  sample.SetBorderStyle(bsNone);
  sample.SetFormStyle(fsStayOnTop);
  sample.SetBounds(50, 60, 180, 35);
  sample.Show();
  const Qt::WindowFlags flags = sample.Widget()->windowFlags();
  EXPECT_TRUE(flags & Qt::FramelessWindowHint);
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(sample.Widget()->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(sample.Left(), 50);
  EXPECT_EQ(sample.Top(), 60);
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(QApplication::focusWidget(), focused);
  EXPECT_EQ(QApplication::activeWindow(), active);
}

}  // namespace
