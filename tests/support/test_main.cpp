// main() of every test program: each test gets a fresh program folder before its fixture
// is made, so no test sees the files of another, whichever order they run in.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/program_folder.h"

// Present when the program is built with a sanitizer.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

std::string& RunningTest() {
  static auto* name = new std::string();  // never destroyed: the death callback may read it
  return *name;
}

// Brief output names failed tests only; a sanitizer report ends the process before that, so
// it names the test it stopped.
void NameTheRunningTest() {
  if (!RunningTest().empty()) std::fprintf(stderr, "[  CRASHED ] %s\n", RunningTest().c_str());
}

class FreshFolderPerTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& test) override {
    RunningTest() = std::string(test.test_suite_name()) + "." + test.name();
    testsupport::FreshProgramFolder();
  }
  void OnTestEnd(const testing::TestInfo&) override { RunningTest().clear(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testsupport::ProgramFolder();  // before any platform layer reads BREVIX_PROGRAM_DIR
  testing::UnitTest::GetInstance()->listeners().Append(new FreshFolderPerTest);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(NameTheRunningTest);
  return RUN_ALL_TESTS();
}
