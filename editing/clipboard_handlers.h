// The main window's cut, copy, paste and rotate handlers: each forwards to the window-free
// commands of clipboard_commands.h and then updates what the window shows.
#pragma once

class TMainForm;

// Binds mnuEditCopy, popCopy, spbnCopy, mnuEditCut, spbnCut, mnuEditPaste, Paste1,
// spbnPaste, spbnRotateObj, mnuRotateObj and popRotate.
void AttachClipboardCommands(TMainForm& form);
