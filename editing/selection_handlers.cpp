// The window's side of the selection commands: the sender checks, the status panel, the
// selection frame in canvas pixels, the canvas, undo and redo, and the context items.
#include "editing/selection_handlers.h"

#include "document/edit_step.h"
#include "document/lay_data.h"
#include "editing/obj_sel_form.h"
#include "editing/selection_commands.h"
#include "mainwindow/main_form.h"

namespace {

void EnableItem(TMainForm& form, const char* name, bool enabled) {
  if (TMenuItem* item = form.MenuItem(name)) item->SetEnabled(enabled);
}
void ShowItem(TMainForm& form, const char* name, bool visible) {
  if (TMenuItem* item = form.MenuItem(name)) item->SetVisible(visible);
}

}  // namespace

void TMainForm::SelectAllClick(TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  SelectAllObjects(*ActiveDocument);
  ShowSelectionRange();
  RefreshSelBoxPx();
  pboxLayer->Invalidate();
}

void TMainForm::UnSelectClick(TObject* Sender) {
  if (!Sender) return;
  DragState = dsIdle;
  if (ActiveDocument) DeselectAll();
  Panel(StatusPanelHint)->SetText(FieldSizeText("打标范围: (宽:", "， 高:"));
}

void TMainForm::popDeleteClick(TObject*) {
  if (!ActiveDocument || !DeleteSelectedObjects(*ActiveDocument)) return;
  DragState = dsIdle;
  pboxLayer->Invalidate();
}

void TMainForm::ChooseGphyClick(TObject* Sender) {
  if (!Sender || !ActiveDocument || !frmObjSel) return;
  const auto choose = [](const std::vector<AnsiString>& lines) {
    return frmObjSel->ChooseLines(lines);
  };
  if (ChooseObjects(*ActiveDocument, choose)) RefreshSelBoxPx();
  pboxLayer->Invalidate();
}

void TMainForm::popmGraphPopup(TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  const GraphPopupState state = GraphPopupStateOf(*ActiveDocument);
  EnableItem(*this, "mlJHSX", state.order);
  for (const char* name : {"popCopy", "popSizePos", "popRotate", "popDelete"})
    EnableItem(*this, name, state.selection);
  ShowItem(*this, "pmnuEdit", state.edit);
  if (TSpeedButton* edit = Button("spbnEdit")) edit->SetEnabled(state.edit);
  ShowItem(*this, "FillBlocks", state.single);
  ShowItem(*this, "RectCopy", state.single);
  ShowItem(*this, "DeRect", state.explode);
  ShowItem(*this, "UnionRect", state.combine);
  ShowItem(*this, "ClearFillSeg", state.selection);
  ShowItem(*this, "ChooseGphy", state.choose);
  ShowItem(*this, "pmnuArray", state.array);
}

void TMainForm::spbnUndoClick(TObject*) {
  if (!ActiveDocument) return;
  UndoStep(*ActiveDocument);
  pboxLayer->Invalidate();
}

void TMainForm::spbnRedoClick(TObject*) {
  if (!ActiveDocument) return;
  RedoStep(*ActiveDocument);
  pboxLayer->Invalidate();
}

void AttachSelectionCommands(TMainForm& form) {
  form.BindClicks({{"SelectAll", &TMainForm::SelectAllClick},
                   {"UnSelect", &TMainForm::UnSelectClick},
                   {"Delete1", &TMainForm::popDeleteClick},
                   {"popDelete", &TMainForm::popDeleteClick},
                   {"ChooseGphy", &TMainForm::ChooseGphyClick},
                   {"spbnUndo", &TMainForm::spbnUndoClick},
                   {"spbnRedo", &TMainForm::spbnRedoClick}});
  form.Bind(form.popmGraph->OnPopup, &TMainForm::popmGraphPopup);
  // A click on overlapping objects asks through the object picker.
  form.ChooseHitLines = [](const std::vector<AnsiString>& lines) {
    return frmObjSel ? frmObjSel->ChooseLines(lines) : std::nullopt;
  };
}
