/*
 * Answers the system's process queries on Linux. A priority class maps to a nice value and is kept
 * in an atomic, so GetPriorityClass returns the last class set. The version query reports a fixed
 * NT-family version, and the file version comes from a build-time macro.
 */
#include "platform/win/winprocess.h"

#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <cstring>

#ifndef BREVIX_FILE_VERSION
#error "BREVIX_FILE_VERSION must be defined by the build"
#endif

namespace {

std::atomic<DWORD> priorityClass{NORMAL_PRIORITY_CLASS};

// For an unknown class it returns false and leaves nice as it was, so SetPriorityClass rejects it
// before changing anything. For example, HIGH_PRIORITY_CLASS gives -10.
bool NiceFor(DWORD cls, int& nice) {
  switch (cls) {
    case IDLE_PRIORITY_CLASS: nice = 19; return true;
    case BELOW_NORMAL_PRIORITY_CLASS: nice = 5; return true;
    case NORMAL_PRIORITY_CLASS: nice = 0; return true;
    case ABOVE_NORMAL_PRIORITY_CLASS: nice = -5; return true;
    case HIGH_PRIORITY_CLASS: nice = -10; return true;
    case REALTIME_PRIORITY_CLASS: nice = -20; return true;
    default: return false;
  }
}

}  // namespace

// SetPriorityClass and GetPriorityClass never look at the handle, so any value serves.
HANDLE GetCurrentProcess() { return INVALID_HANDLE_VALUE; }

BOOL SetPriorityClass(HANDLE, DWORD cls) {
  int nice = 0;
  if (!NiceFor(cls, nice)) return FALSE;
  setpriority(PRIO_PROCESS, 0, nice);  // raising needs a privilege; going on without it is fine
  // Stored even when setpriority was refused, so reads report the requested class.
  priorityClass.store(cls);
  return TRUE;
}

DWORD GetPriorityClass(HANDLE) { return priorityClass.load(); }

BOOL GetVersionEx(OSVERSIONINFO* info) {
  if (!info) return FALSE;
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 2600;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}

namespace win {

std::string FileVersion() { return BREVIX_FILE_VERSION; }

// The heap is trimmed only once its free top exceeds 128 << 20 bytes.
void KeepFreedHeapForReuse() { mallopt(M_TRIM_THRESHOLD, 128 << 20); }

}  // namespace win
