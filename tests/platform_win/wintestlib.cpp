// Loaded by the loader tests: one export that adds, one that reads the shared clock.
#include <cstdint>

#include "platform/win/winclock.h"

extern "C" __attribute__((visibility("default"))) int WinTestAdd(int a, int b) { return a + b; }

extern "C" __attribute__((visibility("default"))) std::int64_t WinTestCounter() {
  return win::PerfCounter();
}
