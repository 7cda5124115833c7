// The window side of the hardware operations: the class library's message pump and its
// boxes, which go through the UI hook. Inline, so the engine's tests install the same one
// without linking the main window.
#pragma once

#include "marking/marking_ui.h"
#include "platform/vcl/vcl_ui_hook.h"

inline void InstallClassLibraryWindowSide() {
  marking_ui::WindowSide side;
  side.pumpMessages = [] { vcl::ProcessMessages(); };
  side.pumpTakingEscape = [] { return vcl::ProcessMessagesTakingEscape(); };
  side.plainMessage = [](const char* text) { vcl::ShowMessage(text); };
  side.messageBox = [](const char* text, const char* caption, unsigned flags) {
    return vcl::MessageBox(text, caption, flags);
  };
  marking_ui::InstallWindowSide(side);
}
