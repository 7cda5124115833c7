// What the hardware operations need of the user interface: the two message boxes they
// show and processing pending window messages inside long moves. One place, so the outputs
// stay free of widget code.
#pragma once

#include <string>
#include <vector>

namespace marking_ui {

// What the window gives the hardware operations: its message pump and its two boxes (the
// box returns the button pressed, an ID* value). The program installs it at start-up;
// with none installed nothing is pumped and every box answers IDOK unseen.
struct WindowSide {
  void (*pumpMessages)() = nullptr;
  // The pump of a quiet wait: painting, the toolkit's own events and the window messages not
  // held, but none of the operator's input, which waits until the pump above runs again.
  void (*pumpWithoutInput)() = nullptr;
  void (*plainMessage)(const char* text) = nullptr;
  int (*messageBox)(const char* text, const char* caption, unsigned flags) = nullptr;
};
// Installs the window side (an empty one: none); the one installed now.
void InstallWindowSide(const WindowSide& side);
WindowSide InstalledWindowSide();

// Makes the calling thread the one the boxes below are shown on: a worker thread that asks
// for one waits while the window thread shows it.
void SetWindowThread();
// A box with the program's caption and an OK button.
void ShowPlainMessage(const char* text);
// A box with the given caption and an OK button; flags may add an icon (MB_ICONERROR).
// Returns the button pressed.
int ShowMessageBox(const char* text, const char* caption, unsigned flags = 0);
// One warning box naming each value of a settings file that was replaced by its default:
// lead, then the names joined by "、". Nothing when none was.
void ShowHeldValues(const char* lead, const std::vector<std::string>& names);
// Handles every pending window message (the stop button works during a move).
void ProcessPendingMessages();
// Handles what a quiet wait may handle (see WindowSide::pumpWithoutInput); the requests from
// outside stay queued.
void ProcessMessagesWithoutInput();

}  // namespace marking_ui
