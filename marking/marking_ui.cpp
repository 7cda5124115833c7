#include "marking/marking_ui.h"

#include "marking/hardware_state.h"
#include "marking/window_messages.h"
#include "platform/win/winmessage.h"
#include "platform/win/winthread.h"
#include "platform/win/wintypes.h"

namespace marking_ui {

namespace {

WindowSide windowSide;

struct BoxRequest {
  const char* text;
  const char* caption;  // null: the plain message
  unsigned flags;
  int answer;
};

HWND boxWindow = nullptr;
DWORD boxThread = 0;

// Shows the box on this thread through the window side.
int ShowHere(const char* text, const char* caption, unsigned flags) {
  if (!caption) {
    if (windowSide.plainMessage) windowSide.plainMessage(text);
    return IDOK;
  }
  return windowSide.messageBox ? windowSide.messageBox(text, caption, MB_OK | flags) : IDOK;
}

// A box asked for by a worker thread is handed to the window thread and shown there.
int ShowOnWindowThread(const char* text, const char* caption, unsigned flags) {
  if (!boxWindow || GetCurrentThreadId() == boxThread) return ShowHere(text, caption, flags);
  BoxRequest request{text, caption, flags, IDOK};
  SendMessage(boxWindow, WM_USER, 0, reinterpret_cast<LPARAM>(&request));
  return request.answer;
}

}  // namespace

void InstallWindowSide(const WindowSide& side) { windowSide = side; }

WindowSide InstalledWindowSide() { return windowSide; }

void SetWindowThread() {
  if (boxWindow && boxThread == GetCurrentThreadId()) return;
  boxThread = GetCurrentThreadId();
  boxWindow = win::CreateMessageWindow([](UINT, WPARAM, LPARAM lParam) -> LRESULT {
    auto* request = reinterpret_cast<BoxRequest*>(lParam);
    request->answer = ShowHere(request->text, request->caption, request->flags);
    return 0;
  });
}

void ShowPlainMessage(const char* text) { ShowOnWindowThread(text, nullptr, 0); }

int ShowMessageBox(const char* text, const char* caption, unsigned flags) {
  return ShowOnWindowThread(text, caption, flags);
}

void ShowHeldValues(const char* lead, const std::vector<std::string>& names) {
  if (names.empty()) return;
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : "、") + name;
  ShowMessageBox((lead + joined).c_str(), "警告");
}

void ProcessPendingMessages() {
  if (!windowSide.pumpMessages) return;
  if (!LaserIsOn) return windowSide.pumpMessages();
  // The mirrors stand still while the window works, so with the laser on only the keys and
  // painting are handled; requests from outside wait until it is off.
  const win::MessageHold hold(kOutsideRequestMessages);
  windowSide.pumpMessages();
}

void ProcessMessagesWithoutInput() {
  if (!windowSide.pumpWithoutInput) return;
  // Requests from outside wait for the wait's end, as the operator's input does; the window's
  // own messages (a termination among them) are handled.
  const win::MessageHold hold(kOutsideRequestMessages);
  windowSide.pumpWithoutInput();
}

}  // namespace marking_ui
