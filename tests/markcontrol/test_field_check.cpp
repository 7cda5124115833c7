// Every road that puts out mirror points, with zero offsets (and a lens term) that push its
// points off the mirror codes: the marking roads refuse before the laser comes on, with
// their box; the traces without the laser hold their points at the edge, never wrapped.
// Each road is also run with offsets that keep it inside, where it marks as usual; on the
// card and on the port board (YAG and fibre).
#include <algorithm>
#include <functional>

#include "markcontrol/scale_form.h"
#include "marking/bitmap_convert.h"
#include "marking/bitmap_mark.h"
#include "marking/marking_run.h"
#include "tests/markcontrol/device_fixture.h"

namespace markcontrol_test {
namespace {

constexpr const char* kFieldBox = "以下对象超出标刻范围，不能标刻：对象 1";

class FieldCheckTest : public DeviceTest {
 protected:
  // A line along x near the bottom of the field: out y about 13400 (default 5 V span).
  static void AddLowLine() { AddLine(50000, 100000, 60000, 100000); }
  // A line along y at the drum's centre, down to the bottom of the field: out y up to
  // about 16100, which a lens term pulls in by about 1570.
  static void AddUprightLine() { AddLine(55000, 90000, 55000, 109000); }
  static void AddLine(double x0, double y0, double x1, double y1) {
    const double p[] = {x0, y0, x1, y1};
    CObjectData* o = Doc().ObjectAt(Doc().AddObject(0, 0, 1, nullptr));
    o->AddSegment(META_POLYLINE, 2, p, 1);
    o->AxisMode = 0;
    Doc().UpdateBounds();
  }
  static BitmapConverter Dots() {
    BitmapConverter m;
    m.DotRows = m.DotCols = 3;
    m.DotMatrix.assign(9, 1);
    return m;
  }
  static void MarkDots() {
    const BitmapConverter m = Dots();
    StartBitmapRun();
    MarkBitmapDots(&m, BitmapRunSettings{}, {});
  }
  static void MarkSquare(const char* volts, int aberrationX = 0) {
    TScaleForm f(MainForm);
    f.updnAbAX->SetPosition(aberrationX);
    for (TEdit* edit : {f.edtXRangeV, f.edtYRangeV}) {
      f.SetActiveControl(edit);
      edit->SetText(volts);
      f.SetActiveControl(f.edtCFocus);
    }
    testsupport::ClearHardwareRecord();
    f.bitbtnMarkTest->Click();
  }
  static void TraceRange() {
    TSpeedButton* range = Switch("spbnPrevRange");
    AtMessageProcessing(9, [range] { Press(range); });
    Press(range);
    vcl::SetProcessMessagesCallback(nullptr);
  }
};

struct FieldRoad {
  const char* name;
  int markType;
  std::function<void()> prepare;  // the job, before the offsets are set
  std::function<void()> run;
  const char* caption;  // the refusal box; none for the traces without the laser
  const char* text;
  int zeroX, zeroY;            // off the codes
  int insideX, insideY;        // the same road inside them
  std::int32_t linearY = 0;    // LinearAdAY
  bool question = false;       // the calibration's "start the laser?" comes first
};

TEST_F(FieldCheckTest, ARoadWhosePointsTheOffsetsPushOffTheCodesPutsNothingOutThere) {
  const auto pass = [](markrun::Route route) {
    return [route] { markrun::MarkPass(route); };
  };
  const auto segments = [] {
    markrun::Engine()->BuildSegments(&Doc());
    markrun::MarkPass(markrun::Route::Segments);
  };
  const FieldRoad roads[] = {
      {"flat, direct", 1, AddLowLine, pass(markrun::Route::Document), "标刻", kFieldBox, 0,
       20000, 0, 10000},
      {"flat, step lists", 1, AddLowLine, segments, "标刻", kFieldBox, 0, 20000, 0, 10000},
      {"indexed", 2, AddLowLine, pass(markrun::Route::Indexed), "标刻", kFieldBox, 0, 20000, 0,
       10000},
      // The lens term pulls the corrected points in; the continuous motion writes them
      // uncorrected, which the offset pushes past the codes.
      {"continuous, direct", 3, AddUprightLine, pass(markrun::Route::Document), "标刻",
       kFieldBox, 0, 17000, 0, 15000, -1600},
      {"smart, in place", 4, AddUprightLine, pass(markrun::Route::Smart), "标刻", kFieldBox, 0,
       17000, 0, 15000},
      {"bitmap", 1, [] {}, MarkDots, "标记位图", "位图超出标刻范围，不能标刻。请减小点距或偏移。",
       32767, 0, 30000, 0},
      // The largest square's corners stand at ±32766: an offset of 2 takes one onto 32768,
      // the field's far edge, which marks; 3 takes it past the codes.
      {"calibration square", 1, [] {}, [] { MarkSquare("10"); }, "标刻",
       "测试方框超出振镜范围，不能标刻：请减小范围或零点偏移。", 3, 0, 2, 0, 0, true},
      // The lens term pulls the corners in: only the middle of a side leaves the codes.
      {"calibration square, sides bowed past the corners", 1, [] {},
       [] { MarkSquare("10", -2000); }, "标刻",
       "测试方框超出振镜范围，不能标刻：请减小范围或零点偏移。", 1500, 0, 0, 0, 0, true},
      {"range preview", 1, AddLowLine, TraceRange, nullptr, nullptr, 0, 20000, 0, 10000},
  };
  for (const int device : {kDevicePci6208, kDeviceYag, kDeviceFiber}) {
    for (const FieldRoad& road : roads) {
      SCOPED_TRACE(testing::Message() << road.name << ", device " << device);
      StartDevice(device);
      road.prepare();
      MarkType = static_cast<BYTE>(road.markType);
      LinearAdAY = road.linearY;
      for (const bool inside : {false, true}) {
        SCOPED_TRACE(inside ? "inside" : "off the codes");
        zero_x = inside ? road.insideX : road.zeroX;
        zero_y = inside ? road.insideY : road.zeroY;
        testsupport::ClearHardwareRecord();
        testsupport::UiScript ui;
        if (road.question) ui.ExpectMessageBox("警告", vcl::UiScript::kAny, IDYES);
        if (road.caption && !inside) ui.ExpectMessageBox(road.caption, road.text, IDOK);
        road.run();
        EXPECT_EQ(LaserIsOn, 0);
        EXPECT_FALSE(MarkingRunInProgress());
        const auto points = testsupport::GalvoPoints(Events());
        if (road.caption && !inside) {
          EXPECT_EQ(LaserOnCount(), 0);
          // Nothing but the park position: the bitmap run starts there before its check.
          const testsupport::GalvoXY park{zero_x, zero_y};
          EXPECT_EQ(std::count(points.begin(), points.end(), park), std::ssize(points))
              << testsupport::Describe(Events());
        } else if (road.caption) {
          EXPECT_GT(LaserOnCount(), 0);
        } else {
          EXPECT_EQ(LaserOnCount(), 0);
          EXPECT_FALSE(points.empty());
          // Every point of the box has a positive y: a wrapped one would come out negative.
          EXPECT_TRUE(std::all_of(points.begin(), points.end(), [](auto p) { return p.y >= 0; }))
              << testsupport::Describe(Events());
        }
      }
      zero_x = zero_y = 0;
      LinearAdAY = 0;
      TearDown();
    }
  }
}

}  // namespace
}  // namespace markcontrol_test
