// main() of every test program: each test gets a fresh program folder before its fixture
// is made, so no test sees the files of another, whichever order they run in.
#include <gtest/gtest.h>

#include "tests/support/program_folder.h"

namespace {

class FreshFolderPerTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { testsupport::FreshProgramFolder(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testsupport::ProgramFolder();  // before any platform layer reads BREVIX_PROGRAM_DIR
  testing::UnitTest::GetInstance()->listeners().Append(new FreshFolderPerTest);
  return RUN_ALL_TESTS();
}
