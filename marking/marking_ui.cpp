#include "marking/marking_ui.h"

#include "platform/vcl/vcl.h"

namespace marking_ui {

void ShowPlainMessage(const char* text) { ShowMessage(text); }

void ShowMessageBox(const char* text, const char* caption) {
  if (Application) {
    Application->MessageBox(text, caption, MB_OK);
    return;
  }
  vcl::UiRequest request;
  request.kind = vcl::UiKind::MessageBox;
  request.caption = caption;
  request.text = text;
  request.flags = MB_OK;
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
