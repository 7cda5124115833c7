// Window handles and their messages. A window belongs to the thread that made it; a
// message sent from another thread waits until that thread has handled it.
//
// No deadlock: a thread blocked in SendMessage handles the messages sent to its own windows
// meanwhile; a destroyed window or an ended window thread releases its waiting senders with
// 0. A window thread that stops a worker which may be sending to it must wait with
// WaitForThreadDispatching (or WaitForSingleObjectDispatching), never with a bare join,
// and a busy wait on such a worker must call DispatchSentMessages in its loop.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "platform/win/wintypes.h"

using WindowProc = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;

// From the window's thread the proc is called at once; from another thread the message is
// queued for the window thread and the call returns its result once handled. 0 when the
// window does not exist or is destroyed, or its thread ends, before it is handled.
LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message and returns; FALSE when the window does not exist.
BOOL PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND window);

namespace win {

// Makes a window on the calling thread whose messages go to proc.
HWND CreateMessageWindow(WindowProc proc);
// Destroys the window; senders waiting on it return 0 and its posted messages are dropped.
void DestroyMessageWindow(HWND window);
// Handles every message pending for windows of the calling thread: the sent ones, then the
// posted ones that were queued when the call began. Returns how many.
int DispatchPendingMessages();
// Handles only the sent messages pending for windows of the calling thread. It handles held
// messages too (see MessageHold): the waits use it so that no two threads wait on each other.
int DispatchSentMessages();

// While one lives on a thread, that thread's DispatchPendingMessages leaves the messages it
// names (to any of the thread's windows) queued, each kind in its order; their senders keep
// waiting. Once the thread's last hold ends they are handled ahead of what came after them,
// and the event loop is woken for them.
class MessageHold {
 public:
  explicit MessageHold(std::span<const UINT> messages);
  ~MessageHold();
  MessageHold(const MessageHold&) = delete;
  MessageHold& operator=(const MessageHold&) = delete;

 private:
  std::vector<UINT> messages_;
};
// Called (from any thread) whenever a message is queued for a window of another thread or
// posted, so an event loop can wake up and call DispatchPendingMessages.
void SetMessageWakeHook(std::function<void()> hook);

// WaitForSingleObject (winthread.h) that handles messages sent to the calling thread's
// windows while it waits, so the object's thread may SendMessage to them meanwhile.
DWORD WaitForSingleObjectDispatching(HANDLE object, DWORD ms);
// Waits for the thread to end while handling sent messages, then closes its handle.
// False on a timeout (the handle stays open).
bool WaitForThreadDispatching(HANDLE thread, DWORD ms = INFINITE);

}  // namespace win
