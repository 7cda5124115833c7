// The red-light box traced until stopped, and the preview drawn on a paint box.
#include <algorithm>

#include "document/parameter_array.h"
#include "tests/marking/engine_fixture.h"

namespace marking_test {
namespace {

using ::testing::ElementsAre;

TEST_F(EngineTest, RedBoxTracesItsCornersUntilStoppedThenGoesHome) {
  UseDevice(2);
  ASSERT_TRUE(engine->ResetParameters(1));
  AtMessageProcessing(6, [] { StopRequested = 1; });
  EXPECT_EQ(engine->RedBoxPreview(32667, 32667, 32867, 32867, 1), 1);
  const Texts trace = Trace();
  ASSERT_GE(trace.size(), 7u);
  EXPECT_THAT(Texts(trace.begin(), trace.begin() + 6),
              ElementsAre("100,-100", "-100,-100", "-100,100", "100,100", "100,-100", "-100,-100"));
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "on"), 0);
  EXPECT_EQ(trace.back(), "0,0");
  EXPECT_EQ(StopRequested, 0);
}

TEST_F(EngineTest, RedBoxIsWidenedByTheRangeError) {
  UseDevice(2);
  LoadSystemParameters();
  SystemParameters->SetFloat("RedBoxErrorOffXPerUnit", 0.01);
  AtMessageProcessing(2, [] { StopRequested = 1; });
  engine->RedBoxPreview(22767, 32767, 42767, 32767, 1);
  const Texts trace = Trace();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "10100,0"), trace.end());
  EXPECT_NE(std::find(trace.begin(), trace.end(), "-10100,0"), trace.end());
}

TEST_F(EngineTest, InvertedRedBoxDoesNothing) {
  UseDevice(2);
  StopRequested = 1;
  EXPECT_EQ(engine->RedBoxPreview(100, 0, 0, 100, 1), 0);
  EXPECT_EQ(StopRequested, 1);
  EXPECT_TRUE(EventTexts().empty());
}

TEST_F(EngineTest, PreviewBoxIsFittedToTheFieldProportions) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 600, 400);
  TPaintBox box(&form);
  box.SetParent(&form);
  EXPECT_FALSE(engine->FitPreview(0, 0, 406, 306));  // nothing attached yet
  EXPECT_TRUE(engine->AttachPreview(&box, 10, 20, 416, 326));
  EXPECT_EQ(box.Left(), 10 + 53);
  EXPECT_EQ(box.Top(), 20 + 3);
  EXPECT_EQ(box.Width(), 300);
  EXPECT_EQ(box.Height(), 300);
  EXPECT_DOUBLE_EQ(engine->PreviewScale, 32767.0 / 294);
  EXPECT_FALSE(engine->FitPreview(0, 0, 16, 100));
  EXPECT_EQ(box.Canvas->Pixels(150, 150), clBlack);
}

TEST_F(EngineTest, PreviewDrawsJumpsRedAndMarksWhiteAsOneLine) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 600, 400);
  TPaintBox box(&form);
  box.SetParent(&form);
  engine->AttachPreview(&box, 0, 0, 406, 306);
  box.Canvas->MoveTo(3, 150);
  LaserIsOn = 0;
  engine->PreviewLine(0, 0);  // the centre: pixel 150, 150
  LaserIsOn = 1;
  engine->PreviewLine(-5000, 0);
  EXPECT_EQ(box.Canvas->PenPos(), (TPoint{105, 150}));
  EXPECT_EQ(box.Canvas->Pixels(100, 150), clRed);    // the jump from (3, 150)...
  EXPECT_EQ(box.Canvas->Pixels(150, 150), clWhite);  // ...and the mark back from its end
  EXPECT_EQ(box.Canvas->Pixels(120, 150), clWhite);
  EXPECT_EQ(box.Canvas->Pixels(151, 150), clBlack);
}

}  // namespace
}  // namespace marking_test
