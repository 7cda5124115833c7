// The object picker: how a line names its object, the labels of the highlighted object,
// the selected count and the preview that fits the object into the black panel.
#include "tests/editing/editing_fixture.h"

namespace editing_test {
namespace {

// LineObject reads the number after the first blank as a 1-based object number. With 12 rows, "对象
// 12" gives index 11 and 0, 13 and −2 give null. `ok` is true only when that text is a whole
// integer. A trailing blank, a letter, no blank, nothing after the blank, or a value too large for
// an int all give false.
TEST_F(EditingTest, PickerFindsALinesObjectFromTheNumberAfterTheFirstBlank) {
  AddRow(12);
  struct Case {
    const char* line;
    bool integer;
    int object;  // -1: none
  };
  const Case cases[] = {
      {"对象 12", true, 11},  {"对象 1", true, 0},     {"X 3", true, 2},
      {"对象 0", true, -1},   {"对象 13", true, -1},   {"对象 -2", true, -1},
      {"对象 x", false, -1},  {"对象 12 ", false, -1}, {"对象 1a", false, -1},
      {"对象", false, -1},    {"对象 ", false, -1},    {"对象 99999999999", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Start `ok` at the opposite of the expected answer, so each case proves that LineObject
    // writes the flag rather than leaving it alone.
    bool ok = !c.integer;
    CObjectData* object = TfrmObjSel::LineObject(c.line, ok);
    EXPECT_EQ(ok, c.integer);
    EXPECT_EQ(object, c.object < 0 ? nullptr : Doc().ObjectAt(c.object));
  }
}

TEST_F(EditingTest, ListClickShowsTheHighlightedObjectsPlaceAndSize) {
  AddRow(11);
  AddRect(20000, 30000, 45500, 37250);  // object 11
  for (const char* line : {"对象 12", "对象 abc", "对象 40"}) List()->Items->Add(line);
  auto labels = [] {
    return std::vector<AnsiString>{frmObjSel->labPositionX->Caption(), frmObjSel->labPositionY->Caption(),
                                   frmObjSel->labWidth->Caption(), frmObjSel->labHeight->Caption()};
  };
  // Each of the four labels reads "None (mm)" when no object is shown.
  const std::vector<AnsiString> none(4, "None (mm)");
  EXPECT_EQ(labels(), none);

  ClickLine(0);
  const std::vector<AnsiString> shown{"-35.00 (mm)", "25.00 (mm)", "25.50 (mm)", "7.25 (mm)"};
  EXPECT_EQ(labels(), shown);
  EXPECT_EQ(frmObjSel->stxtSelectNum->Caption(), "1");
  ClickLine(1);  // no number: nothing changes
  EXPECT_EQ(labels(), shown);
  EXPECT_EQ(frmObjSel->stxtSelectNum->Caption(), "1");
  ClickLine(2);  // no such object
  EXPECT_EQ(labels(), none);

  // Highlight the object again so that BitBtn3Click has a selection to clear. The labels then
  // return to "None" and the list's selection count drops to 0.
  ClickLine(0);
  frmObjSel->BitBtn3Click(frmObjSel);
  EXPECT_EQ(labels(), none);
  EXPECT_EQ(List()->SelCount(), 0);
}

// A Ctrl-click toggles one line. The count shown follows the lines left selected: 0, 2 and 4 make
// three, and a second click on 2 leaves two.
TEST_F(EditingTest, ListClickCountsTheSelectedLines) {
  AddRow(5);
  for (int i = 1; i <= 5; ++i) List()->Items->Add("对象 " + IntToStr(i));
  const TShiftState ctrl{ssLeft, ssCtrl};
  ClickLine(0);
  ClickLine(2, ctrl);
  ClickLine(4, ctrl);
  EXPECT_EQ(frmObjSel->stxtSelectNum->Caption(), "3");
  ClickLine(2, ctrl);
  EXPECT_EQ(frmObjSel->stxtSelectNum->Caption(), "2");
}

// The bounding box of the green pixels of the preview, in panel coordinates.
TRect GreenExtent() {
  // The extent starts inverted (Left 1000, Right −1), so a Right of −1 afterwards means no green
  // pixel was found. Panel coordinates become paint-box coordinates by subtracting the box's Left
  // and Top.
  TPaintBox* box = frmObjSel->pntboxPropPrev;
  TRect extent = Rect(1000, 1000, -1, -1);
  for (int y = 0; y < frmObjSel->panelGraphView->Height(); ++y)
    for (int x = 0; x < frmObjSel->panelGraphView->Width(); ++x) {
      if (box->Canvas->Pixels(x - box->Left(), y - box->Top()) != 0x008000) continue;
      extent.Left = std::min(extent.Left, x);
      extent.Top = std::min(extent.Top, y);
      extent.Right = std::max(extent.Right, x);
      extent.Bottom = std::max(extent.Bottom, y);
    }
  return extent;
}

// Each case has one object in the document, drawn in a red pen. The preview draws it in green,
// scales the longer side to the panel less 5 pixels at each end, and centres the shorter side.
TEST_F(EditingTest, PreviewFitsTheLongerSideAndCentresTheShorter) {
  struct Case {
    const char* what;
    DBOX box;
    bool wide;
  };
  const Case cases[] = {
      {"20 mm wide, 5 mm high", {30000, 40000, 50000, 45000}, true},
      {"5 mm wide, 20 mm high", {70000, 10000, 75000, 30000}, false},
      {"small, near the origin", {200, 300, 1200, 900}, true},
  };
  frmObjSel->Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc().ClearSelection();
    while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
    CObjectData* object = AddRect(c.box.x0, c.box.y0, c.box.x1, c.box.y1);
    object->PenColour() = 0x0000FF;
    List()->Items->Clear();
    List()->Items->Add("对象 1");
    const double scale = ViewScale;
    ClickLine(0);
    // Drawing the preview must leave the main view's scale and the object's own pen colour as they
    // were.
    EXPECT_EQ(ViewScale, scale);
    EXPECT_EQ(object->PenColour(), 0x0000FF);

    const TRect green = GreenExtent();
    const int side = frmObjSel->panelGraphView->Width();  // 145 by 145
    const int lo = c.wide ? green.Left : green.Top, hi = c.wide ? green.Right : green.Bottom;
    const int across0 = c.wide ? green.Top : green.Left;
    const int across1 = c.wide ? green.Bottom : green.Right;
    // With the 145-pixel panel the longer side runs from pixel 5 to pixel 140.
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, side - 5);
    // across0 and side − 1 − across1 are the gaps to the two panel edges. Centring makes them
    // equal, within a pixel of rounding.
    EXPECT_NEAR(across0, side - 1 - across1, 1) << across0 << ".." << across1;
    // Outside the figure the panel stays black.
    TPaintBox* box = frmObjSel->pntboxPropPrev;
    EXPECT_EQ(box->Canvas->Pixels(2 - box->Left(), 2 - box->Top()), clBlack);
  }
}

// The three lines cover a zero-size object (no extent to scale by), a number past the object
// count, and a line without a number. None may paint green.
TEST_F(EditingTest, PreviewOfALineWithoutObjectOrExtentStaysBlack) {
  AddRect(5000, 5000, 5000, 5000);  // a single point: no extent to scale
  frmObjSel->Show();
  for (const char* line : {"对象 1", "对象 7", "对象 ?"}) {
    SCOPED_TRACE(line);
    List()->Items->Clear();
    List()->Items->Add(line);
    // SetItemIndex highlights the line without the click handler, and Repaint runs the paint
    // handler alone. The preview must therefore decide from the highlighted line itself.
    List()->SetItemIndex(0);
    frmObjSel->pntboxPropPrev->Repaint();
    EXPECT_EQ(GreenExtent().Right, -1);
  }
}

// Reopened on another drawing with no line highlighted, the dialog still showed the object
// of its previous use, with that object's place and size.
TEST_F(EditingTest, ReopenedPickerWithoutHighlightShowsNoStalePreview) {
  // First use: show a 20 by 5 mm object and confirm that the preview drew it.
  AddRect(30000, 40000, 50000, 45000);
  List()->Items->Add("对象 1");
  frmObjSel->Show();
  ClickLine(0);
  ASSERT_EQ(GreenExtent().Left, 5);  // the first use did show it
  frmObjSel->Hide();

  // Second use: a different drawing, and the list has no highlighted line when the dialog opens
  // again.
  Doc().ClearSelection();
  while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
  AddRect(1000, 1000, 3000, 9000);
  List()->Items->Clear();
  List()->Items->Add("对象 1");
  frmObjSel->Show();
  // Neither the green figure nor the old labels may remain from the earlier object.
  EXPECT_EQ(GreenExtent().Right, -1);
  TPaintBox* box = frmObjSel->pntboxPropPrev;
  const int side = frmObjSel->panelGraphView->Width();
  for (int xy : {10, side / 2, side - 10})  // inside the dark frame
    EXPECT_EQ(box->Canvas->Pixels(xy - box->Left(), xy - box->Top()), clBlack) << xy;
  for (TLabel* label : {frmObjSel->labPositionX, frmObjSel->labPositionY, frmObjSel->labWidth,
                        frmObjSel->labHeight})
    EXPECT_EQ(label->Caption(), "None (mm)");
  frmObjSel->Hide();
}

}  // namespace
}  // namespace editing_test
