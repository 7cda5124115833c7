// The main window's selection handlers (select all, deselect, delete, pick from a list, the
// canvas context menu's state, undo and redo): each forwards to the document or to the
// window-free commands of selection_commands.h and then updates what the window shows.
#pragma once

class TMainForm;

// Binds the menu items SelectAll, UnSelect and Delete1, the context items popDelete and
// ChooseGphy, the context menu's OnPopup and the buttons spbnUndo and spbnRedo; a canvas
// click on overlapping objects offers them in the object picker.
void AttachSelectionCommands(TMainForm& form);
