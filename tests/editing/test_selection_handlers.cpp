// The selection commands through the main window's own items: select all, deselect,
// delete, picking from the list, the context menu's state and the undo buttons.
#include <QApplication>
#include <QKeySequence>

#include <string>

#include "document/edit_step.h"
#include "editing/curve_handlers.h"
#include "tests/editing/editing_fixture.h"

namespace editing_test {
namespace {

// Reads the status bar's hint panel.
AnsiString HintText() { return MainForm->Panel(StatusPanelHint)->Text(); }

// Calling the handler directly with no sender leaves the selection as {1}. The menu item selects
// all three objects. The hint converts µm to mm from the field centre with y flipped: x 1000 →
// −54.00, x 3800 → −51.20, y 1000 → 55 − 1 = 54.00, y 2000 → 53.00. That gives a width of 2.80 and
// a height of 1.00.
TEST_F(EditingTest, SelectAllWithOneAlreadySelectedSelectsEveryObject) {
  AddRow(3);
  Doc().ObjectAt(2)->PenColour() = kHiddenColor;  // hidden objects are selected too
  Select({1});
  SelectAllClick(*MainForm, nullptr);
  EXPECT_EQ(Selection(), (std::vector<int>{1}));

  MainForm->MenuItem("SelectAll")->Click();
  EXPECT_EQ(Selection(), (std::vector<int>{0, 1, 2}));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Doc().ObjectAt(i)->Selected) << i;
  const DBOX& box = Doc().SelectionBox;
  EXPECT_DOUBLE_EQ(box.x0, 1000);
  EXPECT_DOUBLE_EQ(box.x1, 3800);
  ASSERT_GT(ViewScale, 0);
  EXPECT_DOUBLE_EQ(MainForm->SelBoxPx[0], box.x0 / ViewScale);
  EXPECT_DOUBLE_EQ(MainForm->SelBoxPx[3], box.y1 / ViewScale);
  EXPECT_EQ(HintText(), "范围：(-54.00,54.00),(-51.20,53.00)   宽：2.80， 高：1.00  (mm)");
  EXPECT_FALSE(Doc().CanUndo());  // no snapshot
}

// Worked example: x 10000 → 10 − 55 = −45, y 20000 → 55 − 20 = 35, x 30000 → −25, y 50000 → 5. The
// width is 20.00 and the height is 30.00.
TEST_F(EditingTest, RangeTextGivesMillimetresFromTheFieldCentre) {
  AddRect(10000, 20000, 30000, 50000);
  MainForm->MenuItem("SelectAll")->Click();
  EXPECT_EQ(HintText(), "范围：(-45.00,35.00),(-25.00,5.00)   宽：20.00， 高：30.00  (mm)");
}

// The direct call with no sender while DragState is 3 leaves both objects selected. The menu item
// clears the selection, resets DragState and shows the 110 mm field size.
TEST_F(EditingTest, DeselectClearsTheSelectionAndShowsTheFieldSize) {
  AddRow(2);
  Select({1, 0});
  DragState = 3;
  UnSelectClick(*MainForm, nullptr);
  EXPECT_EQ(Doc().SelectedCount, 2);

  MainForm->MenuItem("UnSelect")->Click();
  EXPECT_EQ(Doc().SelectedCount, 0);
  EXPECT_TRUE(Selection().empty());
  EXPECT_FALSE(Doc().ObjectAt(0)->Selected);
  EXPECT_FALSE(Doc().ObjectAt(1)->Selected);
  EXPECT_EQ(DragState, 0);
  EXPECT_EQ(HintText(), "打标范围: (宽:110.00， 高:110.00) mm");
  EXPECT_FALSE(Doc().CanUndo());
}

// Deleting in selection order closes the list up after each object; the remaining entries
// must keep naming their objects, whatever the order.
TEST_F(EditingTest, DeleteRemovesExactlyTheSelectedObjectsInAnyOrder) {
  struct Case {
    std::vector<int> selected;
    std::vector<AnsiString> remaining;
  };
  const Case cases[] = {
      {{2, 0}, {"o1", "o3", "o4"}},
      {{0, 2}, {"o1", "o3", "o4"}},
      {{1, 3, 4}, {"o0", "o2"}},
      {{4, 0, 3, 1}, {"o2"}},
      {{0, 1, 2, 3, 4}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.selected));
    while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
    AddRow(5);
    // Objects are toggled in the case's order, which is the order the delete will walk through.
    for (int i : c.selected) Doc().ToggleSelect(i);
    // DragState is set to a nonzero value to show that the delete resets it to 0.
    DragState = 2;
    MainForm->MenuItem("Delete1")->Click();
    EXPECT_EQ(Names(), c.remaining);
    EXPECT_EQ(Doc().SelectedCount, 0);
    EXPECT_TRUE(Selection().empty());
    for (CObjectData* o = Doc().Head; o; o = o->Next) EXPECT_FALSE(o->Selected) << o->Name;
    EXPECT_EQ(DragState, 0);
  }
}

// The first delete removes unflagged o0, so the flags on o1 and o3 stay. The second delete removes
// flagged o1, and this clears the flag on o3 as well. A direct call with no sender still deletes.
TEST_F(EditingTest, DeleteClearsArrayFlagsOnlyWhenASelectedObjectHasOne) {
  AddRow(4);
  Doc().ObjectAt(1)->ArrayFlag() = 1;
  Doc().ObjectAt(3)->ArrayFlag() = 1;
  Select({0});
  MainForm->MenuItem("popDelete")->Click();
  EXPECT_EQ(Doc().ObjectAt(0)->ArrayFlag(), 1);  // former object 1
  EXPECT_EQ(Doc().ObjectAt(2)->ArrayFlag(), 1);

  Select({0});
  popDeleteClick(*MainForm, nullptr);  // cut calls it without a sender
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"o2", "o3"}));
  EXPECT_EQ(Doc().ObjectAt(1)->ArrayFlag(), 0);
}

TEST_F(EditingTest, UndoButtonsFollowTheRing) {
  TSpeedButton* undo = MainForm->Button("spbnUndo");
  TSpeedButton* redo = MainForm->Button("spbnRedo");
  AddRow(3);
  // SaveHistory(0) sets the base state, so with no later step both buttons start disabled.
  Doc().SaveHistory(0);
  MainForm->UpdateUndoRedoButtons();
  EXPECT_FALSE(undo->Enabled());
  EXPECT_FALSE(redo->Enabled());

  MainForm->MenuItem("Delete1")->Click();  // nothing selected: no snapshot
  EXPECT_FALSE(undo->Enabled());
  Select({1});
  MainForm->MenuItem("Delete1")->Click();
  EXPECT_EQ(Doc().ObjectCount, 2);
  EXPECT_TRUE(undo->Enabled());
  EXPECT_FALSE(redo->Enabled());

  // One undo brings back o1, enables redo and disables undo, because only one step exists.
  undo->Click();
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"o0", "o1", "o2"}));
  EXPECT_TRUE(redo->Enabled());
  EXPECT_FALSE(undo->Enabled());

  redo->Click();
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"o0", "o2"}));
  EXPECT_FALSE(redo->Enabled());
  EXPECT_TRUE(undo->Enabled());
}

// Each command takes one step exactly when it changes the drawing, and the buttons show it.
TEST_F(EditingTest, CommandsTakeOneStepOnlyWhenTheyChangeSomething) {
  using Handler = TMainForm::FormCommand;
  struct Row {
    const char* name;
    std::vector<int> selected;
    Handler handler;
    int steps;
  };
  const Row rows[] = {
      {"explode one", {0}, &DeRectClick, 1},
      {"explode two", {0, 1}, &DeRectClick, 0},
      {"combine two", {0, 1}, &UnionRectClick, 1},
      {"combine one", {0}, &UnionRectClick, 0},
      {"weld", {2}, &WeldGphyClick, 1},
      {"weld nothing", {}, &WeldGphyClick, 0},
      {"close", {1}, &RoundRectClick, 1},
      {"clear fill nothing", {}, &ClearFillSegClick, 0},
      {"align two", {0, 2}, &mnuAlignVerUpClick, 1},
      {"centre one", {1}, &mnuSetSenterClick, 1},
      {"centre nothing", {}, &mnuSetSenterClick, 0},
      {"optimise", {}, &mnuOptimizeObjClick, 1},
      {"delete", {0, 2}, &popDeleteClick, 1},
  };
  TSpeedButton* undo = MainForm->Button("spbnUndo");
  for (const Row& row : rows) {
    // Each row clears the selection, deletes all objects, adds three fresh ones and resets the
    // history, so undo starts disabled.
    Doc().ClearSelection();
    while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
    AddRow(3);
    ResetHistory(Doc());
    ASSERT_FALSE(undo->Enabled()) << row.name;
    for (int i : row.selected) Doc().ToggleSelect(i);
    // SelectionBounds refreshes the selection box that the handlers read.
    Doc().SelectionBounds();
    row.handler(*MainForm, MainForm);
    EXPECT_EQ(Doc().HistoryTop, row.steps) << row.name;
    EXPECT_EQ(Doc().Modified, row.steps) << row.name;
    EXPECT_EQ(undo->Enabled(), row.steps > 0) << row.name;
  }
}

// A step that fails shows the drawing it brought back, and the buttons as they were.
TEST_F(EditingTest, FailedStepShowsTheDrawingBack) {
  TSpeedButton* undo = MainForm->Button("spbnUndo");
  AddRow(3);
  ResetHistory(Doc());
  Select({1});
  MainForm->RefreshSelBoxPx();
  const double frame = MainForm->SelBoxPx[0];
  const auto fail = [] {
    // The step takes its snapshot before the changes. The test expects the throw, while the step
    // is being unwound, to restore the objects, the selection and the frame, and to leave the
    // buttons and Modified as they were.
    CEditStep step(Doc());
    step.Take();
    Doc().DeleteObject(1);
    Doc().ClearSelection();
    MainForm->RefreshSelBoxPx();
    throw Exception("out of memory");
  };
  EXPECT_THROW(fail(), Exception);
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"o0", "o1", "o2"}));
  EXPECT_EQ(Selection(), (std::vector<int>{1}));
  EXPECT_DOUBLE_EQ(MainForm->SelBoxPx[0], frame);
  EXPECT_FALSE(undo->Enabled());
  EXPECT_EQ(Doc().Modified, 0);

  // After a real delete, a failing step still leaves that delete's result and its undo.
  MainForm->MenuItem("Delete1")->Click();
  EXPECT_THROW(fail(), Exception);
  EXPECT_TRUE(undo->Enabled());  // the delete before it still undoes
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"o0", "o2"}));
}

// ---- Picking from the list ----------------------------------------------------------------

std::vector<AnsiString> Lines() {
  // Reads the global picker's candidate list, which also outlives the dialog's close.
  std::vector<AnsiString> lines;
  for (int i = 0; i < frmObjSel->lstboxCanSelObj->Items->Count(); ++i)
    lines.push_back(frmObjSel->lstboxCanSelObj->Items->Strings(i));
  return lines;
}

TEST_F(EditingTest, ChooseFromTheSelectedObjectsNumbersThemFromOne) {
  AddRow(10);
  Select({3, 7});
  testsupport::UiScript ui;
  ui.ExpectModal("选择对象", [](vcl::UiRequest&) {
    EXPECT_EQ(Lines(), (std::vector<AnsiString>{"对象 4", "对象 8"}));
    EXPECT_EQ(frmObjSel->stxtAllNum->Caption(), "2");
    EXPECT_EQ(frmObjSel->stxtSelectNum->Caption(), "0");
    EXPECT_EQ(frmObjSel->labTotNum->Caption(), "2");
    EXPECT_EQ(Doc().SelectedCount, 0);  // empty while the dialog is open
    EXPECT_FALSE(Doc().ObjectAt(3)->Selected);
    ClickLine(1);
    EXPECT_EQ(frmObjSel->stxtSelectNum->Caption(), "1");
    frmObjSel->bitbtnOK->Click();
    return frmObjSel->ModalResult();
  });
  const AnsiString hint = HintText();
  MainForm->MenuItem("ChooseGphy")->Click();
  EXPECT_EQ(Selection(), (std::vector<int>{7}));
  EXPECT_TRUE(Doc().ObjectAt(7)->Selected);
  EXPECT_DOUBLE_EQ(Doc().SelectionBox.x0, 8000);
  EXPECT_DOUBLE_EQ(MainForm->SelBoxPx[0], 8000 / ViewScale);
  EXPECT_EQ(HintText(), hint);
  EXPECT_FALSE(Doc().CanUndo());
}

// Cancel leaves the selection cleared, and the picker keeps its lines after closing.
TEST_F(EditingTest, ChooseCancelledLeavesTheSelectionClearedAndTheLines) {
  AddRow(10);
  Select({3, 7});
  testsupport::UiScript ui;
  ui.ExpectModal("选择对象", [](vcl::UiRequest&) {
    ClickLine(0);
    frmObjSel->BitBtn2->Click();
    return frmObjSel->ModalResult();
  });
  MainForm->MenuItem("ChooseGphy")->Click();
  EXPECT_EQ(Doc().SelectedCount, 0);
  EXPECT_FALSE(Doc().ObjectAt(3)->Selected);
  EXPECT_FALSE(Doc().ObjectAt(7)->Selected);
  EXPECT_EQ(Lines(), (std::vector<AnsiString>{"对象 4", "对象 8"}));
}

TEST_F(EditingTest, ChooseWithNothingSelectedOffersEveryObjectInListOrder) {
  AddRow(4);
  testsupport::UiScript ui;
  ui.ExpectModal("选择对象", [](vcl::UiRequest&) {
    EXPECT_EQ(Lines(), (std::vector<AnsiString>{"对象 1", "对象 2", "对象 3", "对象 4"}));
    EXPECT_EQ(frmObjSel->stxtAllNum->Caption(), "4");
    ClickLine(3);
    ClickLine(0, TShiftState{ssLeft, ssCtrl});
    frmObjSel->bitbtnOK->Click();
    return frmObjSel->ModalResult();
  });
  MainForm->MenuItem("ChooseGphy")->Click();
  EXPECT_EQ(Selection(), (std::vector<int>{0, 3}));  // list order, not click order
  EXPECT_DOUBLE_EQ(Doc().SelectionBox.x0, 1000);
  EXPECT_DOUBLE_EQ(Doc().SelectionBox.x1, 4800);
}

// ---- Context menu -------------------------------------------------------------------------

// What the context menu shows for a document: the enabled or visible state of each item,
// and whether the edit button is enabled.
struct MenuState {
  bool order, copyGroup, edit, fill, approx, explode, combine, clearFill, choose, array;
};

// Before reading, ReadMenu checks that items which must agree do agree. Copy, size and rotate must
// match delete. The edit item must match the edit button. Fill must match approx. The copy group
// is read from delete.
MenuState ReadMenu() {
  auto enabled = [](const char* name) { return MainForm->MenuItem(name)->Enabled(); };
  auto visible = [](const char* name) { return MainForm->MenuItem(name)->Visible(); };
  for (const char* name : {"popCopy", "popSizePos", "popRotate"})
    EXPECT_EQ(enabled(name), enabled("popDelete")) << name;
  EXPECT_EQ(visible("pmnuEdit"), MainForm->Button("spbnEdit")->Enabled());
  EXPECT_EQ(visible("FillBlocks"), visible("RectCopy"));
  return {enabled("mlJHSX"),     enabled("popDelete"), visible("pmnuEdit"),
          visible("FillBlocks"), visible("RectCopy"),  visible("DeRect"),
          visible("UnionRect"),  visible("ClearFillSeg"), visible("ChooseGphy"),
          visible("pmnuArray")};
}

// Each state becomes a 0/1 string in the fixed column order, so a failure shows every flag at
// once.
std::string Describe(const MenuState& s) {
  std::string text;
  for (bool b : {s.order, s.copyGroup, s.edit, s.fill, s.approx, s.explode, s.combine,
                 s.clearFill, s.choose, s.array})
    text += b ? '1' : '0';
  return text;
}

// Order needs more than one object. Edit follows the kind of the first object selected: {0,2} with
// a text first shows it, and {1,0} does not. Explode needs one selected object with more than one
// curve. Array shows only when every selected object has a flag.
TEST_F(EditingTest, ContextMenuFollowsTheSelection) {
  struct Case {
    const char* what;
    int objects;
    std::vector<int> selected;
    int curvesOfFirst;
    ObjectKind kindOfFirst;
    std::vector<int> arrayFlags;
    MenuState expected;
  };
  //                        order  copy  edit   fill  approx explode combine clear choose array
  const Case cases[] = {
      {"empty document", 0, {}, 1, okVector, {},
       {false, false, false, false, false, false, false, false, false, false}},
      {"nothing selected", 3, {}, 1, okVector, {0, 1, 2},
       {true, false, false, false, false, false, false, false, true, false}},
      {"one object, one curve", 3, {0}, 1, okVector, {},
       {true, true, false, true, true, false, false, true, true, false}},
      {"one text of two curves", 1, {0}, 2, okText, {},
       {false, true, true, true, true, true, false, true, true, false}},
      {"two selected, text first", 3, {0, 2}, 2, okText, {},
       {true, true, true, false, false, false, true, true, true, false}},
      {"two selected, vector first", 3, {1, 0}, 2, okText, {},
       {true, true, false, false, false, false, true, true, true, false}},
      {"all selected are array members", 3, {0, 2}, 1, okVector, {0, 2},
       {true, true, false, false, false, false, true, true, true, true}},
      {"one selected is no array member", 3, {0, 2}, 1, okVector, {0, 1},
       {true, true, false, false, false, false, true, true, true, false}},
  };
  testsupport::UiScript ui;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc().ClearSelection();
    while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
    for (int i = 0; i < c.objects; ++i) {
      CObjectData* o = AddRect(1000.0 * (i + 1), 1000, 1000.0 * (i + 1) + 800, 2000,
                               i == 0 ? c.curvesOfFirst : 1);
      if (i == 0) o->Kind = c.kindOfFirst;
    }
    for (int i : c.arrayFlags) Doc().ObjectAt(i)->ArrayFlag() = 1;
    Select({});
    for (int i : c.selected) Doc().ToggleSelect(i);
    // Each popup is answered with 0, which shows it without choosing an item.
    ui.Expect(vcl::UiKind::PopupMenu, "popmGraph", vcl::UiScript::kAny, 0);
    MainForm->popmGraph->Popup(100, 100);
    EXPECT_EQ(Describe(ReadMenu()), Describe(c.expected));
    // Paste stays visible in every case.
    EXPECT_TRUE(MainForm->MenuItem("Paste1")->Visible());
  }
}

// ---- Keys of the canvas ------------------------------------------------------------------

// Regression: the loop-count field "次数" held the focus from the start and a click on the
// canvas did not take it, so Delete on a selected object deleted a digit of the count.
TEST_F(EditingTest, CanvasTakesTheFocusAndItsKeysActOnTheDrawingTextFieldsKeepTheirs) {
  // Pending events are processed first so the start-up focus has settled before it is checked.
  QApplication::processEvents();
  EXPECT_EQ(MainForm->ActiveControl(), MainForm->scrboxLayerPaint) << "the canvas has the keys at start";
  TCSpinEdit* count = MainForm->spnedtLoopNum;
  ASSERT_TRUE(count->CanFocus());
  AddRect(20000, 20000, 40000, 40000);
  AddRect(60000, 20000, 80000, 40000);
  QWidget* window = MainForm->Widget();
  // Keys are sent as system events to the window, so they go through the same focus routing a
  // user's keys do.
  const auto key = [window](int k, Qt::KeyboardModifiers m = Qt::NoModifier) { testsupport::SystemKey(window, k, m); };

  // A click into the field, then on the first object: the click selects it and the canvas
  // takes the keys.
  testsupport::SystemClick(count->Widget(), QPoint(5, 5));
  EXPECT_EQ(MainForm->ActiveControl(), count);
  testsupport::SystemClick(MainForm->pboxLayer->Widget(),
                           QPoint(static_cast<int>(30000 / ViewScale), static_cast<int>(30000 / ViewScale)));
  EXPECT_EQ(MainForm->ActiveControl(), MainForm->scrboxLayerPaint);
  EXPECT_EQ(Selection(), (std::vector<int>{0}));
  struct Step {
    int key;
    Qt::KeyboardModifiers modifiers;
    int objects, selected;
  };
  // Copy then paste adds two selected copies. Cut removes them and leaves nothing selected. The
  // second paste adds them back, and Delete removes them again.
  const Step steps[] = {{Qt::Key_A, Qt::ControlModifier, 2, 2},  // select all
                        {Qt::Key_C, Qt::ControlModifier, 2, 2},
                        {Qt::Key_V, Qt::ControlModifier, 4, 2},  // the copies, selected
                        {Qt::Key_X, Qt::ControlModifier, 2, 0},
                        {Qt::Key_V, Qt::ControlModifier, 4, 2},
                        {Qt::Key_Delete, Qt::NoModifier, 2, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(QKeySequence(s.key | s.modifiers).toString().toStdString());
    key(s.key, s.modifiers);
    EXPECT_EQ(Doc().ObjectCount, s.objects);
    EXPECT_EQ(Doc().SelectedCount, s.selected);
  }
  // The count keeps its value, 999999, through all the canvas keys.
  EXPECT_EQ(count->Value(), 999999);

  // In the field the keys edit the field and leave the drawing alone.
  Select({0});
  testsupport::SystemClick(count->Widget(), QPoint(5, 5));
  EXPECT_EQ(MainForm->ActiveControl(), count);
  key(Qt::Key_Home);
  key(Qt::Key_Delete);
  key(Qt::Key_A, Qt::ControlModifier);
  // Home followed by Delete removes the first digit, 999999 → 99999. Ctrl+A in the field leaves
  // the drawing's selection alone.
  EXPECT_EQ(count->Value(), 99999);
  EXPECT_EQ(Doc().ObjectCount, 2);
  EXPECT_EQ(Selection(), (std::vector<int>{0}));
}

}  // namespace
}  // namespace editing_test
