/*
 * Checks loading shared libraries through LoadLibrary, GetProcAddress and FreeLibrary. LibraryPath
 * turns a ".dll" name into a ".so" path, relative to the program folder unless the path is
 * absolute, with backslashes turned into slashes. The fixture resets the program folder before
 * each test. One test shows that code inside a loaded library reads the same virtual clock as the
 * test.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/win/winclock.h"
#include "platform/win/winlib.h"
#include "platform/win/winpath.h"
#include "tests/support/program_folder.h"

namespace {

using AddFunction = int (*)(int, int);
using CounterFunction = std::int64_t (*)();

class LibraryTest : public testing::Test {
 protected:
  void SetUp() override { win::ResetProgramFolder(); }
};

TEST_F(LibraryTest, DllNameOpensTheSoInTheProgramFolder) {
  // The name is asked for in one casing, and the path comes back as WinTestLib.so with ".DLL"
  // replaced by ".so".
  EXPECT_EQ(win::LibraryPath("wintestlib.DLL"), testsupport::ProgramFolder() + "WinTestLib.so");
  HMODULE module = LoadLibrary("wintestlib.DLL");
  // On failure the loader's message is printed to explain why.
  ASSERT_NE(module, nullptr) << win::LastLibraryError();
  auto add = reinterpret_cast<AddFunction>(GetProcAddress(module, "WinTestAdd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(LibraryTest, ALoadedLibrarySharesTheClock) {
  HMODULE module = LoadLibrary("WinTestLib.dll");
  ASSERT_NE(module, nullptr) << win::LastLibraryError();
  auto counter = reinterpret_cast<CounterFunction>(GetProcAddress(module, "WinTestCounter"));
  ASSERT_NE(counter, nullptr);
  // Step 7: the library's read advances the same counter, so it lands exactly one step after the
  // test's own read.
  win::UseVirtualClock(7);
  const std::int64_t mine = win::PerfCounter();
  EXPECT_EQ(counter() - mine, 7);
  win::UseRealClock();
  FreeLibrary(module);
}

TEST_F(LibraryTest, MissingFilesGiveNull) {
  EXPECT_EQ(LoadLibrary("PCI-Dask-missing.dll"), nullptr);
  EXPECT_FALSE(win::LastLibraryError().empty());
  EXPECT_EQ(LoadLibrary(""), nullptr);
  EXPECT_EQ(LoadLibrary(nullptr), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "WinTestAdd"), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
  // A file that is no library.
  testsupport::WriteProgramFile("broken.so", "not an ELF file");
  // broken.dll maps to broken.so, which exists but cannot be loaded, so the result is null.
  EXPECT_EQ(LoadLibrary("broken.dll"), nullptr);
}

TEST_F(LibraryTest, NamesWithoutDllAreRelativeToTheProgramFolder) {
  // A name that already ends in ".so" is opened as given, with its case ignored.
  HMODULE module = LoadLibrary("WINTESTLIB.SO");
  ASSERT_NE(module, nullptr) << win::LastLibraryError();
  FreeLibrary(module);
  EXPECT_EQ(win::LibraryPath("sub\\X.dll"), testsupport::ProgramFolder() + "sub/X.so");
  // An absolute path keeps its folder, and only the extension changes.
  EXPECT_EQ(win::LibraryPath("/opt/lib/X.dll"), "/opt/lib/X.so");
}

}  // namespace
