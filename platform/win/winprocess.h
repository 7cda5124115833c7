// The process as the system asks about it: its priority class, the operating-system version
// it reports (always the Windows NT family) and the program's compiled-in file version.
#pragma once

#include <string>

#include "platform/win/wintypes.h"

// A pseudo handle that stands for the calling process.
HANDLE GetCurrentProcess();
// Maps the class to a nice value with setpriority; a refused change (no permission) is
// ignored and still reported as done. FALSE only for an unknown class.
BOOL SetPriorityClass(HANDLE process, DWORD priorityClass);
// The class last set (NORMAL_PRIORITY_CLASS at start), whatever the system allowed.
DWORD GetPriorityClass(HANDLE process);

struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char szCSDVersion[128];
};

// Fills info with an NT-family version (dwPlatformId = VER_PLATFORM_WIN32_NT).
BOOL GetVersionEx(OSVERSIONINFO* info);

namespace win {

// The program's file version, "major.minor.patch.build" ("4.1.2.0"), set by the build.
std::string FileVersion();

// Keeps up to 128 MB the heap frees for the next allocations instead of handing it back to
// the system at once: opening a drawing after closing another would otherwise fault in
// every page of it again, which costs more here than reading the file. Called once, first.
void KeepFreedHeapForReuse();

}  // namespace win
