// Centring and aligning the selection: the window-free routine on a bare document, and the
// main window's menu items and flyout buttons.
#include <gtest/gtest.h>

#include <memory>

#include "document/field_size.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/segment.h"
#include "editing/align_commands.h"

namespace {

// Tests centring on a bare document without the window; the field size and view scale are globals
// that the centring code reads, so they are saved and restored around each test.
class CentreTest : public testing::Test {
 protected:
  void SetUp() override {
    savedW_ = FieldWidthUm;
    savedH_ = FieldHeightUm;
    savedScale_ = ViewScale;
    // A square field 110000 µm on each side, whose centre is at 55000.
    FieldWidthUm = FieldHeightUm = 110000;
  }
  void TearDown() override {
    FieldWidthUm = savedW_;
    FieldHeightUm = savedH_;
    ViewScale = savedScale_;
  }
  // Gives each case an empty document with nothing selected.
  void Fresh() { doc = std::make_unique<CLayData>(); }
  void AddRect(double x0, double y0, double x1, double y1) {
    const double p[] = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
    doc->ObjectAt(doc->AddObject(0, 0, 1, nullptr))->AddSegment(META_POLYLINE, 5, p, 1);
    // Bounds are updated after each object so that the document bounds include it.
    doc->UpdateBounds();
  }
  void SelectAll() {
    for (int i = 0; i < doc->ObjectCount; ++i) doc->ToggleSelect(i);
    // Recomputes the selection box after the toggles.
    doc->SelectionBounds();
  }

  std::unique_ptr<CLayData> doc = std::make_unique<CLayData>();

 private:
  std::int32_t savedW_ = 0, savedH_ = 0;
  double savedScale_ = 0;
};

// The move is whole pixels: at a scale that does not divide the distance the centre falls
// short by less than a pixel.
TEST_F(CentreTest, CentringMovesByWholePixels) {
  struct Case {
    double scale;
    CentreAxes axes;
    PixelMove move;
    double x0, y0;  // the first object's new top-left corner
  };
  // The two rectangles span 10000 to 20000 across and 10000 to 30000 down, with centre (15000,
  // 20000), which is 40000 by 35000 µm from the field centre; at scale 3 that is 13333.3 and
  // 11666.7 px, cut down to 13333 and 11666, so the move is 39999 and 34998 µm.
  const Case cases[] = {
      {100, CentreAxes::Both, {400, 350}, 50000, 45000},
      {1, CentreAxes::Both, {40000, 35000}, 50000, 45000},
      {3, CentreAxes::Both, {13333, 11666}, 10000 + 39999, 10000 + 34998},
      {100, CentreAxes::XOnly, {400, 350}, 50000, 10000},
      {100, CentreAxes::YOnly, {400, 350}, 10000, 45000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    Fresh();
    AddRect(10000, 10000, 14000, 30000);
    AddRect(16000, 12000, 20000, 14000);
    SelectAll();
    ViewScale = c.scale;
    const PixelMove m = CentringMove(*doc);
    EXPECT_EQ(m.dx, c.move.dx);
    EXPECT_EQ(m.dy, c.move.dy);
    // XOnly and YOnly move along one axis, so the other corner coordinate stays at 10000.
    ASSERT_TRUE(CenterSelection(*doc, c.axes));
    EXPECT_DOUBLE_EQ(doc->ObjectAt(0)->Box.x0, c.x0);
    EXPECT_DOUBLE_EQ(doc->ObjectAt(0)->Box.y0, c.y0);
    // Both objects move together, keeping their 6000 µm spacing.
    EXPECT_DOUBLE_EQ(doc->ObjectAt(1)->Box.x0 - doc->ObjectAt(0)->Box.x0, 6000);
    EXPECT_DOUBLE_EQ(doc->SelectionBox.x0, c.x0);
    EXPECT_DOUBLE_EQ(doc->SelectionBox.y0, c.y0);
    // The document bounds follow the moved objects.
    EXPECT_DOUBLE_EQ(doc->Bounds.x1, doc->ObjectAt(1)->Box.x1);
  }
}

TEST_F(CentreTest, NothingSelectedMovesNothing) {
  AddRect(10000, 10000, 20000, 30000);
  ViewScale = 100;
  // With nothing selected, CenterSelection returns false and moves no object.
  EXPECT_FALSE(CenterSelection(*doc));
  EXPECT_DOUBLE_EQ(doc->ObjectAt(0)->Box.x0, 10000);
}

}  // namespace

#include "tests/editing/canvas_fixture.h"

namespace editing_test {
namespace {

constexpr const char* kTooFew =
    "本项操作只针对两个以上选中的对象，当前没有足够的对象被选中\n请先选择操作对象再试！";

// Drives the real main window: menu items, speed buttons worked by mouse events, and the flyout
// bars that a long press opens.
class AlignTest : public CanvasTest {
 protected:
  static TSpeedButton* B(const char* name) { return MainForm->Button(name); }
  static TPanel* Bar(const char* name) {
    return dynamic_cast<TPanel*>(MainForm->FindComponent(name));
  }
  // Press and release are sent separately because the flyout buttons treat a long press
  // differently from a click.
  static void PressOn(const char* name) { B(name)->MouseDown(mbLeft, TShiftState{ssLeft}, 5, 5); }
  static void ReleaseOn(const char* name) { B(name)->MouseUp(mbLeft, TShiftState(), 5, 5); }
  static void ClickOn(const char* name) {
    PressOn(name);
    ReleaseOn(name);
  }
  // A command's one undo step: it marks the drawing modified, and undo brings back the file.
  template <typename F>
  static void ExpectOneUndoStep(F command) {
    // Modified is cleared first, so the later check for 1 shows that the command itself set it;
    // the bytes saved here are what undo must give back.
    Doc().Modified = 0;
    const std::string before = SavedBytes();
    const int top = Doc().HistoryTop;
    command();
    EXPECT_EQ(Doc().HistoryTop, top + 1);
    EXPECT_EQ(Doc().Modified, 1);
    ExpectUndoRestores(before);
  }
};

TEST_F(AlignTest, MenuAlignmentsKeepObjectsInTheField) {
  struct Case {
    const char* item;
    DBOX reference, other;
    DBOX referenceAfter, otherAfter;
  };
  // In a 110000 µm field, aligning the 40000 wide object left at 80000 would end at 120000, so
  // both move back until the right edge is at 110000; aligning right at 30000 would start the
  // 50000 wide object at -20000, so both shift to start at 0.
  const Case cases[] = {
      {"mnuAlignHorLeft", {80000, 1000, 85000, 2000}, {1000, 5000, 41000, 6000},
       {70000, 1000, 75000, 2000}, {70000, 5000, 110000, 6000}},
      {"mnuAlignHorRight", {20000, 1000, 30000, 2000}, {60000, 5000, 110000, 6000},
       {40000, 1000, 50000, 2000}, {0, 5000, 50000, 6000}},
      {"mnuAlignHorCenter", {10000, 1000, 20000, 2000}, {50000, 5000, 52000, 6000},
       {10000, 1000, 20000, 2000}, {14000, 5000, 16000, 6000}},
      {"mnuAlignVerUp", {1000, 30000, 2000, 40000}, {5000, 1000, 6000, 3000},
       {1000, 30000, 2000, 40000}, {5000, 30000, 6000, 32000}},
      {"mnuAlignVerCenter", {1000, 30000, 2000, 40000}, {5000, 1000, 6000, 3000},
       {1000, 30000, 2000, 40000}, {5000, 34000, 6000, 36000}},
      {"mnuAlignVerDown", {1000, 30000, 2000, 40000}, {5000, 1000, 6000, 3000},
       {1000, 30000, 2000, 40000}, {5000, 38000, 6000, 40000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    DeselectObjects(Doc());
    while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
    AddRect(c.other.x0, c.other.y0, c.other.x1, c.other.y1);
    AddRect(c.reference.x0, c.reference.y0, c.reference.x1, c.reference.y1);
    // Toggles run in order, so object 1, the reference, is selected first.
    SelectOnly({1, 0});  // the reference is selected first
    ExpectOneUndoStep([&] {
      MainForm->MenuItem(c.item)->Click();
      const DBOX r = BoxOf(1), o = BoxOf(0);
      EXPECT_EQ((std::vector<double>{r.x0, r.y0, r.x1, r.y1}),
                (std::vector<double>{c.referenceAfter.x0, c.referenceAfter.y0,
                                     c.referenceAfter.x1, c.referenceAfter.y1}));
      EXPECT_EQ((std::vector<double>{o.x0, o.y0, o.x1, o.y1}),
                (std::vector<double>{c.otherAfter.x0, c.otherAfter.y0, c.otherAfter.x1,
                                     c.otherAfter.y1}));
      // The selection frame in pixels follows the moved selection.
      EXPECT_DOUBLE_EQ(MainForm->SelBoxPx[0], Doc().SelectionBox.x0 / ViewScale);
    });
  }
}

// Every align command said "操作不当" with fewer than two objects; only the horizontal
// flyout button does, the menu items and the vertical button end silently.
TEST_F(AlignTest, AligningFewerThanTwoChangesNothingAndOnlyTheHorizontalButtonSaysSo) {
  AddRow(3);
  // Each command is tried with one object selected and with none; names found as menu items are
  // clicked as menu items, and the others as buttons.
  const struct { const char* name; bool says; } cases[] = {
      {"mnuAlignHorLeft", false}, {"mnuAlignHorCenter", false}, {"mnuAlignHorRight", false},
      {"mnuAlignVerUp", false},   {"mnuAlignVerCenter", false}, {"mnuAlignVerDown", false},
      {"spbnToolAlignH", true},   {"spbnToolAlignV", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::initializer_list<int> selection : {std::initializer_list<int>{1}, {}}) {
      SelectOnly(selection);
      const std::string before = SavedBytes();
      // Since an unexpected box fails the test, the silent cases prove that no box appeared.
      testsupport::UiScript ui;  // a box not expected fails the test
      if (c.says) ui.ExpectMessageBox("操作不当", kTooFew, IDOK);
      if (TMenuItem* item = MainForm->MenuItem(c.name)) item->Click();
      else ClickOn(c.name);
      EXPECT_TRUE(SavedBytes() == before);
      // No history step was pushed and the drawing is still unmodified.
      EXPECT_EQ(Doc().HistoryTop, 0);
      EXPECT_EQ(Doc().Modified, 0);
    }
  }
}

TEST_F(AlignTest, CentringCommandsMoveByWholePixels) {
  struct Case {
    const char* item;
    double x0, y0;
  };
  // 200 µm per pixel: (55000 - 15000) / 200 = 200 px, (55000 - 20000) / 200 = 175 px.
  const Case cases[] = {{"N7", 50000, 45000}, {"mnuHorCenter", 50000, 10000},
                        {"mnuVerCenter", 10000, 45000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    DeselectObjects(Doc());
    while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
    AddRect(10000, 10000, 20000, 30000);
    SelectOnly({0});
    ExpectOneUndoStep([&] {
      MainForm->MenuItem(c.item)->Click();
      EXPECT_DOUBLE_EQ(BoxOf(0).x0, c.x0);
      EXPECT_DOUBLE_EQ(BoxOf(0).y0, c.y0);
      // The frame's top edge in pixels is y0 / 200 at this view scale.
      EXPECT_DOUBLE_EQ(MainForm->SelBoxPx[1], c.y0 / 200);
    });
  }
  DeselectObjects(Doc());
  const int top = Doc().HistoryTop;
  MainForm->MenuItem("N7")->Click();  // nothing selected: nothing happens
  EXPECT_EQ(Doc().HistoryTop, top);
}

TEST_F(AlignTest, LongPressPicksTheOptionAndTheNextClickRunsIt) {
  AddRect(10000, 1000, 30000, 2000);
  AddRect(40000, 5000, 45000, 6000);
  SelectOnly({0, 1});
  const std::string before = SavedBytes();
  // Before any option is chosen, the button carries the hint of its default option.
  EXPECT_EQ(B("spbnToolAlignH")->Hint(), "垂直方向中对齐");
  EXPECT_FALSE(Bar("toolbarAlignH")->Visible());

  // Pressing starts a one-second timer and sets FlyoutTag 1 for this button; firing the timer
  // stands for the second passing, which opens the bar with the current option down and sets
  // FlyoutTag to 255.
  PressOn("spbnToolAlignH");
  EXPECT_EQ(MainForm->FlyoutTag, 1);
  EXPECT_TRUE(MainForm->timProcess->Enabled());
  EXPECT_EQ(MainForm->timProcess->Interval(), 1000u);
  ASSERT_TRUE(MainForm->timProcess->Fire());  // a second has passed
  EXPECT_TRUE(Bar("toolbarAlignH")->Visible());
  EXPECT_TRUE(B("toolbtnAlignHCenter")->Down());
  EXPECT_EQ(MainForm->FlyoutTag, 255);
  ReleaseOn("spbnToolAlignH");  // ends the long press: nothing aligned
  EXPECT_TRUE(SavedBytes() == before);
  EXPECT_EQ(Doc().HistoryTop, 0);

  // Choosing option 2 hides the bar and gives the button that option's tag, hint and 16 px glyph,
  // but aligns nothing yet.
  ClickOn("toolbtnAlignHRight");
  EXPECT_FALSE(Bar("toolbarAlignH")->Visible());
  EXPECT_EQ(B("spbnToolAlignH")->Tag(), 2);
  EXPECT_EQ(B("spbnToolAlignH")->Hint(), "右对齐");
  EXPECT_EQ(B("spbnToolAlignH")->Glyph->Width(), 16);
  EXPECT_TRUE(SavedBytes() == before);

  // The next click runs the chosen option: right alignment to the first object's right edge at
  // 30000.
  ExpectOneUndoStep([] {
    ClickOn("spbnToolAlignH");
    EXPECT_DOUBLE_EQ(BoxOf(0).x1, 30000);
    EXPECT_DOUBLE_EQ(BoxOf(1).x1, 30000);
  });
}

// Regression: the flyout options showed "1 2 3" and the image list's pictures were blank.
TEST_F(AlignTest, FlyoutButtonsShowTheirPictures) {
  // Each button must have an empty caption and a glyph with more than 20 non-white pixels.
  for (const char* name : {"spbnToolAlignH", "spbnToolAlignV", "spbnToolPosition", "toolbtnAlignHLeft",
                           "toolbtnAlignVBottom", "toolbtnPosCenter"}) {
    SCOPED_TRACE(name);
    TSpeedButton* b = B(name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Caption(), "");
    ASSERT_TRUE(b->HasPicture());
    int drawn = 0;
    for (int y = 0; y < b->Glyph->Height(); ++y)
      for (int x = 0; x < b->Glyph->Width(); ++x) drawn += b->Glyph->Canvas->Pixels(x, y) != clWhite;
    EXPECT_GT(drawn, 20);
  }
}

TEST_F(AlignTest, ShortPressRunsTheOptionWithoutTheBar) {
  AddRect(10000, 10000, 20000, 30000);
  SelectOnly({0});
  // The position button sets FlyoutTag 3; releasing it before the timer fires runs its current
  // option, centring on both axes, which moves 10000 to 50000 and 10000 to 45000.
  PressOn("spbnToolPosition");
  EXPECT_EQ(MainForm->FlyoutTag, 3);
  ExpectOneUndoStep([] {
    ReleaseOn("spbnToolPosition");
    EXPECT_DOUBLE_EQ(BoxOf(0).x0, 50000);
    EXPECT_DOUBLE_EQ(BoxOf(0).y0, 45000);
  });
  // Release stops the timer, keeps the bar hidden and resets FlyoutTag to 255.
  EXPECT_FALSE(MainForm->timProcess->Enabled());
  EXPECT_FALSE(MainForm->timProcess->Fire());
  EXPECT_FALSE(Bar("toolbarPosition")->Visible());
  EXPECT_EQ(MainForm->FlyoutTag, 255);
}

// The position button too runs nothing when its release ends a long press.
TEST_F(AlignTest, LongPressOnThePositionButtonDoesNotCentre) {
  AddRect(10000, 10000, 20000, 30000);
  SelectOnly({0});
  const std::string before = SavedBytes();
  PressOn("spbnToolPosition");
  // After the long press, choosing the vertical option centres only along y, so x stays at 10000.
  ASSERT_TRUE(MainForm->timProcess->Fire());
  EXPECT_TRUE(B("toolbtnPosCenter")->Down());
  ReleaseOn("spbnToolPosition");
  EXPECT_TRUE(SavedBytes() == before);
  ClickOn("toolbtnPosVCenter");
  EXPECT_EQ(B("spbnToolPosition")->Hint(), "垂直自动居中");
  ExpectOneUndoStep([] {
    ClickOn("spbnToolPosition");
    EXPECT_DOUBLE_EQ(BoxOf(0).x0, 10000);
    EXPECT_DOUBLE_EQ(BoxOf(0).y0, 45000);
  });
}

TEST_F(AlignTest, VerticalFlyoutAlignsBottomEdges) {
  AddRect(1000, 30000, 2000, 40000);
  AddRect(5000, 1000, 6000, 3000);
  SelectOnly({0, 1});
  PressOn("spbnToolAlignV");
  ASSERT_TRUE(MainForm->timProcess->Fire());
  ReleaseOn("spbnToolAlignV");
  // With the bottom option chosen, the next click brings object 1's bottom edge from 3000 to
  // 40000, the bottom of object 0.
  ClickOn("toolbtnAlignVBottom");
  EXPECT_EQ(B("spbnToolAlignV")->Hint(), "下对齐");
  ExpectOneUndoStep([] {
    ClickOn("spbnToolAlignV");
    EXPECT_DOUBLE_EQ(BoxOf(1).y1, 40000);
  });
}

}  // namespace
}  // namespace editing_test
