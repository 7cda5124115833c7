// The selection commands of the main window (select all, deselect, delete, pick from a
// list), the canvas context menu's state and the undo and redo buttons. The handlers are
// members of TMainForm; AttachSelectionCommands binds them to the window's items.
#pragma once

class TMainForm;

// Binds the menu items SelectAll, UnSelect and Delete1, the context items popDelete and
// ChooseGphy, the context menu's OnPopup and the buttons spbnUndo and spbnRedo.
void AttachSelectionCommands(TMainForm& form);
