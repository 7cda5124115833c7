// The clock is read in the innermost marking loops and by the simulated board on every port
// write, so a read is one relaxed load plus, on the virtual clock, one atomic add.
#include "platform/win/winclock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace win {
namespace {

std::atomic<bool> virtualMode{false};
std::atomic<std::int64_t> virtualTicks{0};
std::atomic<std::int64_t> virtualStep{1};

std::int64_t RealTicks() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
}

}  // namespace

std::int64_t PerfCounter() {
  if (!virtualMode.load(std::memory_order_relaxed)) return RealTicks();
  const std::int64_t step = virtualStep.load(std::memory_order_relaxed);
  return virtualTicks.fetch_add(step, std::memory_order_relaxed) + step;
}

void UseVirtualClock(std::int64_t stepTicks) {
  // Continue from the present reading, so time stamps taken before the switch stay older.
  if (!virtualMode.load()) virtualTicks.store(RealTicks());
  virtualStep.store(std::max<std::int64_t>(stepTicks, 1));
  virtualMode.store(true);
}

void UseRealClock() { virtualMode.store(false); }

bool IsVirtualClock() { return virtualMode.load(std::memory_order_relaxed); }

void AdvanceVirtualClock(std::int64_t ticks) {
  if (ticks > 0 && IsVirtualClock()) virtualTicks.fetch_add(ticks, std::memory_order_relaxed);
}

}  // namespace win

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  count->QuadPart = win::PerfCounter();
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = win::kPerfFrequency;
  return TRUE;
}

void Sleep(DWORD milliseconds) {
  if (win::IsVirtualClock()) {
    win::AdvanceVirtualClock(static_cast<std::int64_t>(milliseconds) * (win::kPerfFrequency / 1000));
    return;
  }
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount() {
  return static_cast<DWORD>(win::PerfCounter() / (win::kPerfFrequency / 1000));
}
