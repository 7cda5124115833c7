// Select all, deselect, delete and pick-from-list on the document's selection; the context
// menu's state each time it opens; one step back and forward in the undo ring.
#include "editing/selection_commands.h"

#include <algorithm>
#include <vector>

#include "document/lay_data.h"
#include "document/object_data.h"
#include "editing/obj_sel_form.h"
#include "mainwindow/main_form.h"

namespace {

// The selection entries in selection order (never more than the selected count).
std::vector<std::int32_t> SelectionEntries(const CLayData& doc) {
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(doc.SelectedCount, 0)),
                                 doc.SelectedIndexes.size());
  return {doc.SelectedIndexes.begin(), doc.SelectedIndexes.begin() + n};
}

template <typename Test>
bool AnySelected(const CLayData& doc, Test test) {
  for (std::int32_t index : SelectionEntries(doc))
    if (const CObjectData* object = doc.ObjectAt(index); object && test(*object)) return true;
  return false;
}

template <typename Test>
bool AllSelected(const CLayData& doc, Test test) {
  return !AnySelected(doc, [&test](const CObjectData& o) { return !test(o); });
}

void ClearArrayFlags(CLayData& doc) {
  for (CObjectData* object = doc.Head; object; object = object->Next) object->ArrayFlag() = 0;
}

// Deletes the objects the entries name; a repeated entry deletes nothing else in its place.
void DeleteEntries(CLayData& doc, const std::vector<std::int32_t>& entries) {
  doc.DeleteObjects(entries);
}

void EnableItem(TMainForm& form, const char* name, bool enabled) {
  if (TMenuItem* item = form.MenuItem(name)) item->SetEnabled(enabled);
}
void ShowItem(TMainForm& form, const char* name, bool visible) {
  if (TMenuItem* item = form.MenuItem(name)) item->SetVisible(visible);
}

}  // namespace

void TMainForm::SelectAllClick(TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  CLayData& doc = *ActiveDocument;
  if (doc.SelectedCount > 0) DeselectAll();
  for (std::int32_t i = 0; i < doc.ObjectCount; ++i)
    if (doc.ToggleSelect(i) <= 0) break;
  doc.SelectionBounds();
  ShowSelectionRange();
  RefreshSelBoxPx();
  pboxLayer->Invalidate();
}

void TMainForm::UnSelectClick(TObject* Sender) {
  if (!Sender) return;
  DragState = 0;
  if (ActiveDocument) DeselectAll();
  Panel(StatusPanelHint)->SetText(FieldSizeText("打标范围: (宽:", "， 高:"));
}

void TMainForm::popDeleteClick(TObject*) {
  if (!ActiveDocument || ActiveDocument->SelectedCount <= 0) return;
  CLayData& doc = *ActiveDocument;
  doc.SaveHistory(1);
  UpdateUndoRedoButtons();
  if (AnySelected(doc, [](const CObjectData& o) { return o.ArrayFlag() != 0; }))
    ClearArrayFlags(doc);
  DeleteEntries(doc, SelectionEntries(doc));
  doc.ClearSelection();
  DragState = 0;
  pboxLayer->Invalidate();
}

void TMainForm::ChooseGphyClick(TObject* Sender) {
  if (!Sender || !ActiveDocument || !frmObjSel) return;
  CLayData& doc = *ActiveDocument;
  TListBox* list = frmObjSel->lstboxCanSelObj;
  list->Items->Clear();
  std::vector<std::int32_t> candidates = SelectionEntries(doc);
  if (candidates.empty()) {
    for (std::int32_t i = 0; i < doc.ObjectCount; ++i) candidates.push_back(i);
  } else {
    DeselectAll();
  }
  for (std::int32_t index : candidates) list->Items->Add("对象 " + IntToStr(index + 1));
  frmObjSel->stxtAllNum->SetCaption(IntToStr(static_cast<std::int64_t>(candidates.size())));
  frmObjSel->stxtSelectNum->SetCaption("0");
  if (frmObjSel->ShowModal() == mrOk) {
    const int lines = std::min(list->Items->Count(), static_cast<int>(candidates.size()));
    for (int i = 0; i < lines; ++i)
      if (list->Selected(i)) doc.ToggleSelect(candidates[static_cast<std::size_t>(i)]);
    doc.SelectionBounds();
    RefreshSelBoxPx();
  }
  pboxLayer->Invalidate();
}

void TMainForm::popmGraphPopup(TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  const CLayData& doc = *ActiveDocument;
  const std::int32_t selected = doc.SelectedCount;
  EnableItem(*this, "mlJHSX", doc.ObjectCount > 1);
  for (const char* name : {"popCopy", "popSizePos", "popRotate", "popDelete"})
    EnableItem(*this, name, selected > 0);

  const std::vector<std::int32_t> entries = SelectionEntries(doc);
  const CObjectData* first = entries.empty() ? nullptr : doc.ObjectAt(entries.front());
  const bool editable = first && first->Kind != okVector;
  ShowItem(*this, "pmnuEdit", editable);
  if (TSpeedButton* edit = Button("spbnEdit")) edit->SetEnabled(editable);

  const CObjectData* only = selected == 1 ? first : nullptr;
  ShowItem(*this, "FillBlocks", selected == 1);
  ShowItem(*this, "RectCopy", selected == 1);
  ShowItem(*this, "DeRect", only && only->SegmentCount > 1);
  ShowItem(*this, "UnionRect", selected > 1);
  ShowItem(*this, "ClearFillSeg", selected > 0);
  ShowItem(*this, "ChooseGphy", doc.ObjectCount > 0);
  ShowItem(*this, "pmnuArray",
           selected > 0 && AllSelected(doc, [](const CObjectData& o) { return o.ArrayFlag() != 0; }));
}

void TMainForm::spbnUndoClick(TObject*) {
  if (!ActiveDocument) return;
  ActiveDocument->SaveBeforeUndo();
  ActiveDocument->Undo();
  pboxLayer->Invalidate();
  UpdateUndoRedoButtons();
}

void TMainForm::spbnRedoClick(TObject*) {
  if (!ActiveDocument) return;
  ActiveDocument->Redo();
  pboxLayer->Invalidate();
  UpdateUndoRedoButtons();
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
}
