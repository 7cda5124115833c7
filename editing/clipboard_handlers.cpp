// The window's side of cut, copy, paste and rotate: the sender checks, the rotate dialog,
// where the visible part of the canvas puts a paste, the selection frame.
#include "editing/clipboard_handlers.h"

#include <memory>

#include "document/edit_step.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/messages.h"
#include "editing/clipboard_commands.h"
#include "editing/rotate_form.h"
#include "mainwindow/canvas_selection.h"
#include "mainwindow/main_form.h"

namespace {

ObjectClipboard ClipboardOf(TMainForm& form) {
  return {form.ClipCount, form.ClipIndices, form.ClipHeld};
}

// The document point at the visible top-left corner of the canvas, or 0.1 µm when the
// canvas is not scrolled that way.
DPOINT PasteTarget(const TMainForm& form) {
  const int left = form.pboxLayer->Left(), top = form.pboxLayer->Top();
  return {left < 0 ? -left * ViewScale : 0.1, top < 0 ? -top * ViewScale : 0.1};
}

// The frame of the new selection, drawn at once and kept by the repaint.
void ShowPastedSelection(TMainForm& form) {
  ActiveDocument->SelectionBounds();
  form.RefreshSelBoxPx();
  form.DrawSelectionFrame(form.pboxLayer->Canvas);
  ActiveDocument->UpdateBounds();
  form.pboxLayer->Invalidate();
}

}  // namespace

void TMainForm::mnuEditCopyClick(TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  CopySelection(*ActiveDocument, ClipboardOf(*this));
}

void TMainForm::mnuEditCutClick(TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  CopySelection(*ActiveDocument, ClipboardOf(*this));
  popDeleteClick(Sender);
}

void TMainForm::mnuEditPasteClick(TObject* Sender) {
  if (!Sender || !ActiveDocument || ClipCount <= 0 || ClipHeld.empty()) return;
  // A refused paste leaves the selection too as it was.
  if (!AdmitObjects(*ActiveDocument, static_cast<std::int64_t>(ClipHeld.size()))) return;
  if (ActiveDocument->SelectedCount > 0) DeselectAll();
  // The paste takes the snapshot; the move to the visible corner belongs to its step.
  CEditStep step(*ActiveDocument);
  if (PasteClipboard(*ActiveDocument, ClipboardOf(*this)) < 0) return;
  if (ActiveDocument->SelectedCount <= 0) {
    pboxLayer->Invalidate();
    return;
  }
  ShowSelectionRange();  // where the copies came from, before they move
  const DPOINT offset = PasteOffset(*ActiveDocument, PasteTarget(*this));
  MoveSelectedObjects(*ActiveDocument, offset.x, offset.y);
  ShowPastedSelection(*this);
}

void TMainForm::popRotateClick(TObject* Sender) {
  if (!Sender || !ActiveDocument || ActiveDocument->SelectedCount <= 0) return;
  double degrees = 0;
  {
    const auto dialog = std::make_unique<TdlgRotate>(nullptr);
    if (dialog->ShowModal() != mrOk || !dialog->Angle(degrees)) return;
  }
  if (!RotateSelection(*ActiveDocument, degrees)) return;
  DrawSelectionFrame(pboxLayer->Canvas);
  ShowPastedSelection(*this);
}

void AttachClipboardCommands(TMainForm& form) {
  form.BindClicks({{"mnuEditCopy", &TMainForm::mnuEditCopyClick},
                   {"popCopy", &TMainForm::mnuEditCopyClick},
                   {"spbnCopy", &TMainForm::mnuEditCopyClick},
                   {"mnuEditCut", &TMainForm::mnuEditCutClick},
                   {"spbnCut", &TMainForm::mnuEditCutClick},
                   {"mnuEditPaste", &TMainForm::mnuEditPasteClick},
                   {"Paste1", &TMainForm::mnuEditPasteClick},
                   {"spbnPaste", &TMainForm::mnuEditPasteClick},
                   {"spbnRotateObj", &TMainForm::popRotateClick},
                   {"mnuRotateObj", &TMainForm::popRotateClick},
                   {"popRotate", &TMainForm::popRotateClick}});
}
