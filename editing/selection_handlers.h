// The main window's selection handlers (select all, deselect, delete, pick from a list, the
// canvas context menu's state, undo and redo): each forwards to the document or to the
// window-free commands of selection_commands.h and then updates what the window shows.
#pragma once

class TMainForm;
class TObject;

// Binds the menu items SelectAll, UnSelect and Delete1, the context items popDelete and
// ChooseGphy, the context menu's OnPopup and the buttons spbnUndo and spbnRedo; a canvas
// click on overlapping objects offers them in the object picker.
void AttachSelectionCommands(TMainForm& form);

void SelectAllClick(TMainForm& form, TObject* Sender);
void UnSelectClick(TMainForm& form, TObject* Sender);
void popDeleteClick(TMainForm& form, TObject* Sender);
void ChooseGphyClick(TMainForm& form, TObject* Sender);
void popmGraphPopup(TMainForm& form, TObject* Sender);
void spbnUndoClick(TMainForm& form, TObject* Sender);
void spbnRedoClick(TMainForm& form, TObject* Sender);
