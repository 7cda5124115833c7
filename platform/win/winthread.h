// Critical sections, events and threads, shaped after the Windows calls the system makes.
// Handles are checked: a handle that was never made or is already closed fails cleanly.
// Waits with a timeout measure real time (they wait for other threads); under the virtual
// clock a timeout also moves the clock on by the time asked.
#pragma once

#include <functional>
#include <mutex>

#include "platform/win/wintypes.h"

// Recursive, like its Windows namesake.
struct CRITICAL_SECTION {
  std::recursive_mutex mutex;
};

void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);

// A manual-reset event stays set until ResetEvent; an automatic one releases one waiter and
// resets itself.
HANDLE CreateEvent(BOOL manualReset, BOOL initialState);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

inline constexpr DWORD STILL_ACTIVE = 259;

// Starts body on a new thread. The handle is signalled once body has returned; its result
// is the exit code. CloseHandle on a thread that still runs leaves it running, detached.
HANDLE CreateThread(std::function<DWORD()> body, DWORD* threadId = nullptr);
// STILL_ACTIVE while the thread runs; FALSE for a handle that is not a thread.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
DWORD GetCurrentThreadId();

// WAIT_OBJECT_0 when the event is set or the thread has ended, WAIT_TIMEOUT after ms
// (INFINITE waits for ever), WAIT_FAILED for a bad handle.
DWORD WaitForSingleObject(HANDLE object, DWORD ms);
// Any (WAIT_OBJECT_0 + index of the first signalled) or all of the objects.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD ms);
BOOL CloseHandle(HANDLE object);

namespace win {

// Joins a thread (waits for it and closes its handle). A thread that sends messages to the
// caller's windows needs WaitForThreadDispatching (winmessage.h) instead.
void JoinThread(HANDLE thread);

}  // namespace win
