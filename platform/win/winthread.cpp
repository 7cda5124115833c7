// Every event and thread handle shares one mutex and one condition variable: signals are
// rare, and one lock makes waits on several objects and wake-ups for messages simple.
#include "platform/win/winthread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/win/winclock.h"
#include "platform/win/wininternal.h"

namespace {

// State an event or thread handle waits on, guarded by syncMutex. A thread keeps manualReset true,
// so a wait that sees it ended never clears signalled, and every later wait on it succeeds too.
// exitCode stays STILL_ACTIVE until the body returns.
struct SyncState {
  bool isThread = false;
  bool manualReset = true;
  bool signalled = false;
  DWORD exitCode = STILL_ACTIVE;
};

// The entry's own address is the HANDLE (AddLocked). The destructor detaches a worker that was
// never joined, since destroying a joinable std::thread calls std::terminate.
struct HandleEntry {
  // Shared, so the worker lambda and a Wait already in progress keep the state alive after
  // CloseHandle erases the entry.
  std::shared_ptr<SyncState> state = std::make_shared<SyncState>();
  std::thread worker;
  ~HandleEntry() {
    if (worker.joinable()) worker.detach();
  }
};

std::mutex syncMutex;
std::condition_variable syncSignal;
// Raised by BumpMessageGeneration; a wait that was given a generation returns kWokenByMessage once
// this differs from it.
std::uint64_t messageGeneration = 0;

std::unordered_map<HANDLE, std::shared_ptr<HandleEntry>>& Handles() {
  static auto* handles = new std::unordered_map<HANDLE, std::shared_ptr<HandleEntry>>();
  return *handles;  // never destroyed: threads may still close handles during exit
}

// Caller holds syncMutex. A null result for an unknown or closed handle becomes WAIT_FAILED or
// FALSE in the callers.
std::shared_ptr<SyncState> FindLocked(HANDLE object) {
  const auto found = Handles().find(object);
  return found == Handles().end() ? nullptr : found->second->state;
}

HANDLE AddLocked(std::shared_ptr<HandleEntry> entry) {
  const HANDLE handle = entry.get();
  Handles().emplace(handle, std::move(entry));
  return handle;
}

// The first signalled object (any) or 0 when all are (all); nullopt when the wait goes on.
// An automatic event that satisfies the wait is reset here.
std::optional<DWORD> TakeLocked(const std::vector<std::shared_ptr<SyncState>>& states, bool waitAll) {
  // Nothing is consumed until every object is signalled. With event A set and event B unset,
  // nullopt comes back and an automatic A stays set for other waiters.
  if (waitAll) {
    for (const auto& s : states)
      if (!s->signalled) return std::nullopt;
    for (const auto& s : states)
      if (!s->manualReset) s->signalled = false;
    return WAIT_OBJECT_0;
  }
  // The lowest index wins. With objects 0 and 2 signalled, WAIT_OBJECT_0 + 0 is returned and only
  // object 0 is reset, if it is automatic.
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (!states[i]->signalled) continue;
    if (!states[i]->manualReset) states[i]->signalled = false;
    return WAIT_OBJECT_0 + static_cast<DWORD>(i);
  }
  return std::nullopt;
}

DWORD Wait(DWORD count, const HANDLE* objects, bool waitAll, DWORD ms,
           std::optional<std::uint64_t> seenGeneration) {
  if (count == 0 || !objects) return WAIT_FAILED;
  std::unique_lock lock(syncMutex);
  // Handles are resolved once, under the lock; closing one during the wait leaves its state alive
  // here.
  std::vector<std::shared_ptr<SyncState>> states;
  for (DWORD i = 0; i < count; ++i) {
    auto state = FindLocked(objects[i]);
    if (!state) return WAIT_FAILED;
    states.push_back(std::move(state));
  }
  // The deadline is fixed once, so spurious wake-ups do not lengthen the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // A signalled object takes precedence over a pending message.
    if (const auto taken = TakeLocked(states, waitAll)) return *taken;
    if (seenGeneration && *seenGeneration != messageGeneration) return win::internal::kWokenByMessage;
    if (ms == INFINITE) {
      syncSignal.wait(lock);
    } else if (syncSignal.wait_until(lock, deadline) == std::cv_status::timeout) {
      // One last check, so a signal that came right at the deadline still counts.
      if (const auto taken = TakeLocked(states, waitAll)) return *taken;
      // The clock advance runs without syncMutex held. For example, ms = 20 moves the virtual
      // clock on by 20 ms worth of kPerfFrequency ticks.
      lock.unlock();
      win::AdvanceVirtualClock(static_cast<std::int64_t>(ms) * (win::kPerfFrequency / 1000));
      return WAIT_TIMEOUT;
    }
  }
}

// Thread handles refuse (FALSE), so only the thread's end can signal them. Only setting wakes the
// waiters; a reset has no one to wake.
BOOL SetEventState(HANDLE event, bool signalled) {
  std::lock_guard lock(syncMutex);
  const auto state = FindLocked(event);
  if (!state || state->isThread) return FALSE;
  state->signalled = signalled;
  if (signalled) syncSignal.notify_all();
  return TRUE;
}

}  // namespace

// The recursive_mutex is built and destroyed with the struct, so Initialize and Delete have
// nothing to do.
void InitializeCriticalSection(CRITICAL_SECTION*) {}
void EnterCriticalSection(CRITICAL_SECTION* section) { section->mutex.lock(); }
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) {
  return section->mutex.try_lock() ? TRUE : FALSE;
}
void LeaveCriticalSection(CRITICAL_SECTION* section) { section->mutex.unlock(); }
void DeleteCriticalSection(CRITICAL_SECTION*) {}

HANDLE CreateEvent(BOOL manualReset, BOOL initialState) {
  auto entry = std::make_shared<HandleEntry>();
  entry->state->manualReset = manualReset != FALSE;
  entry->state->signalled = initialState != FALSE;
  std::lock_guard lock(syncMutex);
  return AddLocked(std::move(entry));
}

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

HANDLE CreateThread(std::function<DWORD()> body, DWORD* threadId) {
  if (!body) return nullptr;
  auto entry = std::make_shared<HandleEntry>();
  entry->state->isThread = true;
  std::shared_ptr<SyncState> state = entry->state;
  DWORD id = 0;
  bool started = false;
  // The lock is taken before the worker starts, so the worker's startLock waits until the creator
  // sleeps in syncSignal.wait. The id and started locals are used by reference only before the
  // creator stops waiting.
  std::unique_lock lock(syncMutex);
  entry->worker = std::thread([state, body = std::move(body), &id, &started] {
    {
      std::lock_guard startLock(syncMutex);
      id = GetCurrentThreadId();
      started = true;
      syncSignal.notify_all();
    }
    // The body runs without syncMutex held.
    const DWORD code = body();
    std::lock_guard endLock(syncMutex);
    // The exit code and the signal change under one lock, so a signalled thread never reports
    // STILL_ACTIVE.
    state->exitCode = code;
    state->signalled = true;
    syncSignal.notify_all();
  });
  // The predicate guards against spurious wake-ups and against a start that happened before the
  // wait began.
  syncSignal.wait(lock, [&] { return started; });
  if (threadId) *threadId = id;
  return AddLocked(std::move(entry));
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
  std::lock_guard lock(syncMutex);
  const auto state = FindLocked(thread);
  if (!state || !state->isThread || !exitCode) return FALSE;
  *exitCode = state->exitCode;
  return TRUE;
}

// This is the kernel thread id, the same value the worker stores through id.
DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }

DWORD WaitForSingleObject(HANDLE object, DWORD ms) { return Wait(1, &object, false, ms, std::nullopt); }

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD ms) {
  return Wait(count, objects, waitAll != FALSE, ms, std::nullopt);
}

// The entry is taken out under the lock, and the join happens after the lock is released.
BOOL CloseHandle(HANDLE object) {
  std::shared_ptr<HandleEntry> entry;
  {
    std::lock_guard lock(syncMutex);
    const auto found = Handles().find(object);
    if (found == Handles().end()) return FALSE;
    entry = std::move(found->second);
    Handles().erase(found);
  }
  // A thread that has signalled is at its end: join it so nothing of it outlives the handle.
  if (entry->worker.joinable()) {
    bool ended = false;
    {
      std::lock_guard lock(syncMutex);
      ended = entry->state->signalled;
    }
    // A running thread, or a thread closing its own handle (join would throw), is left to
    // ~HandleEntry, which detaches it.
    if (ended && entry->worker.get_id() != std::this_thread::get_id()) entry->worker.join();
  }
  return TRUE;
}

namespace win {

// After the wait the thread is signalled, so CloseHandle joins it.
void JoinThread(HANDLE thread) {
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

namespace internal {

std::uint64_t MessageGeneration() {
  std::lock_guard lock(syncMutex);
  return messageGeneration;
}

// notify_all makes every message-aware wait recheck the generation.
void BumpMessageGeneration() {
  std::lock_guard lock(syncMutex);
  ++messageGeneration;
  syncSignal.notify_all();
}

DWORD WaitOrWake(DWORD count, const HANDLE* objects, bool waitAll, DWORD ms,
                 std::uint64_t seenGeneration) {
  return Wait(count, objects, waitAll, ms, seenGeneration);
}

}  // namespace internal
}  // namespace win
