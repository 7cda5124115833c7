// The red-light box traced until stopped.
#include <algorithm>

#include "document/parameter_array.h"
#include "tests/marking/engine_fixture.h"

namespace marking_test {
namespace {

using ::testing::ElementsAre;

TEST_F(EngineTest, RedBoxTracesItsCornersUntilStoppedThenGoesHome) {
  UseDevice(2);
  ASSERT_TRUE(engine->ResetParameters(1));
  AtMessageProcessing(6, [] { MarkingRun::AskStop(); });
  // The box from 32667 to 32867 is 200 codes wide, so its corners trace as ±100; the stop asked at
  // the sixth round of messages ends the loop.
  EXPECT_EQ(engine->RedBoxPreview(32667, 32667, 32867, 32867, 1), 1);
  const Texts trace = Trace();
  ASSERT_GE(trace.size(), 7u);
  EXPECT_THAT(Texts(trace.begin(), trace.begin() + 6),
              ElementsAre("100,-100", "-100,-100", "-100,100", "100,100", "100,-100", "-100,-100"));
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "on"), 0);
  EXPECT_EQ(trace.back(), "0,0");
  // The preview clears the stop request on its way out and traces with the laser off throughout.
  EXPECT_FALSE(MarkingRun::StopAsked());
}

TEST_F(EngineTest, RedBoxIsWidenedByTheRangeError) {
  UseDevice(2);
  LoadSystemParameters();
  // The half-width of 10000 codes gains 10000 × 0.01 = 100, so the corners reach ±10100.
  SystemParameters->SetFloat("RedBoxErrorOffXPerUnit", 0.01);
  AtMessageProcessing(2, [] { MarkingRun::AskStop(); });
  engine->RedBoxPreview(22767, 32767, 42767, 32767, 1);
  const Texts trace = Trace();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "10100,0"), trace.end());
  EXPECT_NE(std::find(trace.begin(), trace.end(), "-10100,0"), trace.end());
}

TEST_F(EngineTest, InvertedRedBoxDoesNothing) {
  UseDevice(2);
  MarkingRun::AskStop();
  // An inverted box returns 0 at once: no hardware event, and the earlier stop request stays set.
  EXPECT_EQ(engine->RedBoxPreview(100, 0, 0, 100, 1), 0);
  EXPECT_TRUE(MarkingRun::StopAsked());
  EXPECT_TRUE(EventTexts().empty());
}

}  // namespace
}  // namespace marking_test
