/*
 * Checks the process-wide performance clock in its three modes. In virtual mode every read moves
 * the counter on by a fixed step of at least one, and Sleep and AdvanceVirtualClock move it at
 * once without waiting. In exact mode reads cost nothing and a wait moves the counter straight to
 * its end. The frequency is 10,000,000 ticks a second, so a millisecond is 10,000 ticks, and
 * GetTickCount is cut from the same counter. The mode is global, so each virtual test switches
 * back to the real clock, which the real-clock tests assert before they start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

#include "platform/win/winclock.h"

namespace {

class VirtualClockTest : public testing::Test {
 protected:
  // The mode outlives a test, so without this reset the real-clock tests, which assert
  // IsVirtualClock is false, would fail.
  void TearDown() override { win::UseRealClock(); }
};

TEST_F(VirtualClockTest, EachReadAdvancesByTheStep) {
  // With a step of 250, both PerfCounter and QueryPerformanceCounter advance the same counter by
  // 250 per read, so consecutive reads differ by exactly 250.
  win::UseVirtualClock(250);
  ASSERT_TRUE(win::IsVirtualClock());
  const std::int64_t first = win::PerfCounter();
  LARGE_INTEGER second;
  ASSERT_TRUE(QueryPerformanceCounter(&second));
  EXPECT_EQ(second.QuadPart - first, 250);
  EXPECT_EQ(win::PerfCounter() - second.QuadPart, 250);

  LARGE_INTEGER frequency;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  // 10,000,000 ticks a second is 10,000 ticks a millisecond, the factor the Sleep and tick-count
  // checks below rely on.
  EXPECT_EQ(frequency.QuadPart, 10'000'000);
}

TEST_F(VirtualClockTest, StepBelowOneStillMovesTheClock) {
  // A step of zero is raised to one, so consecutive reads still differ.
  win::UseVirtualClock(0);
  const std::int64_t first = win::PerfCounter();
  EXPECT_EQ(win::PerfCounter() - first, 1);
}

TEST_F(VirtualClockTest, SleepAdvancesAtOnceAndTickCountFollows) {
  win::UseVirtualClock(1);
  const auto wallStart = std::chrono::steady_clock::now();
  const std::int64_t before = win::PerfCounter();
  const DWORD ticksBefore = GetTickCount();
  // 60,000 ms times 10,000 ticks adds 600,000,000 ticks to the counter at once.
  Sleep(60'000);  // a minute of virtual time
  const std::int64_t after = win::PerfCounter();
  // Two reads in between (GetTickCount and the last read) add one tick each.
  EXPECT_EQ(after - before, 60'000LL * 10'000 + 2);
  // Milliseconds are cut from the ticks, so a difference may gain one from the cut.
  EXPECT_NEAR(GetTickCount() - ticksBefore, 60'000u, 1u);
  // 50,000 ticks is 5 ms, so the tick count moves from about 60,000 to about 60,005.
  win::AdvanceVirtualClock(5 * 10'000);
  EXPECT_NEAR(GetTickCount() - ticksBefore, 60'005u, 1u);
  // A real sleep takes the minute; the reads take microseconds, however loaded the machine.
  EXPECT_LT(std::chrono::steady_clock::now() - wallStart, std::chrono::seconds(30));
}

// A wait ends at the first reading at or past its end: on the stepped clock after the
// reads it polls, on the exact clock at the end itself, which is also where Sleep lands.
TEST_F(VirtualClockTest, WaitsEndAtTheirTick) {
  // Step 3, target start + 10: the polls read start + 3, 6, 9 and 12, and 12 is the first at or
  // past 10.
  win::UseVirtualClock(3);
  std::int64_t start = win::PerfCounter();
  EXPECT_EQ(win::WaitUntilTick(start + 10), start + 12) << "four reads of three ticks";
  EXPECT_EQ(win::WaitUntilTick(start), start + 15) << "a past tick is one read";

  // The exact clock stays put on reads and jumps to the end of each wait.
  win::UseExactClock();
  start = win::PerfCounter();
  EXPECT_EQ(win::PerfCounter(), start) << "reads cost nothing";
  EXPECT_EQ(win::WaitUntilTick(start + 300), start + 300);
  EXPECT_EQ(win::WaitUntilTick(start), start + 300) << "the clock never runs back";
  // WaitForTicks counts from now, and zero or a negative count returns now unchanged.
  EXPECT_EQ(win::WaitForTicks(0), start + 300);
  EXPECT_EQ(win::WaitForTicks(-5), start + 300);
  EXPECT_EQ(win::WaitForTicks(7), start + 307);
  Sleep(2);
  // Sleep(2) adds 2 × 10,000 ticks.
  EXPECT_EQ(win::PerfCounter(), start + 307 + 20'000);
  // Now plus the largest int64 would overflow, so the end is held at the largest value.
  EXPECT_EQ(win::WaitForTicks(std::numeric_limits<std::int64_t>::max()),
            std::numeric_limits<std::int64_t>::max())
      << "an end past the counter's range is its last value";
}

// Thread t waits for start + i × t with i up to 1000, so the largest end is start + 4000. A
// smaller end reached after a larger one must not pull the clock back.
TEST_F(VirtualClockTest, ExactWaitsFromManyThreadsEndAtTheLatest) {
  win::UseExactClock();
  const std::int64_t start = win::PerfCounter();
  std::vector<std::thread> threads;
  for (int t = 1; t <= 4; ++t)
    threads.emplace_back([start, t] {
      // Another thread may already have moved the clock past this end, so only "at or past" holds.
      for (int i = 1; i <= 1000; ++i) EXPECT_GE(win::WaitUntilTick(start + i * t), start + i * t);
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(win::PerfCounter(), start + 4000);
}

TEST_F(VirtualClockTest, ReadsFromManyThreadsNeverRepeat) {
  win::UseVirtualClock(1);
  constexpr int kThreads = 4;
  constexpr int kReads = 10'000;
  std::vector<std::vector<std::int64_t>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&seen, t] {
      // Each thread pushes only into its own vector, so the threads share no container.
      for (int i = 0; i < kReads; ++i) seen[t].push_back(win::PerfCounter());
    });
  }
  for (auto& thread : threads) thread.join();
  std::vector<std::int64_t> all;
  for (const auto& list : seen) all.insert(all.end(), list.begin(), list.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  // With step 1 and no duplicates, a span of exactly count − 1 means the reads formed one unbroken
  // run.
  EXPECT_EQ(all.back() - all.front(), kThreads * kReads - 1);
}

TEST(RealClockTest, BusyWaitReachesItsTick) {
  ASSERT_FALSE(win::IsVirtualClock());
  const std::int64_t start = win::PerfCounter();
  // 5,000 ticks is half a millisecond of real busy-waiting.
  EXPECT_GE(win::WaitForTicks(5'000), start + 5'000);
  EXPECT_GE(win::PerfCounter(), start + 5'000);
}

TEST(RealClockTest, CounterRisesAndSleepWaits) {
  ASSERT_FALSE(win::IsVirtualClock());
  const std::int64_t before = win::PerfCounter();
  const DWORD ticksBefore = GetTickCount();
  Sleep(20);
  EXPECT_GE(win::PerfCounter() - before, 20 * 10'000);
  // The millisecond count is cut from the ticks, so 20 ms of sleep may show as 19.
  EXPECT_GE(GetTickCount() - ticksBefore, 19u);
  win::AdvanceVirtualClock(1'000'000'000);  // ignored on the real clock
  // 1,000,000,000 ticks is 100 seconds, so staying under 60 seconds shows the advance was ignored.
  EXPECT_LT(win::PerfCounter() - before, 60LL * 10'000'000);
}

// Without a fixture, this test restores the real clock itself at its end.
TEST(RealClockTest, SwitchingToVirtualContinuesFromNow) {
  const std::int64_t real = win::PerfCounter();
  win::UseVirtualClock(1);
  // The virtual counter starts from the real counter's current value rather than from zero.
  EXPECT_GE(win::PerfCounter(), real);
  win::UseRealClock();
}

}  // namespace
