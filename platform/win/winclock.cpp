// The clock is read in the innermost marking loops and by the simulated board on every port
// write, so a read is one relaxed load plus, on the stepped virtual clock, one atomic add.
#include "platform/win/winclock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <fstream>
#include <string>
#include <thread>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace win {
namespace {

std::atomic<bool> virtualMode{false};
std::atomic<std::int64_t> virtualTicks{0};
std::atomic<std::int64_t> virtualStep{1};  // 0: the exact clock

// The test's alarm: pending while alarmTick is below the maximum.
constexpr std::int64_t kNoAlarm = std::numeric_limits<std::int64_t>::max();
std::atomic<std::int64_t> alarmTick{kNoAlarm};
void (*alarmAction)(void*) = nullptr;
void* alarmContext = nullptr;
std::thread::id alarmThread;

// Rings the alarm once the clock has reached it, on the thread that set it.
void RingAlarm(std::int64_t now) {
  if (now < alarmTick.load(std::memory_order_relaxed) ||
      std::this_thread::get_id() != alarmThread)
    return;
  alarmTick.store(kNoAlarm, std::memory_order_relaxed);
  if (alarmAction) alarmAction(alarmContext);
}

std::int64_t SteadyTicks() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
}

#if defined(__x86_64__)
// The counter is read on every mirror step and by the simulated board on every port write;
// the processor's time-stamp counter costs a third of a steady-clock read. It is used only
// where the processor says it runs at a constant rate through every power state, scaled to
// 10 MHz by a short calibration against the steady clock.
bool ProcessorCounterIsConstant() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) == 0)
      return line.find(" constant_tsc") != std::string::npos &&
             line.find(" nonstop_tsc") != std::string::npos;
  }
  return false;
}

struct ProcessorClock {
  bool usable = false;
  std::uint64_t tsc0 = 0;
  std::int64_t ticks0 = 0;
  double ticksPerCycle = 0;

  ProcessorClock() {
    if (!ProcessorCounterIsConstant()) return;
    const std::int64_t start = SteadyTicks();
    const std::uint64_t startTsc = __rdtsc();
    std::int64_t now = start;
    while (now - start < 20000) now = SteadyTicks();  // 2 ms
    const std::uint64_t nowTsc = __rdtsc();
    if (nowTsc <= startTsc) return;
    ticksPerCycle = static_cast<double>(now - start) / static_cast<double>(nowTsc - startTsc);
    tsc0 = nowTsc;
    ticks0 = now;
    usable = ticksPerCycle > 0 && ticksPerCycle < 1;
  }
};

const ProcessorClock& TheProcessorClock() {
  static const ProcessorClock clock;
  return clock;
}

std::int64_t RealTicks() {
  const ProcessorClock& clock = TheProcessorClock();
  if (!clock.usable) return SteadyTicks();
  const std::uint64_t cycles = __rdtsc() - clock.tsc0;
  return clock.ticks0 + static_cast<std::int64_t>(static_cast<double>(cycles) * clock.ticksPerCycle);
}
#else
std::int64_t RealTicks() { return SteadyTicks(); }
#endif

}  // namespace

std::int64_t PerfCounter() {
  if (!virtualMode.load(std::memory_order_relaxed)) return RealTicks();
  const std::int64_t step = virtualStep.load(std::memory_order_relaxed);
  if (step == 0) return virtualTicks.load(std::memory_order_relaxed);
  return virtualTicks.fetch_add(step, std::memory_order_relaxed) + step;
}

std::int64_t WaitUntilTick(std::int64_t tick) {
  if (virtualMode.load(std::memory_order_relaxed) &&
      virtualStep.load(std::memory_order_relaxed) == 0) {
    // A wait that passes the alarm stops there for it first.
    if (const std::int64_t alarm = alarmTick.load(std::memory_order_relaxed); alarm < tick)
      WaitUntilTick(alarm), RingAlarm(alarm);
    std::int64_t now = virtualTicks.load(std::memory_order_relaxed);
    while (now < tick &&
           !virtualTicks.compare_exchange_weak(now, tick, std::memory_order_relaxed)) {
    }
    return std::max(now, tick);
  }
  std::int64_t now = PerfCounter();
  while (now < tick) now = PerfCounter();
  // The stepped clock's reads are the marking loops' innermost cost: its alarm rings once the
  // wait is over, not at every read.
  if (virtualMode.load(std::memory_order_relaxed)) RingAlarm(now);
  return now;
}

std::int64_t WaitForTicks(std::int64_t ticks) {
  const std::int64_t now = PerfCounter();
  if (ticks <= 0) return now;
  std::int64_t end = 0;
  if (__builtin_add_overflow(now, ticks, &end)) end = std::numeric_limits<std::int64_t>::max();
  return WaitUntilTick(end);
}

namespace {

void UseVirtual(std::int64_t step) {
  // Continue from the present reading, so time stamps taken before the switch stay older.
  if (!virtualMode.load()) virtualTicks.store(RealTicks());
  virtualStep.store(step);
  virtualMode.store(true);
}

}  // namespace

void UseVirtualClock(std::int64_t stepTicks) { UseVirtual(std::max<std::int64_t>(stepTicks, 1)); }

void UseExactClock() { UseVirtual(0); }

void UseRealClock() { virtualMode.store(false); }

bool IsVirtualClock() { return virtualMode.load(std::memory_order_relaxed); }

void AdvanceVirtualClock(std::int64_t ticks) {
  if (ticks <= 0 || !IsVirtualClock()) return;
  if (const std::int64_t alarm = alarmTick.load(std::memory_order_relaxed);
      alarm < virtualTicks.load(std::memory_order_relaxed) + ticks) {
    const std::int64_t before = std::max<std::int64_t>(alarm - virtualTicks.load(), 0);
    virtualTicks.fetch_add(before, std::memory_order_relaxed);
    RingAlarm(alarm);
    ticks -= before;
  }
  virtualTicks.fetch_add(ticks, std::memory_order_relaxed);
}

void SetVirtualClockAlarm(std::int64_t tick, void (*action)(void*), void* context) {
  alarmTick.store(kNoAlarm);
  alarmAction = action;
  alarmContext = context;
  alarmThread = std::this_thread::get_id();
  if (action) alarmTick.store(tick);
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
