// Curved-surface marking on the card: where the rotary axis turns between the pieces of an
// indexed or smart run (characters, whole objects, graduation ticks), what is marked in the
// continuous motion, and that every run ends with the laser off, the mirrors at the centre
// and the axis at home and still, also after a stop or a font that is missing.
#include <algorithm>
#include <cmath>

#include "document/regeneration.h"
#include "document/text_fill_flags.h"
#include "marking/hardware_registry.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/mark_type.h"
#include "marking/marking_run.h"
#include "tests/marking/engine_fixture.h"
#include "textgeom/text_object.h"
#include "textgeom/textgeom.h"

namespace marking_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testsupport::HwKind;

class CurvedMarking : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterTextGeometry();
    UseDevice(1);
    // The lens centre is document 16383 (engine code 32767) on both axes.
    ScanSizeXUm = ScanSizeYUm = 32766;
    FieldWidthUm = FieldHeightUm = 110000;
    PlsNum = 10000;
    PlsPerMM = 100;
    PlsWidth = 1;
    Delay = 3;
    HomeMethod = 2;  // back the way it came: the record shows the way home
    Posi = 0;
    MonoSpaceFlag = 0;
  }

  // The run as turns of the axis ("turn n", signed pulses) and marks ("mark", one for every
  // stretch of laser switching without a turn between).
  static Texts Steps() {
    Texts out;
    int sign = 1, pulses = 0;
    auto flush = [&] {
      if (pulses) out.push_back("turn " + std::to_string(pulses));
      pulses = 0;
    };
    for (const auto& e : Events()) {
      if (e.kind == HwKind::AO && e.id == 2) sign = e.value ? -1 : 1;
      if (e.kind == HwKind::CardLine && e.id == 2 && e.value == 1) pulses += sign;
      if (e.kind == HwKind::LaserOn) {
        const bool turned = pulses != 0;
        flush();
        if (turned || out.empty() || out.back() != "mark") out.push_back("mark");
      }
    }
    flush();
    return out;
  }
  static std::vector<int> Turns(const Texts& steps) {
    std::vector<int> turns;
    for (const auto& s : steps)
      if (s.rfind("turn ", 0) == 0) turns.push_back(std::stoi(s.substr(5)));
    return turns;
  }

  // Laser off, the last mirror write at the centre, the axis at home with its pulse line
  // low and its counter at 0.
  static void ExpectEndedAtRest() {
    EXPECT_EQ(LaserIsOn, 0);
    const auto points = testsupport::GalvoPoints(Events());
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.back(), (testsupport::GalvoXY{0, 0}));
    const Texts trace = Trace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "on"),
              std::count(trace.begin(), trace.end(), "off"));
    EXPECT_EQ(Posi, 0);
    EXPECT_EQ(testsupport::CardOutputLines() & 0x04, 0u);
    EXPECT_FALSE(MarkingRunInProgress());
  }

  // A generated text-like object moved so its box starts at (x, y).
  static CObjectData& AddText(CLayData& doc, ObjectKind kind, const char* text, double x,
                              double y) {
    CObjectData& o = *doc.ObjectAt(doc.AddObject(0, 0, 0, nullptr));
    o.Kind = kind;
    o.SerialNumberText = text;
    o.Text = text;
    o.TextHeight = 2.0;
    o.CharSpacing = 1.0;
    o.SerialWidth = 0;
    EXPECT_TRUE(GenerateCurvesSafely(o, text)) << text;
    o.MoveBy(x, y, true);
    return o;
  }
  // A line 120 mm long across a 110 mm field, and the continuous motion's settings.
  static void AddWideLineInContinuousMotion(CLayData& doc) {
    CObjectData* wide = doc.ObjectAt(doc.AddObject(0, 0, 1, nullptr));
    const double across[] = {0, 16383, 120000, 16383};
    wide->AddSegment(META_POLYLINE, 2, across, 1);
    ContPulsesPerCode = 0.01;
    ContStepCodes = 10;
    ContStepMicros = 5;
    qm_lspeed = 50;
    WorkSize = 100;
  }
  // The width of the letter "A" in the object's font and frame, in micrometres.
  static double WidthOfA(const CObjectData& object) {
    CObjectData a(object);
    a.ClearSegments();
    MakeText(&a, "A", 0);
    a.ApplyTransform(true, 1, 0, 0, 1, 0, 0);
    return a.Box.x1 - a.Box.x0;
  }
};

// Each character comes under the lens alone; between two the axis turns by their distance
// (with equal spacing: the spacing plus the width of "A"); a space adds its distance without
// marking. The first character goes to the start angle of the object.
TEST_F(CurvedMarking, IndexedSerialTextTurnsTheAxisBetweenCharacters) {
  MarkType = 2;
  MonoSpaceFlag = 1;
  struct Case {
    const char* text;
    int pitches;  // pitches between the marked characters
  };
  for (const Case& c : {Case{"ABC", 1}, Case{"A C", 2}}) {
    SCOPED_TRACE(c.text);
    Clear();
    CLayData doc;
    CObjectData& serial = AddText(doc, okSerialText, c.text, 20000, 30000);
    serial.CvMoreColSpace = 100;
    serial.AxisStartAngle() = 36;  // 1000 pulses
    const int distance = static_cast<int>(std::trunc(1000 + WidthOfA(serial)));
    const int turn = distance * c.pitches * 100 / 1000;
    ASSERT_GT(turn, 100);
    engine->MarkDocumentIndexed(&doc);
    Texts expected = {"turn 1000", "mark"};
    const int marked = c.pitches == 1 ? 3 : 2;
    for (int i = 1; i < marked; ++i) {
      expected.push_back("turn " + std::to_string(turn));
      expected.push_back("mark");
    }
    expected.push_back("turn " + std::to_string(-(1000 + turn * (marked - 1))));
    EXPECT_THAT(Steps(), ElementsAreArray(expected));
    // Every character at the same place: the letter "A"'s, centred on the lens.
    for (const auto& p : testsupport::GalvoPoints(Events()))
      ASSERT_LT(std::abs(p.x), WidthOfA(serial)) << p.x;
    ExpectEndedAtRest();
  }
}

// A whole object goes to the axis position of its centre round the drum, scaled by its
// percent factor, and is marked with its box centred on the lens.
TEST_F(CurvedMarking, WholeObjectTurnsToItsPlaceScaledByItsFactor) {
  struct Case {
    BYTE markType;
    double cvAngle;
    int pulses;
  };
  // Centre 80000 on a field of 110000: (80000 - 55000) x 100 / 1000 = 2500 pulses.
  const Case cases[] = {{2, 0, 2500},  {2, 0.5, 2500}, {2, 50, 1250},
                        {4, 0, 2500},  {4, 0.5, 12},   {4, -50, -1250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.markType) << " " << c.cvAngle);
    Clear();
    CLayData doc;
    CObjectData* o = doc.ObjectAt(doc.AddObject(0, 0, 1, nullptr));
    const double line[] = {79000, 5000, 81000, 5000, 81000, 6000};
    o->AddSegment(META_POLYLINE, 3, line, 1);
    o->CvAngle = c.cvAngle;
    MarkType = c.markType;
    c.markType == 2 ? engine->MarkDocumentIndexed(&doc) : engine->MarkDocumentSmart(&doc);
    EXPECT_THAT(Steps(), ElementsAre("turn " + std::to_string(c.pulses), "mark",
                                     "turn " + std::to_string(-c.pulses)));
    const auto points = testsupport::GalvoPoints(Events());
    int low = 1 << 20, high = -(1 << 20);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      low = std::min(low, points[i].x);
      high = std::max(high, points[i].x);
    }
    EXPECT_EQ(low + high, 0);  // centred along the drum
    EXPECT_EQ(high - low, 2000);
    EXPECT_EQ(MarkType, c.markType);
    ExpectEndedAtRest();
  }
}

// The smart run marks a serial text character by character, a small object whole and one
// wider than the field in the continuous motion (mirror X at the centre while the axis
// turns under the laser). Each object's mode is the engine's motion, not the global
// MarkType, which stays as it is; ZScale is the run's own only while it runs.
TEST_F(CurvedMarking, SmartRunSplitsByModeAndSize) {
  MarkType = 4;
  ZScale = 1.0;
  CObjectData& serial = AddText(document, okSerialText, "AB", 20000, 30000);
  serial.AxisMode = 1;
  serial.CvScale = 200;
  CObjectData* small = document.ObjectAt(document.AddObject(0, 0, 1, nullptr));
  const double square[] = {60000, 5000, 61000, 5000, 61000, 6000};
  small->AddSegment(META_POLYLINE, 3, square, 1);
  AddWideLineInContinuousMotion(document);

  std::vector<BYTE> types;
  bool globalChanged = false;
  vcl::SetProcessMessagesCallback([&] {
    const BYTE motion = engine->Motion().type;
    if (types.empty() || types.back() != motion) types.push_back(motion);
    globalChanged = globalChanged || MarkType != 4;
  });
  engine->MarkDocumentSmart(&document);
  vcl::SetProcessMessagesCallback(nullptr);
  EXPECT_THAT(types, testing::IsSupersetOf({BYTE{1}, BYTE{2}, BYTE{3}}));
  EXPECT_FALSE(globalChanged);
  EXPECT_EQ(engine->Motion().type, kMarkSmart);
  EXPECT_EQ(MarkType, 4);
  EXPECT_EQ(ZScale, 1.0);

  // Laser on while the stepper pulses: only the wide object, and its mirror X stays 0.
  bool on = false, pulsedUnderLaser = false;
  int wideOn = 0;
  for (const auto& e : Events()) {
    if (e.kind == HwKind::LaserOn) on = true;
    if (e.kind == HwKind::LaserOff) on = false;
    if (on && e.kind == HwKind::CardLine && e.id == 2 && e.value == 1) pulsedUnderLaser = true;
    if (on && pulsedUnderLaser && e.kind == HwKind::GalvoPoint) {
      ++wideOn;
      EXPECT_EQ(e.x, 0);
    }
  }
  EXPECT_TRUE(pulsedUnderLaser);
  EXPECT_GT(wideOn, 0);
  const Texts steps = Steps();
  EXPECT_GE(std::count(steps.begin(), steps.end(), "mark"), 4);  // A, B, the square, the line
  ExpectEndedAtRest();
}

// Graduation ticks one at a time, the axis turning between them by whole pulses of the
// running total: a fractional pulse count per tick does not drift.
TEST_F(CurvedMarking, GraduationTurnsByTheTickAngleWithoutDrift) {
  MarkType = 2;
  struct Case {
    double angle;
    int ticks;
    int pulsesPerTurn;
    int total;  // pulses from the first tick to the last
    std::vector<int> steps;  // the pulse counts a turn may have
  };
  const Case cases[] = {
      {1.188, 100, 10000, 99 * 33, {33}},  // 33 pulses exactly: 3267
      {1.2, 100, 10000, 3300, {33, 34}},   // 33 1/3 pulses: 3300, not 99 x 33
      {0.35, 10, 10000, 87, {9, 10}},      // 9.72...: trunc(9 x 9.7222)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    Clear();
    CLayData doc;
    PlsNum = c.pulsesPerTurn;
    CObjectData& scale = *doc.ObjectAt(doc.AddObject(0, 0, 0, nullptr));
    scale.Kind = okGraduation;
    scale.GradTickAngle = c.angle;
    scale.GradTickCount = c.ticks;
    scale.GradRadius = 10;
    scale.GradLongEvery = 50;
    scale.TextHeight = 1.0;
    ASSERT_TRUE(GenerateCurvesSafely(scale, ""));
    scale.MoveBy(1000, 1000, true);
    engine->MarkDocumentIndexed(&doc);
    const Texts steps = Steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "mark"), c.ticks);
    std::vector<int> turns = Turns(steps);
    ASSERT_EQ(turns.size(), std::size_t(c.ticks));  // between the ticks, then home
    EXPECT_EQ(turns.back(), -c.total);
    turns.pop_back();
    int sum = 0;
    for (int t : turns) {
      sum += t;
      ASSERT_THAT(c.steps, testing::Contains(t));
    }
    EXPECT_EQ(sum, c.total);
    ExpectEndedAtRest();
  }
}

// A stop in the middle of a scale ends it after the tick in hand; the run still switches
// the laser off, centres the mirrors and takes the axis home, and the stop stays asked.
TEST_F(CurvedMarking, StopMidScaleStillEndsAtRest) {
  MarkType = 2;
  CObjectData& scale = *document.ObjectAt(document.AddObject(0, 0, 0, nullptr));
  scale.Kind = okGraduation;
  scale.GradTickCount = 40;
  scale.GradRadius = 10;
  scale.TextHeight = 1.0;
  ASSERT_TRUE(GenerateCurvesSafely(scale, ""));
  scale.MoveBy(1000, 1000, true);
  AtMessageProcessing(200, [] { MarkingRun::AskStop(); });
  engine->MarkDocumentIndexed(&document);
  vcl::SetProcessMessagesCallback(nullptr);
  const Texts steps = Steps();
  const auto marks = std::count(steps.begin(), steps.end(), "mark");
  EXPECT_GT(marks, 0);
  EXPECT_LT(marks, 40);
  EXPECT_LT(Turns(steps).back(), 0);  // the way home
  EXPECT_TRUE(MarkingRun::StopAsked());
  ExpectEndedAtRest();
}

// The curved runs hand back how they ended (they record no time); without a document they
// run nothing.
TEST_F(CurvedMarking, CurvedRunsHandBackHowTheyEnded) {
  for (BYTE type : {BYTE{2}, BYTE{4}}) {
    SCOPED_TRACE(int(type));
    MarkType = type;
    const auto run = [this, type](CLayData* doc) {
      return type == 2 ? engine->MarkDocumentIndexed(doc) : engine->MarkDocumentSmart(doc);
    };
    Clear();
    CLayData doc;
    AddText(doc, okSerialText, "ABC", 20000, 30000).AxisMode = 1;
    const RunResult marked = run(&doc);
    EXPECT_EQ(marked.Outcome, RunOutcome::Marked);
    EXPECT_EQ(marked.MarkTime, 0);
    ExpectEndedAtRest();
    Clear();
    AtMessageProcessing(1, [] { MarkingRun::AskStop(); });
    EXPECT_EQ(run(&doc).Outcome, RunOutcome::Stopped);
    vcl::SetProcessMessagesCallback(nullptr);
    MarkingRun::PutStop(false);
    ExpectEndedAtRest();
    Clear();
    EXPECT_EQ(run(nullptr).Outcome, RunOutcome::NotRun);
    EXPECT_TRUE(Events().empty());
  }
}

// The engine's curved entries refuse a run whose stepper cannot pulse (MotorPls 0 on a kind
// that pulses through a mask) before any output, whichever road called them; a run with the
// laser held off (the red light, the preview) and flat work go on.
TEST_F(CurvedMarking, EveryCurvedEntryRefusesAZeroPulseMaskBeforeAnyOutput) {
  const char* box =
      "注册表 Hardware 中的 MotorPls（旋转轴脉冲输出）为 0，旋转轴不能转动，不能进行曲面标刻。";
  struct Entry {
    BYTE markType;
    RunResult (CLayerMark::*run)(CLayData*);
  };
  const Entry entries[] = {{2, &CLayerMark::MarkDocumentIndexed},
                           {4, &CLayerMark::MarkDocumentSmart},
                           {3, &CLayerMark::MarkDocument},
                           {3, &CLayerMark::MarkFromSegments}};
  CLayData doc;
  AddText(doc, okSerialText, "AB", 20000, 30000).AxisMode = 1;
  for (int device : {2, 3, 4}) {
    UseDevice(device);
    MotorPls = 0;
    for (const Entry& e : entries) {
      SCOPED_TRACE(std::to_string(device) + ", MarkType " + std::to_string(e.markType));
      MarkType = e.markType;
      engine->BuildSegments(&doc);
      Clear();
      auto ui = MakeUiScript();
      ui->ExpectMessageBox("标刻", box, IDOK);
      EXPECT_EQ((engine.get()->*e.run)(&doc).Outcome, RunOutcome::Refused);
      ui->Finish();
      EXPECT_TRUE(Events().empty()) << testsupport::Describe(Events());
      MarkingFlags = kMarkingLaserSuppressed;
      EXPECT_NE((engine.get()->*e.run)(&doc).Outcome, RunOutcome::Refused);
      MarkingFlags = 0;
    }
    MarkType = 1;
    Clear();
    EXPECT_EQ(engine->MarkDocument(&doc).Outcome, RunOutcome::Marked);
    EXPECT_EQ(LaserIsOn, 0);
  }
}

// Regression: a text whose font gave no letter "A" was left out and the run went on, so a
// part was marked without its serial number; the whole run stops there, with a message.
TEST_F(CurvedMarking, MissingFontStopsTheWholeRunWithAMessage) {
  for (BYTE markType : {BYTE{2}, BYTE{4}}) {
    SCOPED_TRACE(int(markType));
    Clear();
    CLayData doc;
    MarkType = markType;
    CObjectData& serial = *doc.ObjectAt(doc.AddObject(0, 0, 0, nullptr));
    serial.Kind = okSerialText;
    serial.FontName = "gone.znf";
    serial.SerialNumberText = "12";
    serial.CvMoreColSpace = 100;
    serial.AxisMode = 1;
    serial.Box = DBOX(1000, 1000, 3000, 3000);
    CObjectData* line = doc.ObjectAt(doc.AddObject(0, 0, 1, nullptr));
    const double points[] = {60000, 5000, 61000, 5000};
    line->AddSegment(META_POLYLINE, 2, points, 1);
    line->AxisMode = 2;
    auto ui = MakeUiScript();
    // The stroke fonts' code index is the first file it lacks.
    ui->ExpectMessageBox("标刻", "对象 1 的文字无法生成，标刻已停止：缺少字体文件 Chinese.set", IDOK);
    markType == 2 ? engine->MarkDocumentIndexed(&doc) : engine->MarkDocumentSmart(&doc);
    EXPECT_THAT(Steps(), testing::IsEmpty());  // the line after it is not marked either
    EXPECT_EQ(LaserIsOn, 0);
    EXPECT_EQ(Posi, 0);
    EXPECT_FALSE(MarkingRunInProgress());
  }
}

// Regression: the indexed run turned an object larger than the field to the lens centre and
// marked it out to where the lens cannot reach; it refuses it as the flat runs do, and so an
// object that leaves the field across the drum. The smart run still marks a wide object in
// the continuous motion.
TEST_F(CurvedMarking, IndexedRunRefusesWhatTheLensCannotReach) {
  struct Case {
    double x0, y0, x1, y1;
    bool refused;
  };
  const Case cases[] = {{0, 16383, 120000, 16383, true},  // 120 mm along a 110 mm field
                        {60000, -500, 61000, 500, true},   // leaves the field across
                        // 108 mm fits the field, but this field is wider than the codes
                        // (a code a micrometre): turned to the centre its ends are off them.
                        {1000, 5000, 109000, 5000, true},
                        {1000, 5000, 60000, 5000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x1);
    Clear();
    CLayData doc;
    MarkType = 2;
    CObjectData* small = doc.ObjectAt(doc.AddObject(0, 0, 1, nullptr));
    const double square[] = {60000, 5000, 61000, 5000, 61000, 6000};
    small->AddSegment(META_POLYLINE, 3, square, 1);
    CObjectData* big = doc.ObjectAt(doc.AddObject(0, 0, 1, nullptr));
    const double line[] = {c.x0, c.y0, c.x1, c.y1};
    big->AddSegment(META_POLYLINE, 2, line, 1);
    auto ui = MakeUiScript();
    if (c.refused) ui->ExpectMessageBox("标刻", "以下对象超出标刻范围，不能标刻：对象 2", IDOK);
    const RunOutcome outcome = engine->MarkDocumentIndexed(&doc).Outcome;
    EXPECT_EQ(outcome, c.refused ? RunOutcome::Refused : RunOutcome::Marked);
    const Texts steps = Steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "mark"), c.refused ? 0 : 2);
    EXPECT_EQ(LaserIsOn, 0);
    if (!c.refused) ExpectEndedAtRest();
  }
  Clear();
  CLayData doc;
  AddWideLineInContinuousMotion(doc);
  MarkType = 4;
  auto ui = MakeUiScript();
  engine->MarkDocumentSmart(&doc);
  EXPECT_THAT(Steps(), testing::Contains("mark"));
  ExpectEndedAtRest();
}

// Regression: with a zero offset, an indexed or smart job whose points the offset pushed past
// the mirrors' codes was marked with the outputs held at the rail. Both runs check every
// point where they place it (a whole object centred along the drum, each character or tick
// at the letter "A"'s place, the continuous motion in place) and refuse before any output.
TEST_F(CurvedMarking, ZeroOffsetPushingAJobOffTheCodesRefusesTheRun) {
  enum Piece { kWhole, kSerial, kScale, kInPlace };
  struct Case {
    const char* name;
    bool smart;
    Piece piece;
    int zeroX, zeroY;
    // Off the codes with the offset, then inside: the place across the drum, and along it the
    // place of a text or scale, the length of a whole object.
    double along, across;
    double alongInside, acrossInside;
  };
  // With zero_y 20000 a point across the drum leaves the codes past document 29150; along
  // the drum the run places the object itself, so only its length there counts.
  const Case cases[] = {
      {"indexed whole, too long along the drum for zero_x", false, kWhole, 20000, 0, 30000, 5000,
       20000, 5000},
      {"indexed whole across", false, kWhole, 0, 20000, 2000, 30000, 2000, 20000},
      {"indexed serial by character", false, kSerial, 0, 20000, 20000, 30000, 80000, 20000},
      {"indexed graduation by tick", false, kScale, 0, 20000, 1000, 30000, 80000, 2000},
      {"smart whole", true, kWhole, 20000, 0, 30000, 5000, 20000, 5000},
      {"smart serial by character", true, kSerial, 0, 20000, 20000, 30000, 80000, 20000},
      {"smart graduation by tick", true, kScale, 0, 20000, 1000, 30000, 80000, 2000},
      {"smart continuous in place", true, kInPlace, 0, 20000, 0, 30000, 0, 20000},
  };
  auto addObject = [](CLayData& doc, const Case& c, double along, double across) {
    CObjectData* o = nullptr;
    switch (c.piece) {
      case kWhole: {
        o = doc.ObjectAt(doc.AddObject(0, 0, 1, nullptr));
        const double line[] = {0, 0, along, 0, along, 500};
        o->AddSegment(META_POLYLINE, 3, line, 1);
        // At the far end of the field: only where the run centres it is it inside the codes.
        o->MoveBy(109000 - along, across, true);
        o->AxisMode = 2;
        break;
      }
      case kSerial:
        o = &AddText(doc, okSerialText, "A1B", along, across);
        o->CvMoreColSpace = 100;
        o->AxisMode = 1;
        break;
      case kScale:
        o = doc.ObjectAt(doc.AddObject(0, 0, 0, nullptr));
        o->Kind = okGraduation;
        o->GradTickCount = 5;
        o->GradRadius = 10;
        o->TextHeight = 1.0;
        EXPECT_TRUE(GenerateCurvesSafely(*o, ""));
        o->MoveBy(along, across, true);
        o->AxisMode = 1;
        break;
      case kInPlace:
        AddWideLineInContinuousMotion(doc);
        o = doc.Head;
        o->MoveBy(0, across, true);
        o->AxisMode = 0;
        break;
    }
    o->UpdateBounds();
  };
  auto run = [this](const Case& c, CLayData& doc) {
    MarkType = c.smart ? 4 : 2;
    return (c.smart ? engine->MarkDocumentSmart(&doc) : engine->MarkDocumentIndexed(&doc)).Outcome;
  };
  // The points written with the laser on.
  auto marked = [] {
    std::vector<testsupport::GalvoXY> on;
    bool laser = false;
    for (const auto& e : Events()) {
      if (e.kind == HwKind::LaserOn) laser = true;
      if (e.kind == HwKind::LaserOff) laser = false;
      if (laser && e.kind == HwKind::GalvoPoint) on.push_back({e.x, e.y});
    }
    return on;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zero_x = c.zeroX, zero_y = c.zeroY;
    Clear();
    {
      CLayData doc;
      addObject(doc, c, c.along, c.across);
      auto ui = MakeUiScript();
      ui->ExpectMessageBox("标刻", "以下对象超出标刻范围，不能标刻：对象 1", IDOK);
      EXPECT_EQ(run(c, doc), RunOutcome::Refused);
      EXPECT_TRUE(Events().empty());  // no mirror, laser or axis output at all
      EXPECT_EQ(LaserIsOn, 0);
      EXPECT_EQ(Posi, 0);
    }
    // Inside the codes it marks as without the offset, shifted by it, never at a rail.
    std::vector<testsupport::GalvoXY> plain;
    Texts plainSteps;
    for (bool offset : {false, true}) {
      zero_x = offset ? c.zeroX : 0, zero_y = offset ? c.zeroY : 0;
      Clear();
      CLayData doc;
      addObject(doc, c, c.alongInside, c.acrossInside);
      EXPECT_EQ(run(c, doc), RunOutcome::Marked);
      const auto on = marked();
      ASSERT_FALSE(on.empty());
      if (!offset) {
        plain = on, plainSteps = Steps();
        continue;
      }
      EXPECT_EQ(Steps(), plainSteps);
      ASSERT_EQ(on.size(), plain.size());
      for (std::size_t i = 0; i < on.size(); ++i)
        ASSERT_EQ(on[i], (testsupport::GalvoXY{plain[i].x + c.zeroX, plain[i].y + c.zeroY})) << i;
      for (const auto& p : testsupport::GalvoPoints(Events())) {
        ASSERT_TRUE(p.x > kGalvoCodeMin && p.x < kGalvoCodeMax) << p.x;
        ASSERT_TRUE(p.y > kGalvoCodeMin && p.y < kGalvoCodeMax) << p.y;
      }
      EXPECT_EQ(LaserIsOn, 0);
      EXPECT_EQ(Posi, 0);
    }
  }
  zero_x = zero_y = 0;
}

// The characters of a run by character are generated anew from the object's text at each
// run, not taken from its curves: when the text changes, a run that passed before walks them
// again. Here an "A", whose top the zero offset takes past the codes where the dashes at half
// its height stay inside them, with the curves still those of the dashes, is refused before
// any output.
TEST_F(CurvedMarking, ARunByCharacterIsCheckedAgainWhenItsTextChanges) {
  MarkType = 2;
  zero_y = 20000;  // a point above document 29150 leaves the codes
  CLayData doc;
  CObjectData& serial = AddText(doc, okSerialText, "---", 20000, 28750);
  serial.CvMoreColSpace = 100;
  for (int pass = 0; pass < 2; ++pass) {
    Clear();
    ASSERT_EQ(engine->MarkDocumentIndexed(&doc).Outcome, RunOutcome::Marked) << pass;
  }
  serial.SerialNumberText = "-A-";
  ExpectRefusedBeforeAnyOutput([&] { return engine->MarkDocumentIndexed(&doc); });
  zero_y = 0;
}

// The mirrors go to the centre at the end of a curved run only when position_zero is 1;
// otherwise they stay where the last mark left them. The laser is off either way.
TEST_F(CurvedMarking, RunEndParksTheMirrorsOnlyWithPositionZero) {
  for (int zero : {1, 0}) {
    SCOPED_TRACE(zero);
    Clear();
    CLayData doc;
    MarkType = 2;
    position_zero = zero;
    CObjectData* o = doc.ObjectAt(doc.AddObject(0, 0, 1, nullptr));
    const double line[] = {79000, 5000, 81000, 5000, 81000, 6000};
    o->AddSegment(META_POLYLINE, 3, line, 1);
    engine->MarkDocumentIndexed(&doc);
    EXPECT_EQ(LaserIsOn, 0);
    const auto points = testsupport::GalvoPoints(Events());
    ASSERT_FALSE(points.empty());
    if (zero == 1) {
      ExpectEndedAtRest();
    } else {
      EXPECT_NE(points.back(), (testsupport::GalvoXY{0, 0}));
      EXPECT_EQ(Posi, 0);
    }
  }
  position_zero = 1;
}

}  // namespace
}  // namespace marking_test
