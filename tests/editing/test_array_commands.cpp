// Arrays and offset copies through the main window's own items and their dialogs.
#include "editing/array_commands.h"
#include "editing/array_forms.h"
#include "editing/curve_handlers.h"
#include "tests/editing/canvas_fixture.h"

namespace editing_test {
namespace {

class ArrayTest : public CanvasTest {
 protected:
  // Resets the array and offset-copy settings the commands read and write, so each test starts
  // from a 2 by 2 grid at a 2000 µm pitch with relative offsets. The dialog shows these pitches in
  // millimetres, so its default gap text is "2.0".
  void SetUp() override {
    CanvasTest::SetUp();
    AttachCurveCommands(*MainForm);
    ArrayRowCount = ArrayColCount = 2;
    ArrayRowPitchUm = ArrayColPitchUm = 2000.0;
    DuplicateAbsolute = 0;
  }
  // Answers the array dialog with the four texts.
  static void AnswerArray(testsupport::UiScript& ui, const char* rows, const char* cols,
                          const char* rowGap, const char* colGap) {
    // Returns mrCancel when the modal is not the array dialog, so an unexpected window closes
    // without copies. Otherwise it returns whatever ModalResult the OK click left, so a refused
    // text reaches the command as a dialog that did not close.
    ui.ExpectModal("阵列属性", [=](vcl::UiRequest& request) {
      auto* d = dynamic_cast<TdlgArrayObj*>(request.component);
      if (!d) return int(mrCancel);
      d->edtRows->SetText(rows);
      d->edtCols->SetText(cols);
      d->edtRowGap->SetText(rowGap);
      d->edtColGap->SetText(colGap);
      d->OKBtn->Click();
      return d->ModalResult();
    });
  }
  // Checks that the X field opens at "1.0", picks the absolute or relative radio, and types x and
  // y. It presses BitBtn1 when ok is set and BitBtn2 otherwise; OffsetCopyCancelAndBadNumber shows
  // BitBtn2 changes nothing.
  static void AnswerDuplicate(testsupport::UiScript& ui, bool absolute, const char* x,
                              const char* y, bool ok = true) {
    ui.ExpectModal("", [=](vcl::UiRequest& request) {
      auto* d = dynamic_cast<TdlgDuplicate*>(request.component);
      if (!d) return int(mrCancel);
      EXPECT_EQ(d->edtXPos->Text(), "1.0");
      (absolute ? d->radioAbsolute : d->radioRelative)->SetChecked(true);
      d->edtXPos->SetText(x);
      d->edtYPos->SetText(y);
      (ok ? d->BitBtn1 : d->BitBtn2)->Click();
      return d->ModalResult();
    });
  }
  static void Array() { MainForm->MenuItem("mnuArray")->Click(); }
  static void Duplicate() { MainForm->MenuItem("mnuDuplicate")->Click(); }
};

// Two selected objects in 3 rows by 2 columns give 2 × 6 = 12 objects. The originals keep cell (0,
// 0) at indices 0 and 1, and every new object ends up selected.
TEST_F(ArrayTest, CopiesGoColumnByColumnWithTheSelectionInOrder) {
  AddRow(2);  // o0 at 1 mm, o1 at 2 mm, both 0.8 mm wide
  Select({1, 0});
  const std::string before = SavedBytes();
  testsupport::UiScript ui;
  AnswerArray(ui, "3", "2", "5", "10");
  Array();
  ASSERT_EQ(Doc().ObjectCount, 12);
  EXPECT_EQ(Doc().SelectedCount, 12);
  // Column 0 rows 1, 2, then column 1 rows 0, 1, 2; o1 before o0 in each cell.
  const double cells[][2] = {{0, 5}, {0, 10}, {10, 0}, {10, 5}, {10, 10}};
  for (int cell = 0; cell < 5; ++cell) {
    SCOPED_TRACE(cell);
    // Copies follow the originals two per cell. For example, cell 2 is column 1, row 0: at = 6, so
    // o1 moves from 2000 to 2000 + 10 × 1000 = 12000 µm in x and keeps y0 = 1000.
    const int at = 2 + 2 * cell;
    EXPECT_EQ(Names()[at], "o1");
    EXPECT_EQ(Names()[at + 1], "o0");
    EXPECT_DOUBLE_EQ(BoxOf(at).x0, 2000 + cells[cell][0] * 1000);
    EXPECT_DOUBLE_EQ(BoxOf(at + 1).x0, 1000 + cells[cell][0] * 1000);
    EXPECT_DOUBLE_EQ(BoxOf(at).y0, 1000 + cells[cell][1] * 1000);
    EXPECT_EQ(Doc().ObjectAt(at)->ArraySourceFlag(), 0);
  }
  EXPECT_DOUBLE_EQ(BoxOf(0).x0, 1000);  // the first cell stays
  EXPECT_EQ(Doc().ObjectAt(0)->ArraySourceFlag(), 1);
  // Index 5 is o0 in column 0, row 2. Each copy records the grid it came from, with the column
  // pitch in millimetres.
  EXPECT_EQ(Doc().ObjectAt(5)->ArrayRows, 3);
  EXPECT_EQ(Doc().ObjectAt(5)->ArrayCols(), 2);
  EXPECT_DOUBLE_EQ(Doc().ObjectAt(5)->ArrayColPitch(), 10);
  EXPECT_EQ(MainForm->ClipIndices, (std::vector<int>{1, 0}));
  // The dialog's texts become the new defaults. A column gap of "10" mm is stored as 10000 µm.
  EXPECT_EQ(ArrayRowCount, 3);
  EXPECT_DOUBLE_EQ(ArrayColPitchUm, 10000);
  ExpectUndoRestores(before);
}

// A 10 mm object at x = 50 mm in a 110 mm field, three columns.
TEST_F(ArrayTest, BeyondTheFieldShiftsOrShrinksOnYes) {
  // The grid spans 50 + 2 × pitch + 10 mm. With a 30 mm pitch that is 120 mm, so it shifts left by
  // 10 mm to start at 40. With a 60 mm pitch it is 180 mm, which fails even from 0, so the pitch
  // becomes 50 mm from x = 0.
  struct Case {
    const char* pitch;
    double startX, pitchUm;
  } cases[] = {
      {"30", 40000, 30000},  // ends at 120 mm: the grid shifts 10 mm left
      {"60", 0, 50000},      // cannot fit from 0: the pitch shrinks to (110 − 10) / 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
    DeselectObjects(Doc());
    AddRect(50000, 1000, 60000, 2000);
    Select({0});
    testsupport::UiScript ui;
    AnswerArray(ui, "1", "3", "2", c.pitch);
    ui.ExpectMessageBox("Warning", "您设定的间隔已超出了标刻范围，是否需要程序自动进行调整？", IDYES);
    Array();
    ASSERT_EQ(Doc().ObjectCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(BoxOf(i).x0, c.startX + i * c.pitchUm);
    EXPECT_DOUBLE_EQ(BoxOf(2).x1, c.startX + 2 * c.pitchUm + 10000);
    EXPECT_DOUBLE_EQ(ArrayColPitchUm, c.pitchUm);
  }
}

TEST_F(ArrayTest, NoAtTheFieldQuestionOrTooManyOrTooWideChangeNothing) {
  AddRect(50000, 1000, 60000, 2000);
  Select({0});
  MainForm->ClipIndices = {7};
  MainForm->ClipCount = 1;
  const std::string before = SavedBytes();
  testsupport::UiScript ui;
  AnswerArray(ui, "1", "3", "2", "30");
  ui.ExpectMessageBox("Warning", "您设定的间隔已超出了标刻范围，是否需要程序自动进行调整？", IDNO);
  Array();
  // More copies than the document may hold: refused whole, not made in part.
  AnswerArray(ui, "300", "300", "0", "0");
  ui.ExpectMessageBox("Warning", "阵列的对象数超出了图形对象的上限，请减少行数或列数！", IDOK);
  Array();
  // One row or column: nothing to do, the settings kept.
  AnswerArray(ui, "1", "1", "4", "4");
  Array();
  ui.Finish();
  // The 1 by 1 answer made no copies, yet its 4 mm row gap was still stored as 4000 µm.
  EXPECT_EQ(ArrayRowPitchUm, 4000);
  EXPECT_EQ(MainForm->ClipIndices, (std::vector<int>{7}));
  EXPECT_FALSE(Doc().CanUndo());
  EXPECT_TRUE(SavedBytes() == before);

  // Wider than the field: no negative pitch.
  AddRect(0, 5000, 120000, 6000);
  DeselectObjects(Doc());
  Select({1});
  AnswerArray(ui, "1", "2", "2", "2");
  ui.ExpectMessageBox("Warning", "您设定的间隔已超出了标刻范围，是否需要程序自动进行调整？", IDYES);
  ui.ExpectMessageBox("Warning", "所选对象大于标刻范围，无法调整阵列间距！", IDOK);
  Array();
  EXPECT_EQ(Doc().ObjectCount, 2);
}

// Each edit is checked as it is typed. A text out of range, such as "0" rows or a gap of "-1",
// leaves the member at its last good value and puts focus back on the field. An empty gap is
// caught only at OK, which keeps the dialog open with mrNone.
TEST_F(ArrayTest, DialogRefusesBadTextsAndKeepsTheMembers) {
  TdlgArrayObj d(nullptr);
  EXPECT_EQ(d.edtRows->Text(), "2");
  EXPECT_EQ(d.edtRowGap->Text(), "2.0");
  d.edtRows->SetText("0");
  EXPECT_EQ(d.Rows, 2);
  EXPECT_EQ(d.ActiveControl(), d.edtRows);
  d.edtRows->SetText("4");
  d.edtColGap->SetText(".");  // unfinished
  d.edtColGap->SetText("-1");
  EXPECT_DOUBLE_EQ(d.ColGap, 2.0);
  d.edtColGap->SetText("");
  d.OKBtn->Click();
  EXPECT_EQ(d.ModalResult(), mrNone);
  EXPECT_EQ(d.ActiveControl(), d.edtColGap);
  d.edtColGap->SetText("0.5");
  d.OKBtn->Click();
  EXPECT_EQ(d.ModalResult(), mrOk);
  EXPECT_EQ(d.Rows, 4);
  EXPECT_DOUBLE_EQ(d.ColGap, 0.5);
}

// The rectangle spans 50 to 60 mm. A positive relative Y moves the copy up, so y0 drops to 49000.
// Absolute positions place the top-left corner relative to the field centre at 55 mm. Offsets that
// would leave the 110 mm field are clamped, so +100 mm in X ends the copy at 110000 − 10000 =
// 100000.
TEST_F(ArrayTest, OffsetCopyRelativeAbsoluteAndClamped) {
  struct Case {
    bool absolute;
    const char *x, *y;
    double x0, y0;
  } cases[] = {
      {false, "1.0", "1.0", 51000, 49000},  // right and up
      {true, "0", "0", 55000, 55000},       // top-left corner on the field centre
      {false, "100", "-100", 100000, 100000},  // ends on the right and bottom edges
      {false, "-100", "100", 0, 0},
  };
  AddRect(50000, 50000, 60000, 60000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    while (Doc().ObjectCount > 1) Doc().DeleteObject(1);
    DeselectObjects(Doc());
    Select({0});
    const std::string before = SavedBytes();
    testsupport::UiScript ui;
    AnswerDuplicate(ui, c.absolute, c.x, c.y);
    Duplicate();
    ASSERT_EQ(Doc().ObjectCount, 2);
    EXPECT_EQ(Selection(), (std::vector<int>{1}));
    EXPECT_FALSE(Doc().ObjectAt(0)->Selected);
    EXPECT_DOUBLE_EQ(BoxOf(1).x0, c.x0);
    EXPECT_DOUBLE_EQ(BoxOf(1).y0, c.y0);
    EXPECT_DOUBLE_EQ(BoxOf(0).x0, 50000);
    // The dialog's mode is kept as the next default.
    EXPECT_EQ(DuplicateAbsolute, c.absolute ? 1 : 0);
    ExpectUndoRestores(before);
  }
}

TEST_F(ArrayTest, OffsetCopyCancelAndBadNumber) {
  AddRow(2);
  Select({1});
  MainForm->ClipIndices = {0};
  MainForm->ClipCount = 1;
  testsupport::UiScript ui;
  // Cancelling must leave the count, the clipboard and the undo history unchanged.
  AnswerDuplicate(ui, false, "1", "1", false);
  Duplicate();
  ui.Finish();
  EXPECT_EQ(Doc().ObjectCount, 2);
  EXPECT_EQ(MainForm->ClipIndices, (std::vector<int>{0}));  // as it was
  EXPECT_FALSE(Doc().CanUndo());

  // A fresh dialog starts on relative offsets. A Y text that is not a number shows an error box,
  // keeps the dialog open and returns focus to the Y field.
  TdlgDuplicate d(nullptr);
  EXPECT_TRUE(d.radioRelative->Checked());
  d.edtYPos->SetText("x");
  ui.ExpectMessageBox("Error warning", "Input a invalidate nember! Correct it please.", IDOK);
  d.BitBtn1->Click();
  EXPECT_EQ(d.ModalResult(), mrNone);
  EXPECT_EQ(d.ActiveControl(), d.edtYPos);
}

}  // namespace
}  // namespace editing_test
