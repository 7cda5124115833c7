// Hatch fill, clear fill and approximate copy through the canvas menu's items and the
// parameter dialog.
#include "document/text_fill_flags.h"
#include "editing/command_line_form.h"
#include "editing/curve_handlers.h"
#include "editing/object_commands.h"
#include "tests/editing/canvas_fixture.h"

namespace editing_test {
namespace {

// The fixture attaches the curve and object commands. FillTypeFlag starts at 0 so a test can see
// the fill command set it to 1, and TearDown sets it back to 1.
class FillTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    AttachCurveCommands(*MainForm);
    AttachObjectCommands(*MainForm);
    FillTypeFlag = 0;  // the fill command makes it 1
  }
  void TearDown() override {
    FillTypeFlag = 1;
    CanvasTest::TearDown();
  }
  // Answers the fill dialog with the four texts.
  static void AnswerFill(testsupport::UiScript& ui, const char* s1, const char* a1,
                         const char* s2 = "0", const char* a2 = "90") {
    // Cancels if the modal component is not the command-line form, checks that the offset panel is
    // hidden, and types the two spacing and angle pairs.
    ui.ExpectModal("填充", [=](vcl::UiRequest& request) {
      auto* d = dynamic_cast<TfrmCommandLine*>(request.component);
      if (!d) return int(mrCancel);
      EXPECT_FALSE(d->Panel_Offset->Visible());
      d->FillSpace->SetText(s1);
      d->FillAng->SetText(a1);
      d->FillSpace_2->SetText(s2);
      d->FillAng_2->SetText(a2);
      return int(mrOk);
    });
  }
  static void AnswerOffset(testsupport::UiScript& ui, const char* distance) {
    // Same as AnswerFill for the approximate copy, with the fill panel hidden.
    ui.ExpectModal("近似复制", [=](vcl::UiRequest& request) {
      auto* d = dynamic_cast<TfrmCommandLine*>(request.component);
      if (!d) return int(mrCancel);
      EXPECT_FALSE(d->Panel_Fill->Visible());
      d->OffsetSpace->SetText(distance);
      return int(mrOk);
    });
  }
  static void Fill() { MainForm->MenuItem("FillBlocks")->Click(); }
  static const SSegmentVector* Curve(int object, int curve) {
    return Doc().ObjectAt(object)->SegmentAt(curve);
  }
};

TEST_F(FillTest, SquareGetsNineZigzagLinesBeforeItsOutline) {
  struct Case {
    const char* angle;
    bool vertical;
  } cases[] = {{"0", false}, {"180", false}, {"90", true}};
  // Angle 180 hatches horizontally like 0 and is stored as 0, while 90 gives vertical lines.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    Doc().ClearSelection();
    while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
    DeselectObjects(Doc());
    AddRow(1);
    AddRect(10000, 10000, 20000, 20000)->PenIndex = 2;
    Select({1});
    const std::string before = SavedBytes();
    testsupport::UiScript ui;
    AnswerFill(ui, "1", c.angle);
    Fill();
    // One row object plus the square. The filled square stays at index 1 and remains selected.
    ASSERT_EQ(Doc().ObjectCount, 2);
    const CObjectData* filled = Doc().ObjectAt(1);
    // A 10 mm square with 1 mm spacing gives lines at 11 to 19 mm, nine in all. The 5-point
    // outline is the last curve.
    ASSERT_EQ(filled->SegmentCount, 10);
    EXPECT_EQ(Selection(), (std::vector<int>{1}));
    EXPECT_EQ(filled->PenIndex, 2);
    // The spacing is stored in micrometres, so 1 mm becomes 1000.
    EXPECT_DOUBLE_EQ(filled->FillSpacing1(), 1000);
    EXPECT_DOUBLE_EQ(filled->FillAngle1(), c.vertical ? 90 : 0);
    EXPECT_EQ(FillTypeFlag, 1);
    for (int i = 0; i < 9; ++i) {
      SCOPED_TRACE(i);
      const SSegmentVector* line = Curve(1, i);
      ASSERT_EQ(line->PointCount, 2);
      const double at = 11000 + 1000 * i;
      const DPOINT a = line->Point(0), b = line->Point(1);
      EXPECT_NEAR(c.vertical ? a.x : a.y, at, 1e-6);
      EXPECT_NEAR(c.vertical ? b.x : b.y, at, 1e-6);
      const double from = c.vertical ? a.y : a.x, to = c.vertical ? b.y : b.x;
      // The lines alternate direction, so odd indexes run backwards.
      EXPECT_EQ(from > to, i % 2 == 1);  // the 2nd, 4th, ... run backwards
    }
    EXPECT_EQ(Curve(1, 9)->PointCount, 5);
    ExpectUndoRestores(before);
  }
}

TEST_F(FillTest, RingIsHatchedBetweenItsOutlinesAndRefillReplacesTheLines) {
  CObjectData* ring = AddRect(0, 0, 10000, 10000);
  const double inner[] = {3000, 3000, 7000, 3000, 7000, 7000, 3000, 7000, 3000, 3000};
  ring->AddSegment(META_POLYLINE, 5, inner, 1);
  Select({0});
  testsupport::UiScript ui;
  AnswerFill(ui, "2.5", "0");  // y = 2.5, 5 and 7.5 mm
  Fill();
  const CObjectData* filled = Doc().ObjectAt(0);
  // The rows at 2.5 and 7.5 mm cross the ring as one line each, and the row at 5 mm is cut by the
  // hole into two: four lines plus two outlines.
  ASSERT_EQ(filled->SegmentCount, 4 + 2);
  // The middle line, backwards: (outer, inner), (inner, outer).
  EXPECT_DOUBLE_EQ(Curve(0, 1)->Point(0).x, 10000);
  // Curve 1 is the second line, which runs backwards, so it goes from the outer right edge at
  // 10000 to the hole at 7000.
  EXPECT_DOUBLE_EQ(Curve(0, 1)->Point(1).x, 7000);
  EXPECT_DOUBLE_EQ(Curve(0, 2)->Point(0).x, 3000);
  EXPECT_DOUBLE_EQ(Curve(0, 2)->Point(1).x, 0);
  EXPECT_DOUBLE_EQ(Curve(0, 3)->Point(0).x, 0);

  // The dialog shows the stored settings; both spacings 0 leave the outlines only.
  ui.ExpectModal("填充", [](vcl::UiRequest& request) {
    auto* d = dynamic_cast<TfrmCommandLine*>(request.component);
    if (!d) return int(mrCancel);
    EXPECT_EQ(d->FillSpace->Text(), "2.5");
    EXPECT_EQ(d->FillAng_2->Text(), "90");
    // The second spacing already shows the stored "0", so both are 0. The old hatch lines are
    // removed and only the two outlines stay.
    d->FillSpace->SetText("0");
    return int(mrOk);
  });
  Fill();
  ASSERT_EQ(Doc().ObjectCount, 1);
  EXPECT_EQ(Doc().ObjectAt(0)->SegmentCount, 2);
  EXPECT_DOUBLE_EQ(Doc().ObjectAt(0)->FillSpacing1(), 0);
}

// Too dense is refused before anything changes: more lines than the bound, or (regression:
// a few nanometres took seconds an object) finer than a micrometre however few its lines.
TEST_F(FillTest, TooDenseIsRefusedAndMissingLinesKeepTheSettings) {
  const struct {
    const char* name;
    double side;
    const char* spacing;
  } refused[] = {
      {"past the line bound", 100000, "0.00001"},
      {"finer than a micrometre", 1000, "0.0005"},
  };
  testsupport::UiScript ui;
  for (const auto& row : refused) {
    SCOPED_TRACE(row.name);
    Doc().ClearSelection();
    while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
    AddRect(0, 0, row.side, row.side);
    Select({0});
    const std::string before = SavedBytes();
    AnswerFill(ui, row.spacing, "0");
    ui.ExpectMessageBox("Warning", "填充间距太小，填充线数超出上限，请加大填充间距！", IDOK);
    Fill();
    // Checks that each scripted dialog and message box was used.
    ui.Finish();
    EXPECT_FALSE(Doc().CanUndo());
    EXPECT_TRUE(SavedBytes() == before);
    EXPECT_EQ(Doc().ObjectAt(0)->SegmentCount, 1);
  }

  // A 200 mm spacing on a 100 mm square yields no line, yet the spacing is still stored as 200000
  // and the selection is kept.
  AnswerFill(ui, "200", "0");  // wider than the square: no line
  Fill();
  ASSERT_EQ(Doc().ObjectCount, 1);
  EXPECT_EQ(Doc().ObjectAt(0)->SegmentCount, 1);
  EXPECT_DOUBLE_EQ(Doc().ObjectAt(0)->FillSpacing1(), 200000);
  EXPECT_EQ(Selection(), (std::vector<int>{0}));
  ui.Finish();
}

TEST_F(FillTest, FillOfATextObjectOpensItsEditDialog) {
  AddRect(0, 0, 1000, 1000)->Kind = okText;
  Select({0});
  testsupport::UiScript ui;
  // For a text object, fill opens the object's edit dialog, and cancelling it adds nothing.
  ui.ExpectModal("对象窗口", [](vcl::UiRequest&) { return int(mrCancel); });
  Fill();
  ui.Finish();
  EXPECT_EQ(Doc().ObjectCount, 1);
}

TEST_F(FillTest, ClearFillRemovesEveryTwoPointCurve) {
  CObjectData* o = AddRect(0, 0, 1000, 1000);
  const double line[] = {0, 2000, 1000, 2000};
  o->AddSegment(META_POLYLINE, 2, line, 1);
  o->FillSpacing1() = 300;
  Select({0});
  const std::string before = SavedBytes();
  // Clearing fill drops the two-point curve at y 2 mm, so the box shrinks back to y1 = 1000 and
  // the spacing is zeroed. The 5-point outline stays.
  MainForm->MenuItem("ClearFillSeg")->Click();
  EXPECT_EQ(Doc().ObjectAt(0)->SegmentCount, 1);
  EXPECT_DOUBLE_EQ(Doc().ObjectAt(0)->Box.y1, 1000);
  EXPECT_DOUBLE_EQ(Doc().ObjectAt(0)->FillSpacing1(), 0);
  ExpectUndoRestores(before);

  CObjectData* text = AddRect(3000, 0, 4000, 1000);  // any kind
  text->Kind = okText;
  text->FillSpacing2() = 0.1;
  SelectOnly({1});
  // Clearing fill applies to a text object too and also zeroes its second spacing.
  MainForm->MenuItem("ClearFillSeg")->Click();
  EXPECT_DOUBLE_EQ(Doc().ObjectAt(1)->FillSpacing2(), 0);
}

TEST_F(FillTest, ApproximateCopyOutsideAndInside) {
  AddRect(20000, 20000, 30000, 30000);  // clockwise as the canvas shows it
  Select({0});
  struct Case {
    const char* distance;
    double x0, x1;
  } cases[] = {{"1", 19000, 31000}, {"-1", 21000, 29000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    SelectOnly({0});
    const std::string before = SavedBytes();
    testsupport::UiScript ui;
    AnswerOffset(ui, c.distance);
    MainForm->MenuItem("RectCopy")->Click();
    ASSERT_EQ(Doc().ObjectCount, 2);
    const std::vector<DPOINT> p = PointsOfCurve(1);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_NEAR(p[0].x, c.x0, 1e-6);  // square corners
    EXPECT_NEAR(p[0].y, c.x0, 1e-6);
    EXPECT_NEAR(Doc().ObjectAt(1)->Box.x1, c.x1, 1e-6);
    EXPECT_EQ(Selection(), (std::vector<int>{0}));
    ExpectUndoRestores(before);
  }
  SelectOnly({0});
  testsupport::UiScript ui;
  // A zero distance adds no object.
  AnswerOffset(ui, "0");
  MainForm->MenuItem("RectCopy")->Click();
  EXPECT_EQ(Doc().ObjectCount, 1);
  EXPECT_TRUE(Doc().CanUndo());  // the snapshot is taken all the same
}

// The approximate copy showed its buttons above the distance field with an empty band
// below: the panels stack from the top in their order and fill the height each command gives.
TEST_F(FillTest, ParameterDialogStacksItsFieldsAboveItsButtons) {
  AddRect(20000, 20000, 30000, 30000);
  const struct { const char* item; const char* caption; bool fill; } cases[] = {
      {"FillBlocks", "填充", true}, {"RectCopy", "近似复制", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    SelectOnly({0});
    testsupport::UiScript ui;
    ui.ExpectModal(c.caption, [&](vcl::UiRequest& request) {
      auto& d = dynamic_cast<TfrmCommandLine&>(*request.component);
      TPanel* fields = c.fill ? d.Panel_Fill : d.Panel_Offset;
      EXPECT_TRUE(fields->Visible());
      EXPECT_FALSE((c.fill ? d.Panel_Offset : d.Panel_Fill)->Visible());
      EXPECT_EQ(fields->Top(), 0);
      // The button panel must start just below the visible field panel and end at the client
      // height.
      EXPECT_EQ(d.Panel_Com->Top(), fields->Top() + fields->Height());
      EXPECT_EQ(d.Panel_Com->Top() + d.Panel_Com->Height(), d.ClientHeight());
      EXPECT_EQ(d.BitBtn1->Parent(), d.Panel_Com);
      return int(mrCancel);
    });
    MainForm->MenuItem(c.item)->Click();
  }
}

TEST_F(FillTest, KeysKeepDigitsOneSignAndOnePoint) {
  TfrmCommandLine d(nullptr);
  EXPECT_EQ(d.Caption(), "命令行");
  EXPECT_FALSE(d.Panel_UserPwd->Visible());
  // The key handler takes the key by reference and zeroes it to refuse it, so the lambda reports
  // whether the key survived.
  auto key = [&](TEdit* edit, const char* text, int caret, char k) {
    edit->SetText(text);
    edit->SetSelStart(caret);
    (edit == d.OffsetSpace ? d.OffsetSpaceKeyPress(edit, k) : d.FillSpaceKeyPress(edit, k));
    return k != 0;
  };
  EXPECT_TRUE(key(d.FillSpace, "12", 1, '5'));
  EXPECT_TRUE(key(d.FillSpace, "12", 0, '+'));
  EXPECT_FALSE(key(d.FillSpace, "12", 1, '+'));
  // The fill spacing accepts a leading '+' but never '-', while the offset distance at 738 accepts
  // '-'. A second sign or point is refused.
  EXPECT_FALSE(key(d.FillSpace, "12", 0, '-'));
  EXPECT_FALSE(key(d.FillSpace, "1.2", 0, '.'));
  EXPECT_TRUE(key(d.FillSpace, "12", 2, '.'));
  EXPECT_FALSE(key(d.FillSpace, "12", 2, 'a'));
  EXPECT_TRUE(key(d.OffsetSpace, "12", 0, '-'));
  EXPECT_FALSE(key(d.OffsetSpace, "-12", 0, '+'));
  d.OffsetSpace->SetText("+");
  // Entering a field turns its font blue. Leaving it with a lone sign rewrites the text as "0" and
  // turns the font back to black.
  d.FillSpaceEnter(d.OffsetSpace);
  EXPECT_EQ(d.OffsetSpace->Font->Color, clBlue);
  d.FillSpaceExit(d.OffsetSpace);
  EXPECT_EQ(d.OffsetSpace->Text(), "0");
  EXPECT_EQ(d.OffsetSpace->Font->Color, clBlack);
}

}  // namespace
}  // namespace editing_test
