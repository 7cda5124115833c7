/*
 * Tests the Windows-style events, waits, threads and critical sections. CreateEvent takes
 * manual-reset first and initial state second; a manual event stays set until reset, while an auto
 * event is consumed by the one wait it releases. Waits return WAIT_OBJECT_0 plus an index,
 * WAIT_TIMEOUT or WAIT_FAILED; with the virtual clock a timed-out wait moves the tick count on.
 * Threads run a lambda whose return value is the exit code, and critical sections may be entered
 * again by their owner.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/win/winclock.h"
#include "platform/win/winthread.h"

namespace {

TEST(EventTest, ManualResetStaysSetUntilReset) {
  HANDLE event = CreateEvent(TRUE, FALSE);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  // A manual event is not consumed by a wait, so even an INFINITE wait returns at once.
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(event));
}

TEST(EventTest, AutoResetReleasesOneWaiter) {
  // Created set: the first wait consumes it and the second finds it unset.
  HANDLE event = CreateEvent(FALSE, TRUE);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  std::atomic<int> woken{0};
  std::vector<HANDLE> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.push_back(CreateThread([&] {
      // The 10-second cap turns a lost wakeup into a failed count instead of a hang.
      if (WaitForSingleObject(event, 10'000) == WAIT_OBJECT_0) ++woken;
      return DWORD{0};
    }));
  }
  for (int i = 1; i <= 3; ++i) {
    SetEvent(event);
    while (woken.load() < i) Sleep(1);
  }
  for (HANDLE waiter : waiters) win::JoinThread(waiter);
  EXPECT_EQ(woken.load(), 3);
  CloseHandle(event);
}

TEST(EventTest, WaitForManyObjects) {
  HANDLE events[3] = {CreateEvent(TRUE, FALSE), CreateEvent(FALSE, FALSE), CreateEvent(TRUE, FALSE)};
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
  SetEvent(events[2]);
  SetEvent(events[1]);
  // Of the set events, the lowest index is reported; the wait consumes auto event 1, and manual
  // event 2 stays set for the next wait.
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2) << "auto event reset";
  // Waiting for all fails while events[0] is unset.
  EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_TIMEOUT);
  SetEvent(events[0]);
  SetEvent(events[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_OBJECT_0);
  // The wait for all consumed auto event 1.
  EXPECT_EQ(WaitForSingleObject(events[1], 0), WAIT_TIMEOUT);
  for (HANDLE event : events) CloseHandle(event);
}

TEST(EventTest, BadHandlesFail) {
  HANDLE event = CreateEvent(TRUE, FALSE);
  ASSERT_TRUE(CloseHandle(event));
  // A closed handle is invalid, so a second close fails.
  EXPECT_FALSE(CloseHandle(event));
  EXPECT_FALSE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_FAILED);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  HANDLE thread = CreateThread([] { return DWORD{0}; });
  // Handles are checked for their kind: a thread handle does not take SetEvent.
  EXPECT_FALSE(SetEvent(thread)) << "a thread is not an event";
  win::JoinThread(thread);
}

TEST(EventTest, TimeoutMovesTheVirtualClockOn) {
  // A timed-out wait moves the virtual tick count by its timeout, here 30 with a tolerance of 1.
  win::UseVirtualClock(1);
  HANDLE event = CreateEvent(TRUE, FALSE);
  const DWORD before = GetTickCount();
  EXPECT_EQ(WaitForSingleObject(event, 30), WAIT_TIMEOUT);
  EXPECT_NEAR(GetTickCount() - before, 30u, 1u);
  CloseHandle(event);
  // Back to the real clock, so that later tests do not see the virtual one.
  win::UseRealClock();
}

TEST(ThreadTest, ExitCodeIdAndWait) {
  HANDLE go = CreateEvent(TRUE, FALSE);
  std::atomic<DWORD> seenId{0};
  DWORD id = 0;
  HANDLE thread = CreateThread([&] {
    seenId = GetCurrentThreadId();
    WaitForSingleObject(go, INFINITE);
    return DWORD{100};
  }, &id);
  ASSERT_NE(thread, nullptr);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  // The exit code reads STILL_ACTIVE until the thread's function returns.
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread, 10), WAIT_TIMEOUT);
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(thread, 10'000), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 100u);
  // The id written through the second argument is the one the thread sees for itself.
  EXPECT_EQ(id, seenId.load());
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_TRUE(CloseHandle(thread));
  CloseHandle(go);
  // A null function gives no thread and a null handle.
  EXPECT_EQ(CreateThread(nullptr), nullptr);
}

TEST(ThreadTest, ClosingARunningThreadLeavesItRunning) {
  HANDLE go = CreateEvent(TRUE, FALSE);
  HANDLE done = CreateEvent(TRUE, FALSE);
  HANDLE thread = CreateThread([&] {
    WaitForSingleObject(go, INFINITE);
    SetEvent(done);
    return DWORD{0};
  });
  // Closing the handle does not stop the thread: the done event shows it ran to its end.
  EXPECT_TRUE(CloseHandle(thread));
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(done, 10'000), WAIT_OBJECT_0);
  CloseHandle(go);
  CloseHandle(done);
}

TEST(CriticalSectionTest, ExcludesOthersAndNests) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  // The section is now entered twice and needs two leaves: one here, the other at 630 once the
  // other thread has tried.
  EXPECT_TRUE(TryEnterCriticalSection(&section)) << "the owner may enter again";
  LeaveCriticalSection(&section);
  std::atomic<BOOL> otherEntered{TRUE};
  win::JoinThread(CreateThread([&] {
    // The section is still held once by the test's thread, so another thread's attempt fails.
    otherEntered = TryEnterCriticalSection(&section);
    return DWORD{0};
  }));
  EXPECT_FALSE(otherEntered.load());
  LeaveCriticalSection(&section);

  long counter = 0;  // plain: only the section protects it
  std::vector<HANDLE> threads;
  for (int t = 0; t < 4; ++t) {
    threads.push_back(CreateThread([&] {
      for (int i = 0; i < 10'000; ++i) {
        EnterCriticalSection(&section);
        ++counter;
        LeaveCriticalSection(&section);
      }
      return DWORD{0};
    }));
  }
  for (HANDLE thread : threads) win::JoinThread(thread);
  // 4 threads × 10,000 increments; a lost update would show as a smaller count.
  EXPECT_EQ(counter, 40'000);
  DeleteCriticalSection(&section);
}

}  // namespace
