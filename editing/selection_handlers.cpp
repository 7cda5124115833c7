// The window's side of the selection commands: the sender checks, the status panel, the
// selection frame in canvas pixels, the canvas, undo and redo, and the context items.
#include "editing/selection_handlers.h"

#include "document/edit_step.h"
#include "document/lay_data.h"
#include "editing/obj_sel_form.h"
#include "editing/selection_commands.h"
#include "mainwindow/main_form.h"

namespace {

// A name that finds no menu item is skipped without error.
void EnableItem(TMainForm& form, const char* name, bool enabled) {
  if (TMenuItem* item = form.MenuItem(name)) item->SetEnabled(enabled);
}
void ShowItem(TMainForm& form, const char* name, bool visible) {
  if (TMenuItem* item = form.MenuItem(name)) item->SetVisible(visible);
}

}  // namespace

// Acts only for a real sender and an open document; after the selection changes, the status range,
// the selection frame in pixels and the canvas are refreshed in that order.
void SelectAllClick(TMainForm& form, TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  SelectAllObjects(*ActiveDocument);
  form.ShowSelectionRange();
  form.RefreshSelBoxPx();
  form.pboxLayer->Invalidate();
}

// The drag state and the hint panel are reset even with no document open; only the deselection
// itself needs one.
void UnSelectClick(TMainForm& form, TObject* Sender) {
  if (!Sender) return;
  DragState = dsIdle;
  if (ActiveDocument) form.DeselectAll();
  form.Panel(StatusPanelHint)->SetText(FieldSizeText("打标范围: (宽:", "， 高:"));
}

// Runs without checking the sender; when DeleteSelectedObjects reports false, the drag state and
// the canvas are left as they were.
void popDeleteClick(TMainForm& form, TObject*) {
  if (!ActiveDocument || !DeleteSelectedObjects(*ActiveDocument)) return;
  DragState = dsIdle;
  form.pboxLayer->Invalidate();
}

// The lambda hands the object lines to the picker dialog; the frame is recomputed only when
// ChooseObjects reports a change, while the canvas is repainted either way.
void ChooseGphyClick(TMainForm& form, TObject* Sender) {
  if (!Sender || !ActiveDocument || !frmObjSel) return;
  const auto choose = [](const std::vector<AnsiString>& lines) {
    return frmObjSel->ChooseLines(lines);
  };
  if (ChooseObjects(*ActiveDocument, choose)) form.RefreshSelBoxPx();
  form.pboxLayer->Invalidate();
}

// Each time the menu opens, one state computed from the document enables, shows or hides every
// named item; the copy, size, rotate and delete items all follow the selection flag.
void popmGraphPopup(TMainForm& form, TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  const GraphPopupState state = GraphPopupStateOf(*ActiveDocument);
  EnableItem(form, "mlJHSX", state.order);
  for (const char* name : {"popCopy", "popSizePos", "popRotate", "popDelete"})
    EnableItem(form, name, state.selection);
  ShowItem(form, "pmnuEdit", state.edit);
  if (TSpeedButton* edit = form.Button("spbnEdit")) edit->SetEnabled(state.edit);
  ShowItem(form, "FillBlocks", state.single);
  ShowItem(form, "RectCopy", state.single);
  ShowItem(form, "DeRect", state.explode);
  ShowItem(form, "UnionRect", state.combine);
  ShowItem(form, "ClearFillSeg", state.selection);
  ShowItem(form, "ChooseGphy", state.choose);
  ShowItem(form, "pmnuArray", state.array);
}

// Undo and redo ignore the sender and repaint the whole canvas after each step.
void spbnUndoClick(TMainForm& form, TObject*) {
  if (!ActiveDocument) return;
  UndoStep(*ActiveDocument);
  form.pboxLayer->Invalidate();
}

void spbnRedoClick(TMainForm& form, TObject*) {
  if (!ActiveDocument) return;
  RedoStep(*ActiveDocument);
  form.pboxLayer->Invalidate();
}

void AttachSelectionCommands(TMainForm& form) {
  form.BindClicks({{"SelectAll", &SelectAllClick},
                   {"UnSelect", &UnSelectClick},
                   {"Delete1", &popDeleteClick},
                   {"popDelete", &popDeleteClick},
                   {"ChooseGphy", &ChooseGphyClick},
                   {"spbnUndo", &spbnUndoClick},
                   {"spbnRedo", &spbnRedoClick}});
  // The popup handler keeps the form's address, so it relies on the form outliving the menu.
  TMainForm* w = &form;
  form.popmGraph->OnPopup = [w](TObject* s) { popmGraphPopup(*w, s); };
  // A click on overlapping objects asks through the object picker.
  form.ChooseHitLines = [](const std::vector<AnsiString>& lines) {
    // With no picker dialog created, the hit choice comes back empty.
    return frmObjSel ? frmObjSel->ChooseLines(lines) : std::nullopt;
  };
}
