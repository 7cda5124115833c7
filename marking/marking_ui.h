// What the hardware operations need of the user interface: the two message boxes they
// show, processing pending window messages inside long moves, and the Esc check of the
// ramped axis move. One place, so the outputs stay free of widget code.
#pragma once

namespace marking_ui {

// Makes the calling thread the one the boxes below are shown on: a worker thread that asks
// for one waits while the window thread shows it.
void SetWindowThread();
// A box with the program's caption and an OK button.
void ShowPlainMessage(const char* text);
// A box with the given caption and an OK button; flags may add an icon (MB_ICONERROR).
void ShowMessageBox(const char* text, const char* caption, unsigned flags = 0);
// Handles every pending window message (the stop button works during a move).
void ProcessPendingMessages();
// Removes one pending message of the thread's queue without handling it; true when it
// was the key-down of Esc.
bool TakePendingMessageIsEscape();

}  // namespace marking_ui
