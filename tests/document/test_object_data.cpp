/*
 * Tests CObjectData on its own: constructor defaults, and how AddSegment turns an input code and
 * points into curves. It drops repeated neighbours, stores ellipses and arcs, splits poly-polygons
 * into closed rings, and refuses bad shapes. Further tests cover deleting curves, recomputing Box
 * and Centre, copy construction, dispatch of text kinds to registered generators, and FixedText's
 * cut at character boundaries.
 */
#include <gtest/gtest.h>

#include <vector>

#include "document/generators.h"
#include "document/object_data.h"

namespace {

std::int32_t AddRun(CObjectData& o, std::int32_t code, std::vector<double> points,
                 std::int32_t count = -1) {
  // Points come as x,y pairs, so the count defaults to half the values. A caller may pass another
  // count instead.
  if (count < 0) count = static_cast<std::int32_t>(points.size() / 2);
  // Returns the new curve's index, or a refusal value.
  return o.AddSegment(code, count, points.data(), 1);
}

void ExpectBox(const DBOX& b, double x0, double y0, double x1, double y1) {
  EXPECT_DOUBLE_EQ(b.x0, x0);
  EXPECT_DOUBLE_EQ(b.y0, y0);
  EXPECT_DOUBLE_EQ(b.x1, x1);
  EXPECT_DOUBLE_EQ(b.y1, y1);
}

TEST(CObjectData, ConstructorDefaults) {
  CObjectData o;
  EXPECT_EQ(o.Kind, okVector);
  EXPECT_EQ(o.Markable, 1);
  EXPECT_EQ(o.SerialPadChar, 48);
  EXPECT_EQ(o.TextHeight, 90.0);
  EXPECT_EQ(o.FontName, "Aerial");
  EXPECT_EQ(o.TextFileName, " ");
  EXPECT_EQ(o.BarFillSpacing, 0.1);
  EXPECT_EQ(o.GradTickAngle, 1.2);
  EXPECT_EQ(o.GradExtraLinesY, 19.0);
  EXPECT_EQ(o.GradSpareWord, 1);
  EXPECT_EQ(o.PenColor, 255);
  EXPECT_EQ(o.BrushColor, 0xFFFF);
  EXPECT_EQ(o.BrushStyle, 1);
  EXPECT_EQ(o.Name, "NoName");
  EXPECT_EQ(o.FillMode, 2);
  EXPECT_EQ(o.AxisMode, 2);
  EXPECT_EQ(o.Centre.x, -1);
  EXPECT_EQ(o.Matrix[1][1], 1.0);
  EXPECT_EQ(o.Matrix[2][0], 0.0);
  // Box starts inverted (x0 above x1), so the first curve added sets it outright.
  ExpectBox(o.Box, 9.9e10, 9.9e10, -9.9e10, -9.9e10);
  ExpectBox(o.OriginalBox, 0, 0, 0, 0);
  EXPECT_TRUE(o.SerialPrefix.empty());
  EXPECT_EQ(o.FirstSegment, nullptr);
  // The other names reach the same fields.
  o.SerialRepeat() = 4;
  EXPECT_EQ(o.SerialEveryN, 4);
  EXPECT_EQ(&o.PenColour(), &o.PenColor);
}

TEST(CObjectData, PolylineDropsRepeatedNeighbours) {
  // Each case gives the input points, AddSegment's result, the points kept and the number of
  // curves left.
  struct Case {
    std::vector<double> points;
    std::int32_t result, kept, segments;
  } cases[] = {
      {{0, 0, 0, 0, 5, 5, 5, 5, 5, 0}, 0, 3, 1},
      {{3, 3, 3, 3}, -1, 0, 0},           // one point left: removed again
      {{0, 0, 5, 0, 0, 0}, 0, 3, 1},      // only neighbours are compared
      {{}, -1, 0, 0},
  };
  for (const Case& c : cases) {
    CObjectData o;
    EXPECT_EQ(AddRun(o, META_POLYLINE, c.points), c.result);
    EXPECT_EQ(o.SegmentCount, c.segments);
    if (c.segments) {
      EXPECT_EQ(o.FirstSegment->PointCount, c.kept);
      EXPECT_EQ(o.Changed, 1);
    } else {
      EXPECT_EQ(o.FirstSegment, nullptr);
      ExpectBox(o.Box, 9.9e10, 9.9e10, -9.9e10, -9.9e10);
    }
  }
  CObjectData o;
  // The box comes from the kept points: 0..5 on both axes.
  AddRun(o, META_POLYLINE, {0, 0, 0, 0, 5, 5, 5, 5, 5, 0});
  ExpectBox(o.Box, 0, 0, 5, 5);
}

TEST(CObjectData, ShapesAndRefusedCodes) {
  CObjectData o;
  // A line with both ends equal returns 0 but adds no curve.
  EXPECT_EQ(AddRun(o, SEG_LINE, {1, 1, 1, 1}), 0);
  EXPECT_EQ(o.SegmentCount, 0);
  EXPECT_EQ(AddRun(o, SEG_LINE, {1, 1, 1, 2}), 0);
  ExpectBox(o.FirstSegment->Box, 1, 1, 1, 2);  // zero width is no wrong box
  // A zero-width ellipse is refused, as are the unknown code 531 and a null points pointer.
  EXPECT_EQ(AddRun(o, META_ELLIPSE, {5, 0, 5, 9}), kSegmentRefused);
  EXPECT_EQ(AddRun(o, 531, {0, 0, 1, 1}), kSegmentRefused);
  EXPECT_EQ(o.AddSegment(META_POLYLINE, 3, nullptr, 1), kSegmentRefused);
  EXPECT_EQ(AddRun(o, META_ELLIPSE, {0, 0, 4, 2}), 1);
  // The ellipse is kept as its corners followed twice by the point at angle 0, which is (4,1) for
  // centre (2,1).
  EXPECT_EQ(o.LastSegment->Points, (std::vector<double>{0, 0, 4, 2, 4, 1, 4, 1}));
  std::vector<double> arc = {0, 0, 10, 10, 10, 5, 5, 0, 1};
  EXPECT_EQ(o.AddSegment(META_ARC, 5, arc.data(), 1), 2);
  EXPECT_EQ(o.LastSegment->PointCount, 5);
  EXPECT_EQ(o.LastSegment->Points.size(), 11u);
  EXPECT_EQ(o.LastSegment->Index, 2);
  ExpectBox(o.LastSegment->Box, 5, 0, 10, 5);  // the quarter from angle 0 up to 270
  ExpectBox(o.Box, 0, 0, 10, 5);
}

TEST(CObjectData, PolyPolygonBecomesClosedRings) {
  CObjectData o;
  // The first two values are the ring sizes 3 and 4, and the points follow. Count 2 is the number
  // of rings.
  std::vector<double> data = {3, 4,  0, 0, 10, 0, 10, 10,  20, 20, 30, 20, 30, 30, 20, 30};
  EXPECT_EQ(o.AddSegment(META_POLYPOLYGON, 2, data.data(), 1), 1);
  ASSERT_EQ(o.SegmentCount, 2);
  // Each ring gains a closing point: 3 points become 4, and 4 become 5.
  EXPECT_EQ(o.FirstSegment->PointCount, 4);
  EXPECT_EQ(o.LastSegment->PointCount, 5);
  EXPECT_TRUE(o.FirstSegment->IsClosed());
  EXPECT_EQ(o.FirstSegment->Code, META_POLYLINE);
  ExpectBox(o.Box, 0, 0, 30, 30);
  // Zero rings are refused.
  EXPECT_EQ(o.AddSegment(META_POLYPOLYGON, 0, data.data(), 1), kSegmentRefused);
}

TEST(CObjectData, DeleteClearAndUpdateBounds) {
  CObjectData o;
  AddRun(o, META_POLYLINE, {0, 0, 1, 1});
  // Index 1 and -1 are out of range and return -1. A valid delete returns the index it removed.
  EXPECT_EQ(o.DeleteSegment(1), -1);
  EXPECT_EQ(o.DeleteSegment(-1), -1);
  EXPECT_EQ(o.DeleteSegment(0), 0);
  EXPECT_EQ(o.SegmentCount, 0);
  EXPECT_EQ(o.FirstSegment, nullptr);
  EXPECT_EQ(o.LastSegment, nullptr);
  AddRun(o, META_POLYLINE, {5, 5, 6, 7});
  ExpectBox(o.Box, 5, 5, 6, 7);  // the new curve alone
  AddRun(o, META_POLYLINE, {-1, -1, 0, 0});
  AddRun(o, META_POLYLINE, {9, 9, 10, 10});
  // After the last curve is deleted, the one before it, starting at (-1,-1), becomes LastSegment.
  EXPECT_EQ(o.DeleteSegment(2), 2);
  EXPECT_EQ(o.LastSegment->Points[0], -1);
  EXPECT_EQ(o.SegmentAt(1), o.LastSegment);
  EXPECT_EQ(o.SegmentAt(2), nullptr);
  // UpdateBounds recomputes Box over the remaining curves and places Centre at its middle: x (-1 +
  // 6) / 2 = 2.5.
  o.UpdateBounds();
  ExpectBox(o.Box, -1, -1, 6, 7);
  EXPECT_DOUBLE_EQ(o.Centre.x, 2.5);
  o.Selected = 1;
  // ClearSegments also clears Selected and resets Box to ±9.99e10. This differs from the
  // constructor's ±9.9e10.
  EXPECT_EQ(o.ClearSegments(), 0);
  EXPECT_EQ(o.Selected, 0);
  ExpectBox(o.Box, 9.99e10, 9.99e10, -9.99e10, -9.99e10);
  const DPOINT centre = o.Centre;
  // With no curves, UpdateBounds leaves both Centre and Box unchanged.
  o.UpdateBounds();
  EXPECT_EQ(o.Centre.x, centre.x);
  ExpectBox(o.Box, 9.99e10, 9.99e10, -9.99e10, -9.99e10);
}

TEST(CObjectData, CopyTakesSettingsAndCurvesButNotColours) {
  CObjectData o;
  o.PenColor = 0xFFFFFF;
  o.BrushStyle = 0;
  o.TextFileCurrentLine = 17;
  o.SerialPrefix = "SN-";
  o.Selected = 1;
  o.PenIndex = 3;
  o.ArraySpacingY = 2.5;
  o.Angle = 30;
  AddRun(o, META_POLYLINE, {0, 0, 1, 1});
  AddRun(o, SEG_LINE, {2, 2, 3, 3});
  // The copy resets PenColor to 255, BrushStyle to 1 and Selected to 0, and it sets Changed. It
  // keeps the other settings shown and gets its own curves, with the chain ending at the new
  // LastSegment.
  CObjectData copy(o);
  EXPECT_EQ(copy.PenColor, 255);
  EXPECT_EQ(copy.BrushStyle, 1);
  EXPECT_EQ(copy.TextFileCurrentLine, 17);
  EXPECT_EQ(copy.SerialPrefix, "SN-");
  EXPECT_EQ(copy.Selected, 0);
  EXPECT_EQ(copy.Changed, 1);
  EXPECT_EQ(copy.PenIndex, 3);
  EXPECT_EQ(copy.ArraySpacingY, 2.5);
  EXPECT_EQ(copy.Angle, 30);
  ASSERT_EQ(copy.SegmentCount, 2);
  EXPECT_NE(copy.FirstSegment, o.FirstSegment);
  EXPECT_EQ(copy.LastSegment->Code, SEG_LINE);
  EXPECT_EQ(copy.LastSegment->Next, nullptr);
}

TEST(TextGenerators, DispatchByKindOnlyWhenRegistered) {
  CObjectData text;
  text.Kind = okSerialText;
  // GenerateObjectCurves returns false and adds nothing while no generator is registered.
  EXPECT_FALSE(GenerateObjectCurves(text, "A"));  // nothing registered yet
  EXPECT_EQ(text.SegmentCount, 0);
  TextGenerators g;
  // The test generator makes one line whose x1 is the text length and whose y1 is 1 plus the flag
  // passed.
  g.MakeText = [](CObjectData* o, const AnsiString& t, std::uint8_t flag) {
    const double p[] = {0, 0, static_cast<double>(t.size()), 1.0 + flag};
    o->AddSegment(SEG_LINE, 2, p, 1);
  };
  g.MakeGraduation = [](CObjectData* o) {
    const double p[] = {0, 0, 5, 5};
    o->AddSegment(SEG_LINE, 2, p, 1);
    return 1;
  };
  RegisterTextGenerators(g);
  EXPECT_TRUE(GenerateObjectCurves(text, "ABC"));
  ASSERT_EQ(text.SegmentCount, 1);
  EXPECT_EQ(text.Box.x1, 3);
  EXPECT_EQ(text.Box.y1, 1);  // flag 0
  CObjectData scale;
  scale.Kind = okGraduation;
  // A graduation kind is sent to MakeGraduation.
  EXPECT_TRUE(GenerateObjectCurves(scale, ""));
  CObjectData barcode;
  barcode.Kind = okPdf417;
  // A PDF417 kind and a plain vector object are not handled by these generators.
  EXPECT_FALSE(GenerateObjectCurves(barcode, "X"));
  CObjectData vector;
  EXPECT_FALSE(GenerateObjectCurves(vector, "X"));
  // Registering an empty set restores the unregistered state, so later tests start without
  // generators.
  RegisterTextGenerators({});
}

TEST(FixedText, CutsOnCharacterBoundary) {
  // Five bytes hold at most four characters plus the terminator, so "abcdefgh" keeps "abcd".
  FixedText<5> t;
  t = "abcdefgh";
  EXPECT_EQ(t, "abcd");
  t = "ab\xD6\xD0\xCE\xC4";  // two GBK characters after "ab"
  EXPECT_EQ(t, "ab\xD6\xD0");
  t = "abc\xD6\xD0";  // the character would need bytes 3 and 4: cut before it
  EXPECT_EQ(t, "abc");
  EXPECT_EQ(t.data()[4], '\0');
}

}  // namespace
