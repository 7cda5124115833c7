/*
 * Checks the process calls: a priority class that is set is read back as set, even realtime, while
 * 12345 is refused and leaves the last class in place. The version query reports the NT family,
 * fails on a null pointer and gives the program's file version.
 */
#include <gtest/gtest.h>

#include "platform/win/winprocess.h"

namespace {

TEST(ProcessTest, PriorityClassIsRememberedWhateverTheSystemAllows) {
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), NORMAL_PRIORITY_CLASS);
  EXPECT_TRUE(SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS));
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), HIGH_PRIORITY_CLASS);
  EXPECT_TRUE(SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS));
  EXPECT_FALSE(SetPriorityClass(GetCurrentProcess(), 12345));
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), REALTIME_PRIORITY_CLASS);
  EXPECT_TRUE(SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), NORMAL_PRIORITY_CLASS);
}

TEST(ProcessTest, ReportsTheNtFamilyAndTheFileVersion) {
  OSVERSIONINFO info{};
  // The size field is filled in before the call, as the query requires.
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionEx(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_FALSE(GetVersionEx(nullptr));
  EXPECT_EQ(win::FileVersion(), "4.1.2.0");
}

}  // namespace
