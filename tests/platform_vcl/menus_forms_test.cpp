// Menus and their shortcuts, form events and closing, and the open and save dialogs as
// the UI hook answers them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "platform/vcl/vcl.h"
#include "tests/support/program_folder.h"
#include "tests/support/ui_script.h"

namespace {

// Each test gets a form with a main menu; items built by Item record their caption without hotkey
// marks in clicked, so tests compare the order in which items ran.
class MenuTest : public testing::Test {
 protected:
  MenuTest() {
    testsupport::EnsureApplication();
    // The title is the caption the scripted exception box is expected to carry.
    Application->SetTitle("Brevix");
    menu = new TMainMenu(&form);
    form.SetMenu(menu);
  }

  TMenuItem* Item(TMenuItem* parent, const AnsiString& caption, TShortCut shortCut) {
    auto* item = new TMenuItem(&form);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    // The caption is captured by value and stripped, so "&New" is recorded as "New".
    item->OnClick = [this, caption](TObject*) { clicked.push_back(StripHotkey(caption)); };
    parent->Add(item);
    return item;
  }

  TForm form{nullptr};
  TMainMenu* menu;
  std::vector<AnsiString> clicked;
};

TEST_F(MenuTest, ShortCutsClickTheirItems) {
  TMenuItem* file = Item(menu->Items, "&File", 0);
  Item(file, "&New", ShortCut('N', TShiftState{ssCtrl}));
  TMenuItem* edit = Item(menu->Items, "&Edit", 0);
  Item(edit, "&Delete", VK_DELETE);
  Item(edit, "Delete &All", ShortCut(VK_DELETE, TShiftState{ssCtrl}));
  TMenuItem* view = Item(menu->Items, "&View", 0);
  TMenuItem* zoom = Item(view, "&Zoom", 0);  // a sub-menu
  Item(zoom, "&Refresh", VK_F5);
  Item(zoom, "&Fit", VK_F12);
  Item(edit, "&Hidden", ShortCut('H', TShiftState{ssCtrl}))->SetVisible(false);
  Item(edit, "D&isabled", VK_F2)->SetEnabled(false);
  TMenuItem* closed = Item(menu->Items, "&Tools", 0);
  Item(closed, "&Calibrate", VK_F3);
  closed->SetEnabled(false);  // its items do not fire either

  // Every shortcut here belongs to a visible, enabled item, including F5 and F12, which sit two
  // levels down under Zoom.
  for (TShortCut sc : {TShortCut(scCtrl | 'N'), VK_F5, VK_DELETE, TShortCut(scCtrl | VK_DELETE), VK_F12})
    EXPECT_TRUE(form.PressShortCut(sc)) << ShortCutToText(sc);
  // Refused in turn: a hidden item, a disabled item, an item under a disabled parent, N without
  // Ctrl, and Shift+F5 where only plain F5 is bound, so the modifiers must match exactly.
  for (TShortCut sc : {TShortCut(scCtrl | 'H'), VK_F2, VK_F3, TShortCut('N'), TShortCut(scShift | VK_F5)})
    EXPECT_FALSE(form.PressShortCut(sc)) << ShortCutToText(sc);
  // The clicks come in the order of the presses, not the order of the items in the menu.
  EXPECT_EQ(clicked, (std::vector<AnsiString>{"New", "Refresh", "Delete", "Delete All", "Fit"}));
}

TEST_F(MenuTest, RealKeyPressesReachTheMenuFromTheFocusedControl) {
  Item(Item(menu->Items, "&File", 0), "&Open", ShortCut('O', TShiftState{ssCtrl}));
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  QLineEdit* line = edit->Widget()->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  // Ctrl+O is sent once to the focused line edit and once to the form's widget; both reach the
  // menu item, so Open is recorded twice.
  QKeyEvent ctrlO(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier, "o");
  QApplication::sendEvent(line, &ctrlO);
  QKeyEvent ctrlO2(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier, "o");
  QApplication::sendEvent(form.Widget(), &ctrlO2);
  EXPECT_EQ(clicked, (std::vector<AnsiString>{"Open", "Open"}));
  // A key that is no shortcut goes on to the edit.
  QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(line, &a);
  EXPECT_EQ(edit->Text(), "a");
}

TEST_F(MenuTest, AnExceptionInAShortcutHandlerReachesTheExceptionBox) {
  testsupport::UiScript script;
  // The thrown message is "Disk full" and the box is expected to show "Disk full." with a full
  // stop added, under the application title.
  script.Expect(vcl::UiKind::Exception, "Brevix", "Disk full.", 0);
  Item(menu->Items, "&Save", ShortCut('S', TShiftState{ssCtrl}))->OnClick = [](TObject*) {
    throw Exception("Disk full");
  };
  QKeyEvent ctrlS(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, "s");
  QApplication::sendEvent(form.Widget(), &ctrlS);
  // Nothing pending means the scripted exception box was asked for, so the throw went to the box
  // rather than out of sendEvent.
  EXPECT_EQ(script.Pending(), 0u);
}

TEST_F(MenuTest, ItemsKeepTheirStateAndRadioGroups) {
  TMenuItem* view = Item(menu->Items, "&View", 0);
  TMenuItem* a = Item(view, "&Millimetres", 0);
  TMenuItem* b = Item(view, "&Inches", 0);
  a->SetRadioItem(true);
  b->SetRadioItem(true);
  a->SetChecked(true);
  // Both items are radio items in the same menu, so checking b unchecks a.
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_EQ(view->Count(), 2);
  EXPECT_EQ(b->MenuIndex(), 1);
  // Deleting an item takes it out of its parent's list.
  delete a;
  EXPECT_EQ(view->Count(), 1);
  b->SetEnabled(false);
  // Click on a disabled item runs no OnClick, so clicked stays empty.
  b->Click();
  EXPECT_TRUE(clicked.empty());
  QApplication::processEvents();  // the menu bar rebuilds after changes
}

TEST(ShortCutText, FollowsTheClassLibrary) {
  struct Case { TShortCut sc; const char* text; };
  // Each pair must convert both ways: shortcut to text and text back to the same shortcut, with 0
  // and the empty text as the no-shortcut case.
  const Case cases[] = {
      {ShortCut('A', TShiftState{ssCtrl}), "Ctrl+A"},
      {VK_DELETE, "Del"},
      {ShortCut(VK_DELETE, TShiftState{ssCtrl}), "Ctrl+Del"},
      {VK_F2, "F2"},
      {VK_F12, "F12"},
      {ShortCut(VK_F5, TShiftState{ssShift, ssCtrl}), "Shift+Ctrl+F5"},
      {ShortCut('1', TShiftState{ssAlt}), "Alt+1"},
      {VK_INSERT, "Ins"},
      {0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortCutToText(c.sc), c.text);
    EXPECT_EQ(TextToShortCut(c.text), c.sc) << c.text;
  }
  // Ctrl adds 0x4000 to the key code: 0x4000 | 'A' (0x41) = 0x4041.
  EXPECT_EQ(ShortCut('A', TShiftState{ssCtrl}), 0x4041);
  // Parsing ignores case; Del is VK_DELETE (0x2E), so Ctrl+Del is 0x4000 | 0x2E = 0x402E.
  EXPECT_EQ(TextToShortCut("ctrl+del"), 0x402E);
  // A doubled '&' stands for one literal '&'; a single '&' is dropped.
  EXPECT_EQ(StripHotkey("&File && Print"), "File & Print");
}

TEST_F(MenuTest, APopupMenuIsShownThroughTheHook) {
  testsupport::UiScript script;
  auto* popup = new TPopupMenu(&form);
  popup->SetName("CanvasMenu");
  Item(popup->Items, "&Copy", 0);
  // The script answers the popup request by clicking the menu's first item and returning 1; Popup
  // shows nothing itself.
  script.Expect(vcl::UiKind::PopupMenu, "CanvasMenu", vcl::UiScript::kAny, [popup](vcl::UiRequest&) {
    popup->Items->Items(0)->Click();
    return 1;
  });
  popup->Popup(10, 10);
  EXPECT_EQ(clicked, (std::vector<AnsiString>{"Copy"}));
}

// ---- Forms ------------------------------------------------------------------------------

class FormTest : public testing::Test {
 protected:
  FormTest() {
    testsupport::EnsureApplication();
    Application->SetTitle("Brevix");
  }
};

TEST_F(FormTest, OnCloseQueryMayRefuseTheClose) {
  TForm form(nullptr);
  bool allow = false;
  std::vector<std::string> log;
  form.OnCloseQuery = [&](TObject*, bool& canClose) {
    log.push_back("query");
    canClose = allow;
  };
  form.OnClose = [&](TObject*, TCloseAction&) { log.push_back("close"); };
  form.OnShow = [&](TObject*) { log.push_back("show"); };
  form.OnCreate = [&](TObject*) { log.push_back("create"); };
  form.DoCreate();
  // A second DoCreate does not run OnCreate again, so the log holds one "create".
  form.DoCreate();  // once only
  form.Show();
  // The query refuses, so the form stays shown and OnClose does not run.
  form.Close();
  EXPECT_TRUE(form.Visible());
  allow = true;
  // Now the query allows it; OnClose runs after it and the form hides.
  form.Close();
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(log, (std::vector<std::string>{"create", "show", "query", "query", "close"}));
}

// Regression: the pen dialog refuses every close after a limit reset, and a termination
// request that closed it as the operator does waited on it for ever.
TEST_F(FormTest, TerminationEndsAModalFormWhateverItsCloseRulesSay) {
  TForm form(nullptr);
  std::vector<std::string> log;
  bool stuck = false;
  form.OnCloseQuery = [&](TObject*, bool& canClose) {
    log.push_back("query");
    canClose = stuck;
  };
  // Until stuck is set, the query refuses and OnClose would also cancel with caNone, so no
  // ordinary close can end the modal loop.
  form.OnClose = [&](TObject*, TCloseAction& action) {
    log.push_back("close");
    if (!stuck) action = caNone;
  };
  testsupport::UiScript ui;
  ui.ExpectModal("", [&](vcl::UiRequest& r) {
    // The operator's close is refused; the termination is not. The watchdog ends a loop
    // that waits on the form's rules again: started with the termination, it can fire only
    // in a later round of the loop, which the termination has ended. The timers go with
    // the form.
    QTimer::singleShot(0, form.Widget(), [&] { form.Close(); });
    QTimer::singleShot(5, form.Widget(), [&] {
      // True here means a form was closed for termination.
      EXPECT_TRUE(TForm::CloseAllForTermination());
      QTimer::singleShot(3000, form.Widget(), [&] {
        ADD_FAILURE() << "the termination did not end the modal loop";
        stuck = true;
        // Makes both handlers give way and ends the loop with mrCancel, so a failing test stops
        // instead of hanging.
        form.SetModalResult(mrCancel);
      });
    });
    return r.real();
  });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  // The operator's close ran only the query, which refused; the termination ran OnClose without
  // asking the query and closed despite caNone.
  EXPECT_EQ(log, (std::vector<std::string>{"query", "close"}));
  EXPECT_FALSE(form.Visible());
  // With no form left showing, there is nothing to close and the call returns false.
  EXPECT_FALSE(TForm::CloseAllForTermination());
  // The next showing obeys its rules again.
  log.clear();
  ui.ExpectModal("", [&](vcl::UiRequest& r) {
    QTimer::singleShot(0, [&] { form.Close(); });
    QTimer::singleShot(10, [&] {
      stuck = true;
      form.Close();
    });
    return r.real();
  });
  form.ShowModal();
  // The first Close is refused by the query; after stuck is set, the second passes the query, and
  // OnClose leaves the action as it is, so the form closes.
  EXPECT_EQ(log, (std::vector<std::string>{"query", "query", "close"}));
}

TEST_F(FormTest, WindowStateAndFindComponent) {
  TForm form(nullptr);
  auto* button = new TButton(&form);
  button->SetName("OkButton");
  // The name is matched without case; an unknown name gives nullptr.
  EXPECT_EQ(form.FindComponent("okbutton"), button);
  EXPECT_EQ(form.FindComponent("Missing"), nullptr);
  form.SetWindowState(wsMaximized);
  form.Show();
  EXPECT_EQ(form.WindowState(), wsMaximized);
}

// A maximised window used to show at its design size until the window manager answered,
// so the main window fitted its view to a fraction of the screen.
TEST_F(FormTest, MaximisedFormHasTheScreenSizeBeforeItsShowHandler) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  int shownWidth = 0, shownHeight = 0, resizes = 0;
  form.OnResize = [&](TObject*) { ++resizes; };
  // OnShow records the size, so the checks below show the maximised size is set before the handler
  // runs.
  form.OnShow = [&](TObject*) { shownWidth = form.Width(), shownHeight = form.Height(); };
  form.SetWindowState(wsMaximized);
  form.Show();
  EXPECT_EQ(shownWidth, Screen->Width());
  EXPECT_EQ(shownHeight, Screen->Height());
  // Growing to the screen size is reported through OnResize at least once.
  EXPECT_GE(resizes, 1);
  TForm normal(nullptr);
  normal.SetBounds(0, 0, 300, 200);
  normal.Show();
  EXPECT_EQ(normal.Width(), 300);  // a normal form keeps its own size
}

// Forms had no key-down event, so a dialog's own keys (F5, Esc) never reached it.
TEST_F(FormTest, KeyDownReachesTheFormWhenNoControlIsActiveOrWithPreview) {
  TForm form(nullptr);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  std::vector<WORD> keys;
  form.OnKeyDown = [&keys](TObject*, WORD& key, TShiftState) {
    keys.push_back(key);
    if (key == VK_ESCAPE) key = 0;  // used up
  };
  // With no active control, F5 reaches OnKeyDown but is not used up, so the press returns false;
  // Esc is set to 0, which counts as handled.
  EXPECT_FALSE(form.PressShortCut(VK_F5));
  EXPECT_TRUE(form.PressShortCut(VK_ESCAPE));
  form.SetActiveControl(edit);
  // The edit is active and KeyPreview is off, so this F5 never reaches the form's handler; the log
  // holds only the first F5.
  form.PressShortCut(VK_F5);  // the edit has it
  form.SetKeyPreview(true);
  // With KeyPreview on, the form sees Ctrl+A before the control, as key 'A' with the Ctrl state
  // passed separately.
  form.PressShortCut(static_cast<TShortCut>(scCtrl | 'A'));
  EXPECT_EQ(keys, (std::vector<WORD>{VK_F5, VK_ESCAPE, 'A'}));
}

TEST_F(FormTest, IdleRunsOnIdleWithItsDoneFlag) {
  int calls = 0;
  // done is false on the first call and true from the second; Idle returns it.
  Application->OnIdle = [&calls](TObject*, bool& done) { done = ++calls > 1; };
  EXPECT_FALSE(Application->Idle());
  EXPECT_TRUE(Application->Idle());
  // The handler is cleared so it does not run in later tests.
  Application->OnIdle = nullptr;
}

// ---- File dialogs -----------------------------------------------------------------------

TEST_F(FormTest, SaveDialogAsksBeforeReplacingAFile) {
  const AnsiString folder = testsupport::ProgramFolder();
  testsupport::WriteProgramFile("old.vq", "x");
  TSaveDialog dialog(nullptr);
  dialog.SetTitle("Save drawing");
  dialog.SetFilter("Drawings (*.vq)|*.vq|All files|*.*");
  dialog.SetDefaultExt("vq");
  dialog.SetInitialDir(folder);
  // ofOverwritePrompt makes the dialog ask before accepting a name that already exists.
  dialog.SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly});

  testsupport::UiScript script;
  const AnsiString question = folder + "old.vq already exists.\nDo you want to replace it?";
  script.Expect(vcl::UiKind::SaveDialog, "Save drawing", "Drawings (*.vq)|*.vq|All files|*.*",
                [&](vcl::UiRequest& r) {
                  // The name has no extension, so DefaultExt turns it into old.vq, which exists
                  // and brings the question.
                  r.value = folder + "old";
                  return 1;
                })
      .ExpectMessageBox("Save drawing", question, IDNO)
      .Expect(vcl::UiKind::SaveDialog, "Save drawing", vcl::UiScript::kAny, [&](vcl::UiRequest& r) {
        // After No, the dialog opens again with the refused name.
        EXPECT_EQ(r.value, folder + "old.vq");  // comes back with the refused name
        r.value = folder + "new";
        return 1;
      });
  ASSERT_TRUE(dialog.Execute());
  // "new" also gets the default extension.
  EXPECT_EQ(dialog.FileName(), folder + "new.vq");

  // Yes takes the file; a name with an extension keeps it; a cancel keeps FileName.
  script.Expect(vcl::UiKind::SaveDialog, "Save drawing", vcl::UiScript::kAny, [&](vcl::UiRequest& r) {
    r.value = folder + "old.vq";
    return 1;
  }).ExpectMessageBox("Save drawing", question, IDYES);
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), folder + "old.vq");
  // Returning 0 is a cancel: Execute returns false and FileName keeps the last accepted name.
  script.Expect(vcl::UiKind::SaveDialog, "Save drawing", vcl::UiScript::kAny, 0);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), folder + "old.vq");
}

TEST_F(FormTest, OpenDialogHandsBackTheChosenFile) {
  const AnsiString folder = testsupport::ProgramFolder();
  testsupport::WriteProgramFile("a.plt", "x");
  TOpenDialog dialog(nullptr);
  dialog.SetTitle("Import");
  dialog.SetFilter("Plot files|*.plt");
  dialog.SetOptions(TOpenOptions{ofFileMustExist});
  testsupport::UiScript script;
  // ofFileMustExist turns the missing name into a message box; after OK the dialog opens again and
  // takes the existing file.
  script.Expect(vcl::UiKind::OpenDialog, "Import", "Plot files|*.plt", [&](vcl::UiRequest& r) {
          r.value = folder + "missing.plt";
          return 1;
        })
      .ExpectMessageBox("Import", vcl::UiScript::kAny, IDOK)
      .Expect(vcl::UiKind::OpenDialog, "Import", vcl::UiScript::kAny, [&](vcl::UiRequest& r) {
        r.value = folder + "a.plt";
        return 1;
      });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), folder + "a.plt");
}

}  // namespace

namespace {

TEST_F(MenuTest, RightButtonPopsUpTheNearestContextMenuUnlessHandled) {
  testsupport::UiScript script;
  auto* popup = new TPopupMenu(&form);
  popup->SetName("popmGraph");
  Item(popup->Items, "&Cut", 0);
  std::vector<AnsiString> log;
  popup->OnPopup = [&log](TObject*) { log.push_back("popup"); };
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetPopupMenu(popup);
  auto* box = new TPaintBox(&form);
  box->SetParent(panel);
  box->SetBounds(0, 0, 50, 50);
  bool handle = true;
  box->OnMouseUp = [&log](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("up"); };
  // The handler gets the click point (x 7); setting handled stops the menu from showing.
  box->OnContextPopup = [&](TObject*, TPoint pos, bool& handled) {
    log.push_back("context " + IntToStr(pos.x));
    handled = handle;
  };
  // The press alone does nothing; at the release OnMouseUp runs first and then OnContextPopup.
  box->MouseDown(mbRight, TShiftState{ssRight}, 7, 8);
  box->MouseUp(mbRight, TShiftState(), 7, 8);  // handled: no menu
  handle = false;
  // The box has no menu of its own; the panel's menu is found through the parent chain, and
  // PopupComponent names the box that was clicked.
  script.Expect(vcl::UiKind::PopupMenu, "popmGraph", vcl::UiScript::kAny, [&](vcl::UiRequest&) {
    EXPECT_EQ(popup->PopupComponent(), box);
    return 0;
  });
  box->MouseUp(mbRight, TShiftState(), 7, 8);
  // Both releases ran OnMouseUp and OnContextPopup; OnPopup ran only on the second, which the
  // handler did not handle.
  EXPECT_EQ(log, (std::vector<AnsiString>{"up", "context 7", "up", "context 7", "popup"}));
  delete popup;  // a freed menu is not shown
  box->MouseUp(mbRight, TShiftState(), 7, 8);
}

TEST_F(MenuTest, EditKeyPressFiltersTypedCharactersAfterTheShortcuts) {
  Item(menu->Items, "&Copy", ShortCut('C', TShiftState{ssCtrl}));
  Item(menu->Items, "&Quit", ShortCut('Q', TShiftState{ssCtrl}));
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  // A number filter of the kind the dialogs use: digits, '.', backspace; ',' becomes '.'.
  edit->OnKeyPress = [](TObject*, char& key) {
    if (key == ',') key = '.';
    else if (!(key >= '0' && key <= '9') && key != '.' && key != '\b') key = 0;
  };
  QLineEdit* line = edit->Widget()->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  auto type = [line](Qt::Key key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(line, &press);
  };
  type(Qt::Key_1, "1");
  type(Qt::Key_X, "x");
  type(Qt::Key_Comma, ",");
  type(Qt::Key_5, "5");
  type(Qt::Key_Q, "q", Qt::ControlModifier);  // the menu's, never the filter's
  type(Qt::Key_C, "c", Qt::ControlModifier);  // the field's own copy: neither menu nor filter
  // "1" is kept, "x" is dropped, "," becomes ".", and "5" is kept, giving "1.5".
  EXPECT_EQ(edit->Text(), "1.5");
  type(Qt::Key_Backspace, "\b");
  EXPECT_EQ(edit->Text(), "1.");
  EXPECT_EQ(clicked, (std::vector<AnsiString>{"Quit"}));
}

}  // namespace
