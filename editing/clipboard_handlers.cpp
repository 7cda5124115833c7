// The window's side of cut, copy, paste and rotate: the sender checks, the rotate dialog,
// where the visible part of the canvas puts a paste, the selection frame.
#include "editing/clipboard_handlers.h"

#include <memory>

#include "document/edit_step.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/messages.h"
#include "document/selected_objects.h"
#include "editing/clipboard_commands.h"
#include "editing/rotate_form.h"
#include "editing/selection_handlers.h"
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

void mnuEditCopyClick(TMainForm& form, TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  CopySelection(*ActiveDocument, ClipboardOf(form));
}

void mnuEditCutClick(TMainForm& form, TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  CopySelection(*ActiveDocument, ClipboardOf(form));
  popDeleteClick(form, Sender);
}

void mnuEditPasteClick(TMainForm& form, TObject* Sender) {
  if (!Sender || !ActiveDocument || form.ClipCount <= 0 || form.ClipHeld.empty()) return;
  // A refused paste leaves the selection too as it was.
  if (!AdmitObjects(*ActiveDocument, static_cast<std::int64_t>(form.ClipHeld.size()))) return;
  if (ActiveDocument->SelectedCount > 0) form.DeselectAll();
  // The paste takes the snapshot; the move to the visible corner belongs to its step.
  CEditStep step(*ActiveDocument);
  if (PasteClipboard(*ActiveDocument, ClipboardOf(form)) < 0) return;
  if (ActiveDocument->SelectedCount <= 0) {
    form.pboxLayer->Invalidate();
    return;
  }
  form.ShowSelectionRange();  // where the copies came from, before they move
  const DPOINT offset = PasteOffset(*ActiveDocument, PasteTarget(form));
  MoveSelectedObjects(*ActiveDocument, offset.x, offset.y);
  ShowPastedSelection(form);
}

void popRotateClick(TMainForm& form, TObject* Sender) {
  if (!Sender || !ActiveDocument || ActiveDocument->SelectedCount <= 0) return;
  double degrees = 0;
  {
    const auto dialog = std::make_unique<TdlgRotate>(nullptr);
    if (dialog->ShowModal() != mrOk || !dialog->Angle(degrees)) return;
  }
  if (!RotateSelection(*ActiveDocument, degrees)) return;
  form.DrawSelectionFrame(form.pboxLayer->Canvas);
  ShowPastedSelection(form);
}

void AttachClipboardCommands(TMainForm& form) {
  form.BindClicks({{"mnuEditCopy", &mnuEditCopyClick},
                   {"popCopy", &mnuEditCopyClick},
                   {"spbnCopy", &mnuEditCopyClick},
                   {"mnuEditCut", &mnuEditCutClick},
                   {"spbnCut", &mnuEditCutClick},
                   {"mnuEditPaste", &mnuEditPasteClick},
                   {"Paste1", &mnuEditPasteClick},
                   {"spbnPaste", &mnuEditPasteClick},
                   {"spbnRotateObj", &popRotateClick},
                   {"mnuRotateObj", &popRotateClick},
                   {"popRotate", &popRotateClick}});
}
