// The object order dialog: its list, overview labels and distances, moves, drags, apply and
// exchange.
#include "editing/curve_handlers.h"
#include "editing/order_form.h"
#include "tests/editing/canvas_fixture.h"

namespace editing_test {
namespace {

// Each test starts from the canvas fixture's setup and then attaches the curve commands to the
// main form, so the form's menu items and handlers are live before any dialog is opened.
class OrderTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    AttachCurveCommands(*MainForm);
  }
  // Copies the dialog's list lines in display order, so a test can compare the whole list in one
  // vector.
  static std::vector<AnsiString> Entries(const TfrmChangeArr& f) {
    std::vector<AnsiString> entries;
    for (int i = 0; i < f.lstboxObjects->Items->Count(); ++i)
      entries.push_back(f.lstboxObjects->Items->Strings(i));
    return entries;
  }
  // Reads the line at ItemIndex. Call it only after the dialog has highlighted an entry, which
  // every test here does.
  static AnsiString Current(const TfrmChangeArr& f) {
    return f.lstboxObjects->Items->Strings(f.lstboxObjects->ItemIndex());
  }
  // Queues the confirmation box that the next command is expected to show, together with the
  // answer the script gives. With IDCANCEL the command stops without changing the document.
  static void Confirm(testsupport::UiScript& ui, const char* text, int answer = IDOK) {
    ui.ExpectMessageBox("确认", text, answer);
  }
};

// The highlighted entry is the lowest selected index, not the first one selected. Selecting 3 and
// then 1 highlights index 1, shown one-based as "对象 2". With nothing selected the first line is
// highlighted. Up is disabled on the first line and Down on the last.
TEST_F(OrderTest, CurrentEntryIsTheFirstSelectedInListOrder) {
  AddRow(5);
  Select({3, 1});  // objects 4 and 2
  {
    TfrmChangeArr f(MainForm);
    EXPECT_EQ(f.Caption(), "对象顺序");
    EXPECT_EQ(Entries(f).size(), 5u);
    EXPECT_EQ(Current(f), "对象 2");
    EXPECT_FALSE(f.btnApply->Enabled());
    // ImgScale maps field micrometres to overview pixels, so the field height spans 235 pixels.
    EXPECT_DOUBLE_EQ(f.ImgScale, 235.0 / FieldHeightUm);
    // The exchange combo offers one entry per object.
    EXPECT_EQ(f.cb00->Items->Count(), 5);
  }
  DeselectObjects(Doc());
  Select({4});
  TfrmChangeArr last(MainForm);
  EXPECT_EQ(Current(last), "对象 5");
  EXPECT_FALSE(last.btnDown->Enabled());
  EXPECT_TRUE(last.btnUp->Enabled());
  DeselectObjects(Doc());
  TfrmChangeArr none(MainForm);
  EXPECT_EQ(Current(none), "对象 1");
  EXPECT_FALSE(none.btnUp->Enabled());
}

TEST_F(OrderTest, EndPointsDistancesAndTheNearestObject) {
  // o0 ends at (1, 1) mm where o2 starts.
  CObjectData* a = AddRect(0, 0, 0, 0, 0);
  // The coordinates are x,y pairs in µm, so o0 runs from (5,1) mm to (1,1) mm. This is why the
  // start label reads (5,1) and the end label reads (1,1).
  const double la[] = {5000, 1000, 1000, 1000};
  a->AddSegment(META_POLYLINE, 2, la, 1);
  CObjectData* b = AddRect(0, 0, 0, 0, 0);
  // o1 starts at (1.35,1) mm, 0.35 mm from o0's end.
  const double lb[] = {1350, 1000, 9000, 1000};
  b->AddSegment(META_POLYLINE, 2, lb, 1);
  CObjectData* c = AddRect(0, 0, 0, 0, 0);
  const double lc[] = {1000, 1000, 1000, 8000};
  c->AddSegment(META_POLYLINE, 2, lc, 1);
  // The boxes are recomputed after the segments are added, because the rectangles were created
  // with zero size.
  Doc().UpdateBounds();
  TfrmChangeArr f(MainForm);
  EXPECT_EQ(f.lbQD->Caption(), "起点：(5,1)蓝色点表示");
  EXPECT_EQ(f.lbZD->Caption(), "终点：(1,1)绿色点表示");
  // There is one distance line for each object other than the highlighted o0. Each line gives the
  // one-based number and the distance from o0's end to that object's start, printed without a
  // leading zero: 0.35 mm shows as ".35".
  ASSERT_EQ(f.lbLength->Items->Count(), 2);
  EXPECT_EQ(f.lbLength->Items->Strings(0), "2:  .35");
  EXPECT_EQ(f.lbLength->Items->Strings(1), "3:  .00");
  // The best object has the smallest distance, so o2 at .00 beats o1 at .35.
  EXPECT_EQ(f.lbZYDX->Caption(), "最优对象：Object 3");
}

// Up only reorders the list. Apply asks for confirmation, reorders the document to match, rebuilds
// and renumbers the list, and disables Apply again. The whole reorder is one undo step.
TEST_F(OrderTest, MovedEntriesApplyAsTheNewOrderWithAnUndoStep) {
  AddRow(4);
  Select({2});
  const std::string before = SavedBytes();
  testsupport::UiScript ui;
  // The lambda runs while the dialog is modal. Returning mrCancel closes the dialog after Apply
  // has already written the new order.
  ui.ExpectModal("对象顺序", [&](vcl::UiRequest& request) {
    auto* f = dynamic_cast<TfrmChangeArr*>(request.component);
    if (!f) return int(mrCancel);
    f->btnUp->Click();
    f->btnUp->Click();  // "对象 3" on top
    EXPECT_FALSE(f->btnUp->Enabled());
    EXPECT_EQ(Entries(*f), (std::vector<AnsiString>{"对象 3", "对象 1", "对象 2", "对象 4"}));
    EXPECT_TRUE(f->btnApply->Enabled());
    EXPECT_EQ(Names()[0], "o0");  // the list only
    Confirm(ui, "真的要按这个对象顺序标刻吗？");
    f->btnApply->Click();
    // After Apply the list is rebuilt from the new document order, so the moved object is now
    // numbered 1.
    EXPECT_EQ(Entries(*f), (std::vector<AnsiString>{"对象 1", "对象 2", "对象 3", "对象 4"}));
    EXPECT_EQ(Current(*f), "对象 1");
    EXPECT_FALSE(f->btnApply->Enabled());
    return int(mrCancel);
  });
  // This click opens the dialog modally, and the scripted lambda above runs inside it.
  MainForm->MenuItem("mlJHSX")->Click();
  ui.Finish();
  // The document follows the list order 3,1,2,4, which puts o2, o0, o1, o3 in that order.
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"o2", "o0", "o1", "o3"}));
  // The selection follows its object to its new index.
  EXPECT_EQ(Selection(), (std::vector<int>{0}));  // still o2
  EXPECT_EQ(Doc().Tail->Name, "o3");
  // The global dialog pointer is cleared once the modal closes.
  EXPECT_EQ(frmChangeArr, nullptr);
  ExpectUndoRestores(before);
}

// Mouse down stores the dragged line in DragIndex and mouse up drops it, after which DragIndex
// returns to -1. A drop below the last line moves the entry to the end, and a drop outside the
// list moves it to the top. Both drops enable Apply but leave the document untouched.
TEST_F(OrderTest, DragBelowTheLastEntryOrOutsideTheList) {
  AddRow(4);
  TfrmChangeArr f(MainForm);
  TListBox* list = f.lstboxObjects;
  const TRect first = list->ItemRect(0), second = list->ItemRect(1);
  f.lstboxObjectsMouseDown(list, mbLeft, TShiftState{ssLeft}, 5, first.Top + 2);
  EXPECT_EQ(f.DragIndex, 0);
  f.lstboxObjectsMouseMove(list, TShiftState{ssLeft}, 5, first.Top + 2);
  // While dragging, the hint shows the dragged entry's text.
  EXPECT_EQ(list->Hint(), "对象 1");
  f.lstboxObjectsMouseUp(list, mbLeft, TShiftState(), 5, list->Height() - 3);  // below the last
  EXPECT_EQ(Entries(f), (std::vector<AnsiString>{"对象 2", "对象 3", "对象 4", "对象 1"}));
  EXPECT_EQ(f.DragIndex, -1);
  EXPECT_TRUE(f.btnApply->Enabled());
  f.lstboxObjectsMouseDown(list, mbLeft, TShiftState{ssLeft}, 5, second.Top + 2);
  f.lstboxObjectsMouseUp(list, mbLeft, TShiftState(), -20, 5);  // outside: to the top
  EXPECT_EQ(Entries(f), (std::vector<AnsiString>{"对象 3", "对象 2", "对象 4", "对象 1"}));
  EXPECT_EQ(Names()[0], "o0");  // nothing applied
}

// Exchange swaps the objects chosen in the two combos (indexes 1 and 2), but only after
// confirmation; with IDCANCEL the document is unchanged. The list is not refilled afterwards. The
// test then checks that the swapped-in last object links to an object appended later.
TEST_F(OrderTest, ExchangeThenAppendFollowsTheNewLastObject) {
  AddRow(3);
  const std::string before = SavedBytes();
  {
    TfrmChangeArr f(MainForm);
    f.cb00->Choose(1);
    f.cb01->Choose(2);
    testsupport::UiScript ui;
    Confirm(ui, "真的要将这两个对象顺序对换吗？", IDCANCEL);
    f.btnExchange->Click();
    EXPECT_EQ(Names(), (std::vector<AnsiString>{"o0", "o1", "o2"}));
    Confirm(ui, "真的要将这两个对象顺序对换吗？");
    f.btnExchange->Click();
    ui.Finish();
    EXPECT_EQ(Entries(f)[1], "对象 2");  // the list is not refilled
  }
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"o0", "o2", "o1"}));
  AddRow(1);
  // AddRow names the new object from 0 again, so the appended object is the last one, named "o0".
  EXPECT_EQ(Names().back(), "o0");
  // The object swapped into index 2 must point to the appended object at index 3, which shows the
  // list links were kept consistent by the swap.
  EXPECT_EQ(Doc().ObjectAt(2)->Next, Doc().ObjectAt(3));
  // The appended object is removed first, so the undo check compares against the three-object
  // state.
  Doc().DeleteObject(3);
  ExpectUndoRestores(before);
}

TEST_F(OrderTest, OverviewClickPicksTheObjectUnderThePoint) {
  AddRect(10000, 10000, 20000, 20000);
  AddRect(50000, 50000, 60000, 60000);
  TfrmChangeArr f(MainForm);
  // 55000 µm times ImgScale gives a pixel inside the second rectangle on both axes.
  const int x = static_cast<int>(55000 * f.ImgScale), y = x;
  f.ImgMouseUp(f.Img, mbLeft, TShiftState(), x, y);
  EXPECT_EQ(Current(f), "对象 2");
  EXPECT_FALSE(f.btnDown->Enabled());
  // This samples the redrawn overview at the picked box's left edge, x = 50000 × ImgScale.
  EXPECT_EQ(f.Img->Canvas->Pixels(static_cast<int>(50000 * f.ImgScale), y), 0xFFFF);
  // The point (2,2) lies in no box, so the highlighted entry stays.
  f.ImgMouseUp(f.Img, mbLeft, TShiftState(), 2, 2);  // no box: nothing
  EXPECT_EQ(Current(f), "对象 2");
}

}  // namespace
}  // namespace editing_test
