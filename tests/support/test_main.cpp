// main() of every test program: each process gets a fresh program folder before any test
// or platform layer reads BREVIX_PROGRAM_DIR.
#include <gtest/gtest.h>

#include "tests/support/program_folder.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testsupport::ProgramFolder();
  return RUN_ALL_TESTS();
}
