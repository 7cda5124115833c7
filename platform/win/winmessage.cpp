// One lock guards all windows and queues; procs always run outside it. Each thread's state
// lives as long as the thread: its end releases every sender still waiting on it.
#include "platform/win/winmessage.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/win/wininternal.h"
#include "platform/win/winthread.h"

namespace {

struct SendSlot {
  bool done = false;
  LRESULT result = 0;
};

struct Message {
  HWND window;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  std::shared_ptr<SendSlot> slot;  // null for a posted message
};

struct ThreadState {
  bool alive = true;
  std::deque<Message> sent;
  std::deque<Message> posted;
  std::vector<UINT> holding;  // the messages of every live hold, one entry each
  // Set aside while held, ahead of the queues: a dispatch outside a hold takes them first.
  // They stay here between holds, so a run's many short holds never sort them again.
  std::deque<Message> heldSent;
  std::deque<Message> heldPosted;
  std::vector<UINT> heldKinds;  // what they were set aside for
};

struct Window {
  std::shared_ptr<const WindowProc> proc;
  std::shared_ptr<ThreadState> owner;
};

// Never destroyed: threads may still end (and so touch this) while the process exits.
struct Shared {
  std::mutex mutex;
  std::condition_variable changed;  // a send handled, a send queued, a window or thread gone
  std::unordered_map<HWND, Window> windows;
  std::uintptr_t nextHandle = 0x10000;
  std::shared_ptr<const std::function<void()>> wakeHook;
};

Shared& S() {
  static Shared* shared = new Shared();
  return *shared;
}

void CompleteLocked(const Message& message, LRESULT result) {
  if (!message.slot) return;
  message.slot->result = result;
  message.slot->done = true;
  S().changed.notify_all();
}

void ThreadEnded(const std::shared_ptr<ThreadState>& state) {
  std::lock_guard lock(S().mutex);
  state->alive = false;
  for (const Message& message : state->sent) CompleteLocked(message, 0);
  for (const Message& message : state->heldSent) CompleteLocked(message, 0);
  state->sent.clear();
  state->posted.clear();
  state->heldSent.clear();
  state->heldPosted.clear();
  std::erase_if(S().windows, [&](const auto& entry) { return entry.second.owner == state; });
  S().changed.notify_all();
}

struct ThreadGuard {
  std::shared_ptr<ThreadState> state = std::make_shared<ThreadState>();
  ~ThreadGuard() { ThreadEnded(state); }
};

const std::shared_ptr<ThreadState>& Me() {
  thread_local ThreadGuard guard;
  return guard.state;
}

void Wake() {
  std::shared_ptr<const std::function<void()>> hook;
  {
    std::lock_guard lock(S().mutex);
    hook = S().wakeHook;
  }
  if (hook && *hook) (*hook)();
}

// Handles one message popped from the calling thread's queue.
void Handle(const Message& message) {
  std::shared_ptr<const WindowProc> proc;
  {
    std::lock_guard lock(S().mutex);
    const auto found = S().windows.find(message.window);
    if (found != S().windows.end()) proc = found->second.proc;
    if (!proc || !*proc) {
      CompleteLocked(message, 0);
      return;
    }
  }
  LRESULT result = 0;
  try {
    result = (*proc)(message.msg, message.wParam, message.lParam);
  } catch (...) {
    std::lock_guard lock(S().mutex);
    CompleteLocked(message, 0);  // never leave the sender waiting
    throw;
  }
  std::lock_guard lock(S().mutex);
  CompleteLocked(message, result);
}

bool HeldLocked(const ThreadState& me, UINT msg) {
  return std::find(me.holding.begin(), me.holding.end(), msg) != me.holding.end();
}

// Pops the front of queue into out, or sets it aside in held when its kind is held.
bool PopUnheldLocked(const ThreadState& me, std::deque<Message>& queue, std::deque<Message>& held,
                     bool honourHolds, Message& out) {
  out = std::move(queue.front());
  queue.pop_front();
  if (!honourHolds || !HeldLocked(me, out.msg)) return true;
  held.push_back(std::move(out));
  return false;
}

bool PopFrontLocked(std::deque<Message>& queue, Message& out) {
  if (queue.empty()) return false;
  out = std::move(queue.front());
  queue.pop_front();
  return true;
}

// Pops the next sent message, or (when postsLeft > 0) the next posted one. Only the full
// dispatch (withPosts) keeps to the holds; the sent-only one takes held sends first.
bool PopLocked(ThreadState& me, bool withPosts, int& postsLeft, Message& out) {
  const bool holding = withPosts && !me.holding.empty();
  if (!holding && PopFrontLocked(me.heldSent, out)) return true;
  while (!me.sent.empty())
    if (PopUnheldLocked(me, me.sent, me.heldSent, withPosts, out)) return true;
  if (postsLeft > 0 && !holding && PopFrontLocked(me.heldPosted, out)) {
    --postsLeft;
    return true;
  }
  while (postsLeft > 0 && !me.posted.empty()) {
    --postsLeft;
    if (PopUnheldLocked(me, me.posted, me.heldPosted, true, out)) return true;
  }
  return false;
}

int Dispatch(bool withPosts) {
  const std::shared_ptr<ThreadState>& me = Me();
  int postsLeft = 0;
  {
    std::lock_guard lock(S().mutex);
    if (withPosts)
      postsLeft = static_cast<int>(me->posted.size() +
                                   (me->holding.empty() ? me->heldPosted.size() : 0));
  }
  int handled = 0;
  for (;;) {
    Message message;
    {
      std::lock_guard lock(S().mutex);
      if (!PopLocked(*me, withPosts, postsLeft, message)) return handled;
    }
    Handle(message);
    ++handled;
  }
}

// Queues the message for the window's thread; false when there is no such window or
// thread. For a send to a window of the calling thread, directProc gets its proc instead.
bool Queue(const Message& message, const std::shared_ptr<ThreadState>& me,
           std::shared_ptr<const WindowProc>* directProc) {
  std::lock_guard lock(S().mutex);
  const auto found = S().windows.find(message.window);
  if (found == S().windows.end() || !found->second.owner->alive) return false;
  if (directProc && found->second.owner == me) {
    *directProc = found->second.proc;
    return true;
  }
  auto& queue = message.slot ? found->second.owner->sent : found->second.owner->posted;
  queue.push_back(message);
  S().changed.notify_all();
  return true;
}

}  // namespace

LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<ThreadState>& me = Me();
  const Message message{window, msg, wParam, lParam, std::make_shared<SendSlot>()};
  std::shared_ptr<const WindowProc> direct;
  if (!Queue(message, me, &direct)) return 0;
  if (direct) return *direct ? (*direct)(msg, wParam, lParam) : 0;
  win::internal::BumpMessageGeneration();
  Wake();
  std::unique_lock lock(S().mutex);
  while (!message.slot->done) {
    if (!me->sent.empty() || !me->heldSent.empty()) {
      // Someone waits on this thread in turn: serve it, or both would wait for ever.
      lock.unlock();
      win::DispatchSentMessages();
      lock.lock();
      continue;
    }
    S().changed.wait(lock);
  }
  return message.slot->result;
}

BOOL PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Queue(Message{window, msg, wParam, lParam, nullptr}, Me(), nullptr)) return FALSE;
  Wake();
  return TRUE;
}

BOOL IsWindow(HWND window) {
  std::lock_guard lock(S().mutex);
  return S().windows.count(window) ? TRUE : FALSE;
}

namespace win {

HWND CreateMessageWindow(WindowProc proc) {
  const std::shared_ptr<ThreadState>& me = Me();
  std::lock_guard lock(S().mutex);
  const HWND handle = reinterpret_cast<HWND>(S().nextHandle);
  S().nextHandle += 0x10;
  S().windows.emplace(handle, Window{std::make_shared<const WindowProc>(std::move(proc)), me});
  return handle;
}

void DestroyMessageWindow(HWND window) {
  std::lock_guard lock(S().mutex);
  const auto found = S().windows.find(window);
  if (found == S().windows.end()) return;
  ThreadState& owner = *found->second.owner;
  S().windows.erase(found);
  const auto forWindow = [&](const Message& m) { return m.window == window; };
  for (const auto* queue : {&owner.sent, &owner.heldSent})
    for (const Message& message : *queue)
      if (forWindow(message)) CompleteLocked(message, 0);
  std::erase_if(owner.sent, forWindow);
  std::erase_if(owner.heldSent, forWindow);
  std::erase_if(owner.posted, forWindow);
  std::erase_if(owner.heldPosted, forWindow);
  S().changed.notify_all();
}

int DispatchPendingMessages() { return Dispatch(true); }

int DispatchSentMessages() { return Dispatch(false); }

MessageHold::MessageHold(std::span<const UINT> messages)
    : messages_(messages.begin(), messages.end()) {
  std::sort(messages_.begin(), messages_.end());
  messages_.erase(std::unique(messages_.begin(), messages_.end()), messages_.end());
  ThreadState& me = *Me();
  std::lock_guard lock(S().mutex);
  // What an earlier hold of other messages set aside goes back ahead of the queues.
  if (me.holding.empty() && me.heldKinds != messages_) {
    me.sent.insert(me.sent.begin(), me.heldSent.begin(), me.heldSent.end());
    me.posted.insert(me.posted.begin(), me.heldPosted.begin(), me.heldPosted.end());
    me.heldSent.clear();
    me.heldPosted.clear();
    me.heldKinds.clear();
  }
  me.holding.insert(me.holding.end(), messages_.begin(), messages_.end());
  for (const UINT msg : messages_)
    if (std::find(me.heldKinds.begin(), me.heldKinds.end(), msg) == me.heldKinds.end())
      me.heldKinds.push_back(msg);
  std::sort(me.heldKinds.begin(), me.heldKinds.end());
}

MessageHold::~MessageHold() {
  ThreadState& me = *Me();
  bool released = false;
  {
    std::lock_guard lock(S().mutex);
    for (const UINT msg : messages_)
      me.holding.erase(std::find(me.holding.begin(), me.holding.end(), msg));
    if (!me.holding.empty()) return;
    released = !me.heldSent.empty() || !me.heldPosted.empty();
  }
  // The event loop saw their wake-ups while they were held.
  if (released) Wake();
}

void SetMessageWakeHook(std::function<void()> hook) {
  auto shared = std::make_shared<const std::function<void()>>(std::move(hook));
  std::lock_guard lock(S().mutex);
  S().wakeHook = std::move(shared);
}

DWORD WaitForSingleObjectDispatching(HANDLE object, DWORD ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const std::uint64_t seen = internal::MessageGeneration();
    DispatchSentMessages();
    DWORD left = ms;
    if (ms != INFINITE) {
      const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      left = static_cast<DWORD>(std::max<std::int64_t>(remaining.count(), 0));
    }
    const DWORD result = internal::WaitOrWake(1, &object, false, left, seen);
    if (result != internal::kWokenByMessage) return result;
  }
}

bool WaitForThreadDispatching(HANDLE thread, DWORD ms) {
  if (WaitForSingleObjectDispatching(thread, ms) != WAIT_OBJECT_0) return false;
  CloseHandle(thread);
  return true;
}

}  // namespace win
