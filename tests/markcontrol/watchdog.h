// A guard that ends the test program when its block has not finished in time.
#pragma once

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace markcontrol_test {

// Ends the test program with a message when the guarded block has not finished: a hang fails
// in bounded time instead of running until the test runner kills it without a word. The
// watchdog only turns a hang into a message; it decides nothing. So the limit counts the
// process's CPU time, which a loaded machine does not stretch: a block that spins for ever
// (a count-down that never ends) reaches it, a slow machine does not. A block that waits for
// ever (a deadlock) spends no CPU; a wall-clock backstop far above what any load makes of
// the block ends that one.
class Watchdog {
 public:
  explicit Watchdog(const char* what, std::chrono::seconds limit = std::chrono::seconds(30))
      : thread_([this, what, limit] { Watch(what, limit); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // The wall time after which a block that has not finished ends the program.
  static std::chrono::seconds Backstop(std::chrono::seconds limit) {
    return std::max(10 * limit, std::chrono::seconds(std::chrono::minutes(5)));
  }

 private:
  static std::chrono::nanoseconds CpuTime() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
  }

  [[noreturn]] static void Fail(const char* what, const char* clock, std::chrono::seconds limit) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "%s%s%s%s%s did not end within %lld s of %s\n",
                 test ? test->test_suite_name() : "", test ? "." : "", test ? test->name() : "",
                 test ? ": " : "", what, static_cast<long long>(limit.count()), clock);
    std::fflush(stderr);
    std::_Exit(1);
  }

  void Watch(const char* what, std::chrono::seconds limit) {
    const std::chrono::nanoseconds cpuStart = CpuTime();
    const std::chrono::seconds backstop = Backstop(limit);
    const auto wallEnd = std::chrono::steady_clock::now() + backstop;
    std::unique_lock lock(mutex_);
    while (!done_cv_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; })) {
      if (CpuTime() - cpuStart > limit) Fail(what, "CPU time", limit);
      if (std::chrono::steady_clock::now() > wallEnd)
        Fail(what, "wall time (blocked?)", backstop);
    }
  }

  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace markcontrol_test
