#include "marking/marking_ui.h"

#include "platform/vcl/vcl.h"
#include "platform/win/winmessage.h"
#include "platform/win/winthread.h"

namespace marking_ui {

namespace {

struct BoxRequest {
  const char* text;
  const char* caption;  // null: the plain message
  unsigned flags;
};

HWND boxWindow = nullptr;
DWORD boxThread = 0;

// True when the box was handed to the window thread (and shown there).
bool SentToWindowThread(const char* text, const char* caption, unsigned flags) {
  if (!boxWindow || GetCurrentThreadId() == boxThread) return false;
  BoxRequest request{text, caption, flags};
  SendMessage(boxWindow, WM_USER, 0, reinterpret_cast<LPARAM>(&request));
  return true;
}

}  // namespace

void SetWindowThread() {
  if (boxWindow && boxThread == GetCurrentThreadId()) return;
  boxThread = GetCurrentThreadId();
  boxWindow = win::CreateMessageWindow([](UINT, WPARAM, LPARAM lParam) -> LRESULT {
    const auto* request = reinterpret_cast<const BoxRequest*>(lParam);
    if (request->caption) ShowMessageBox(request->text, request->caption, request->flags);
    else ShowPlainMessage(request->text);
    return 0;
  });
}

void ShowPlainMessage(const char* text) {
  if (!SentToWindowThread(text, nullptr, 0)) ShowMessage(text);
}

void ShowMessageBox(const char* text, const char* caption, unsigned flags) {
  if (SentToWindowThread(text, caption, flags)) return;
  if (Application) {
    Application->MessageBox(text, caption, MB_OK | flags);
    return;
  }
  vcl::UiRequest request;
  request.kind = vcl::UiKind::MessageBox;
  request.caption = caption;
  request.text = text;
  request.flags = MB_OK | flags;
  vcl::ShowUi(request);
}

void ProcessPendingMessages() {
  if (Application) Application->ProcessMessages();
}

// Key presses reach this platform only through the event loop, so the pending input is
// handled here: the stop button and the Esc handlers set StopRequested, which the ramped
// move tests right after.
bool TakePendingMessageIsEscape() {
  ProcessPendingMessages();
  return false;
}

}  // namespace marking_ui
