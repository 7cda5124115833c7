// Window handles and their messages. A window belongs to the thread that made it; a
// message sent from another thread waits until that thread has handled it.
#pragma once

#include <functional>

#include "platform/win/wintypes.h"

using WindowProc = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;

LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

namespace win {

// Makes a window on the calling thread whose messages go to proc.
HWND CreateMessageWindow(WindowProc proc);
// Destroys the window; senders waiting on it return 0.
void DestroyMessageWindow(HWND window);
// Handles every message pending for windows of the calling thread; returns how many.
int DispatchPendingMessages();
// Called (from any thread) whenever a message is queued for a window of threadWake's
// window thread, so an event loop can wake up and dispatch.
void SetMessageWakeHook(std::function<void()> hook);

}  // namespace win
