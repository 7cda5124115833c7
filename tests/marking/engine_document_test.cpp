// The road from a drawing file to the mirrors: objects of every generated kind are saved,
// loaded back with the real generators, built into step lists and marked on the simulated
// board. Each piece is tested on its own elsewhere; this pins that they fit together.
#include <algorithm>

#include "document/drawing_file.h"
#include "document/field_size.h"
#include "document/globals.h"
#include "document/regeneration.h"
#include "platform/win/winpath.h"
#include "tests/marking/engine_fixture.h"
#include "textgeom/textgeom.h"

namespace marking_test {
namespace {

TEST_F(EngineTest, DrawingOfEveryGeneratedKindIsLoadedAndMarked) {
  RegisterTextGeometry();
  ExePath = win::ProgramFolder();
  UseDevice(3);
  FieldWidthUm = FieldHeightUm = 300000;
  UmPerCodeX = UmPerCodeY = 10.0;  // the field inside the mirror codes
  const struct {
    ObjectKind kind;
    const char* text;
  } objects[] = {{okText, "AB"},          {okLinearBarcode, "1234567"}, {okPdf417, "Brevix"},
                 {okDataMatrix, "Brevix"}, {okArcText, "AB"},          {okGraduation, ""}};
  for (const auto& o : objects) {
    CObjectData& object = *document.ObjectAt(document.AddObject(0, 0, 0, nullptr));
    object.Kind = o.kind;
    object.Text = o.text;
    object.SerialNumberText = o.text;  // the barcodes' data is the serial content
    object.TextHeight = 2.0;
    object.SerialWidth = static_cast<std::int32_t>(std::string(o.text).size());
    ASSERT_TRUE(GenerateCurvesSafely(object, o.text)) << int(o.kind);
    // Generators build about the origin at their own default sizes; a laser run refuses
    // objects beyond the field, so the field is made large enough for each of them.
    object.MoveBy(1000 - object.Box.x0, 1000 - object.Box.y0, false);
    ASSERT_LE(object.Box.x1, FieldWidthUm) << int(o.kind);
    ASSERT_LE(object.Box.y1, FieldHeightUm) << int(o.kind);
  }
  ASSERT_EQ(document.Save(ExePath + "every.vq"), 0);

  CLayData back;
  ASSERT_EQ(back.Load(ExePath + "every.vq", kLoadApplyPens), kFileOk);
  ASSERT_EQ(back.ObjectCount, 6);
  for (const CObjectData* o = back.Head; o; o = o->Next)
    EXPECT_GT(o->SegmentCount, 0) << int(o->Kind);

  EXPECT_GT(engine->BuildSegments(&back), 6);
  for (const CObjectData* o = back.Head; o; o = o->Next) EXPECT_NE(o->FirstRun, nullptr);
  engine->MarkFromSegments(&back);
  const Texts trace = Trace();
  const auto ons = std::count(trace.begin(), trace.end(), "on");
  EXPECT_GT(ons, 6);
  EXPECT_EQ(ons, std::count(trace.begin(), trace.end(), "off"));
}

// An object kept without curves because they could not be built stands only as its box:
// neither marking path may burn it, and each run still ends with the laser off, parked.
TEST_F(EngineTest, ObjectThatCannotBeBuiltMarksNothing) {
  UseDevice(3);
  AddPolyline({0, 0, 3000, 0});
  CObjectData& kept = *document.ObjectAt(document.AddObject(0, 0, 1, nullptr));
  kept.Box = DBOX(Dx(-2000), Dy(-2000), Dx(2000), Dy(2000));
  kept.BuildFailure = "missing font";
  kept.PenIndex = 1;
  for (bool fromSteps : {false, true}) {
    SCOPED_TRACE(fromSteps ? "step lists" : "direct");
    Clear();
    if (fromSteps) {
      engine->BuildSegments(&document);
      EXPECT_EQ(kept.FirstRun, nullptr);
      engine->MarkFromSegments(&document);
    } else {
      engine->MarkDocument(&document);
    }
    const Texts trace = Trace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "on"), 1);  // the polyline alone
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "0,0");
    const auto laser = std::find_if(trace.rbegin(), trace.rend(),
                                    [](const std::string& t) { return t == "on" || t == "off"; });
    ASSERT_NE(laser, trace.rend());
    EXPECT_EQ(*laser, "off");
  }
}

}  // namespace
}  // namespace marking_test
