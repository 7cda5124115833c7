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

class CentreTest : public testing::Test {
 protected:
  void SetUp() override {
    savedW_ = FieldWidthUm;
    savedH_ = FieldHeightUm;
    savedScale_ = ViewScale;
    FieldWidthUm = FieldHeightUm = 110000;
  }
  void TearDown() override {
    FieldWidthUm = savedW_;
    FieldHeightUm = savedH_;
    ViewScale = savedScale_;
  }
  void Fresh() { doc = std::make_unique<CLayData>(); }
  void AddRect(double x0, double y0, double x1, double y1) {
    const double p[] = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
    doc->ObjectAt(doc->AddObject(0, 0, 1, nullptr))->AddSegment(META_POLYLINE, 5, p, 1);
    doc->UpdateBounds();
  }
  void SelectAll() {
    for (int i = 0; i < doc->ObjectCount; ++i) doc->ToggleSelect(i);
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
    ASSERT_TRUE(CenterSelection(*doc, c.axes));
    EXPECT_DOUBLE_EQ(doc->ObjectAt(0)->Box.x0, c.x0);
    EXPECT_DOUBLE_EQ(doc->ObjectAt(0)->Box.y0, c.y0);
    EXPECT_DOUBLE_EQ(doc->ObjectAt(1)->Box.x0 - doc->ObjectAt(0)->Box.x0, 6000);
    EXPECT_DOUBLE_EQ(doc->SelectionBox.x0, c.x0);
    EXPECT_DOUBLE_EQ(doc->SelectionBox.y0, c.y0);
    EXPECT_DOUBLE_EQ(doc->Bounds.x1, doc->ObjectAt(1)->Box.x1);
  }
}

TEST_F(CentreTest, NothingSelectedMovesNothing) {
  AddRect(10000, 10000, 20000, 30000);
  ViewScale = 100;
  EXPECT_FALSE(CenterSelection(*doc));
  EXPECT_DOUBLE_EQ(doc->ObjectAt(0)->Box.x0, 10000);
}

}  // namespace
