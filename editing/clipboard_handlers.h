// The main window's cut, copy, paste and rotate handlers: each forwards to the window-free
// commands of clipboard_commands.h and then updates what the window shows.
#pragma once

class TMainForm;
class TObject;

// Binds mnuEditCopy, popCopy, spbnCopy, mnuEditCut, spbnCut, mnuEditPaste, Paste1,
// spbnPaste, spbnRotateObj, mnuRotateObj and popRotate.
void AttachClipboardCommands(TMainForm& form);

void mnuEditCopyClick(TMainForm& form, TObject* Sender);
void mnuEditCutClick(TMainForm& form, TObject* Sender);
void mnuEditPasteClick(TMainForm& form, TObject* Sender);
void popRotateClick(TMainForm& form, TObject* Sender);
