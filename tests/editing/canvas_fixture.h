// The canvas tests: a view of known scale and place, the mouse driven through the paint
// box as the window system drives it, and the drawing read back as its saved file.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/field_size.h"
#include "tests/editing/editing_fixture.h"

namespace editing_test {

class CanvasTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    MainForm->scrboxLayerPaint->SetAlign(alNone);
    MainForm->scrboxLayerPaint->SetBounds(0, 0, 734, 536);
    SetView(550, 0, 0);  // 200 µm per pixel
  }

  // The paint box width pixels wide (standing for the whole field) at (left, top).
  static void SetView(int width, int left, int top) {
    const int height = width * FieldHeightUm / FieldWidthUm;
    MainForm->pboxLayer->SetBounds(left, top, width, height);
    ViewScale = static_cast<double>(FieldWidthUm) / width;
    MainForm->RefreshSelBoxPx();
  }
  static TPaintBox* Box() { return MainForm->pboxLayer; }
  static void Hover(int x, int y, TShiftState shift = {}) { Box()->MouseMove(shift, x, y); }
  static void Press(int x, int y, TShiftState shift = {ssLeft}) {
    Box()->MouseDown(mbLeft, shift, x, y);
  }
  static void Move(int x, int y, TShiftState shift = {ssLeft}) { Box()->MouseMove(shift, x, y); }
  static void Release(int x, int y, TShiftState shift = {}) {
    Box()->MouseUp(mbLeft, shift, x, y);
  }
  static void RightClick(int x, int y) {
    Box()->MouseDown(mbRight, TShiftState{ssRight}, x, y);
    Box()->MouseUp(mbRight, TShiftState(), x, y);
  }
  static void Click(int x, int y, TShiftState shift = {}) {
    Hover(x, y, shift);
    Press(x, y, shift << ssLeft);
    Release(x, y, shift);
  }
  // Hover (which sets the cursor), press, the moves, release at the last point.
  static void Drag(TPoint from, const std::vector<TPoint>& moves, TShiftState shift = {}) {
    Hover(from.x, from.y, shift);
    Press(from.x, from.y, TShiftState(shift) << ssLeft);
    TPoint at = from;
    for (TPoint p : moves) {
      Move(p.x, p.y, TShiftState(shift) << ssLeft);
      at = p;
    }
    Release(at.x, at.y, shift);
  }
  // The selection frame of what is selected, in pixels of the current view.
  static void SelectOnly(std::initializer_list<int> indexes) {
    DeselectObjects(Doc());
    Select(indexes);
    MainForm->RefreshSelBoxPx();
  }
  static DBOX BoxOf(int index) { return Doc().ObjectAt(index)->Box; }
  static std::vector<DPOINT> PointsOfCurve(int index, int curve = 0) {
    const SSegmentVector* s = Doc().ObjectAt(index)->SegmentAt(curve);
    std::vector<DPOINT> points;
    for (int i = 0; s && i < s->PointCount; ++i) points.emplace_back(s->Points[2 * i], s->Points[2 * i + 1]);
    return points;
  }
  // The drawing as its file holds it.
  static std::string SavedBytes() {
    const std::string path = Folder() + "/canvas-check.vq";
    EXPECT_EQ(Doc().Save(AnsiString(path)), kFileOk);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Undo brings the drawing back byte for byte to what before held.
  static void ExpectUndoRestores(const std::string& before) {
    ASSERT_TRUE(MainForm->Button("spbnUndo")->Enabled());
    MainForm->Button("spbnUndo")->Click();
    EXPECT_TRUE(SavedBytes() == before) << "undo did not restore the drawing";
  }
  static AnsiString HintText() { return MainForm->Panel(StatusPanelHint)->Text(); }
};

}  // namespace editing_test

inline bool operator==(const DPOINT& a, const DPOINT& b) { return a.x == b.x && a.y == b.y; }
inline void PrintTo(const DPOINT& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
