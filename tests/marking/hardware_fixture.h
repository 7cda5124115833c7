// Shared set-up of the marking hardware tests: the engine globals at their start values, the
// virtual clock, the simulated board and card, binding for one device type, and the
// hardware record as event texts.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "marking/hardware_libraries.h"
#include "marking/hardware_state.h"
#include "marking/marking_run.h"
#include "platform/vcl/vcl_ui_hook.h"
#include "platform/win/winclock.h"
#include "tests/support/engine_globals.h"
#include "tests/support/hwtrace.h"
#include "tests/support/program_folder.h"

namespace marking_test {

using Texts = std::vector<std::string>;

inline std::int64_t Now() { return win::PerfCounter(); }

// Counter ticks of a wait in microseconds or milliseconds (10 MHz counter). The tests run on
// the exact virtual clock, so a recorded gap is the sum of the waits between two calls.
inline constexpr std::int64_t Us(std::int64_t us) { return us * 10; }
inline constexpr std::int64_t Ms(std::int64_t ms) { return ms * 10000; }
// A wait on the shared delay timer lasts until more than its ticks have passed: one more.
inline constexpr std::int64_t TimerWait(std::int64_t ticks) { return ticks + 1; }

// Removes a library from the test's program folder, so binding it fails. Only before
// anything has loaded it: a library already loaded from that path is found by its name.
inline void RemoveLibrary(const std::string& file) {
  std::filesystem::remove(testsupport::ProgramFolder() + file);
}

class HardwareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetEngineGlobals();
    win::UseExactClock();
    testsupport::ResetHardware();
  }

  // Binds the library of the device type and forgets what binding recorded.
  void UseDevice(int type) {
    ActiveDeviceType = static_cast<BYTE>(type);
    ASSERT_EQ(BindHardwareLibraries(1), 0);
    testsupport::ClearHardwareRecord();
  }

  static std::vector<testsupport::HwEvent> Events() {
    return testsupport::DecodeHardwareRecord();
  }
  static Texts EventTexts() { return testsupport::EventTexts(Events()); }
  static void Clear() { testsupport::ClearHardwareRecord(); }
};

// Ticks between event a and event b of the record (by index).
inline std::int64_t Gap(const std::vector<testsupport::HwEvent>& events, std::size_t a,
                        std::size_t b) {
  return events.at(b).tick - events.at(a).tick;
}

// For tests that bind with libraries missing: the record is not read before binding.
class MissingLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetEngineGlobals();
    win::UseExactClock();
  }
};

// Answers every box through the UI hook and fails on any box not expected.
inline std::unique_ptr<vcl::UiScript> MakeUiScript() {
  return std::make_unique<vcl::UiScript>(
      [](const std::string& message) { ADD_FAILURE() << message; });
}

}  // namespace marking_test
