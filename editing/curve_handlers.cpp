// The window's side of the array, offset-copy, curve, fill and order commands: the sender
// checks, the dialogs and questions, the cursor, the selection frame.
#include "editing/curve_handlers.h"

#include <cmath>
#include <memory>

#include "document/globals.h"
#include "document/lay_data.h"
#include "document/messages.h"
#include "document/selected_objects.h"
#include "editing/array_commands.h"
#include "editing/array_forms.h"
#include "editing/clipboard_handlers.h"
#include "editing/command_line_form.h"
#include "editing/curve_commands.h"
#include "editing/fill_commands.h"
#include "editing/order_form.h"
#include "document/text_fill_flags.h"
#include "mainwindow/main_form.h"

namespace {

const char* const kArrayBeyond = "您设定的间隔已超出了标刻范围，是否需要程序自动进行调整？";
const char* const kArrayTooWide = "所选对象大于标刻范围，无法调整阵列间距！";
const char* const kHatchTooDense = "填充间距太小，填充线数超出上限，请加大填充间距！";

// A spacing or angle as the fill dialog shows it; the fallback when it cannot be shown.
AnsiString FillText(double value, const char* fallback) {
  // Infinite or NaN values show the fallback; others get at most three decimals, so 0.25 gives
  // "0.25" and 1.23456 gives "1.235".
  if (!std::isfinite(value)) return fallback;
  return FormatFloat("0.###", value);
}

// The frame of the new selection, drawn at once and kept by the repaint.
void ShowNewSelection(TMainForm& form) {
  // The selection box is recomputed first so that the range, pixel box and frame refreshed after
  // it show the new selection.
  ActiveDocument->SelectionBounds();
  form.ShowSelectionRange();
  form.RefreshSelBoxPx();
  form.DrawSelectionFrame(form.pboxLayer->Canvas);
  ActiveDocument->UpdateBounds();
  form.pboxLayer->Invalidate();
}

// The hourglass while a busy command runs.
struct BusyCursor {
  // The destructor restores the default cursor on every way out of the scope, including an early
  // return or an exception.
  BusyCursor() { Screen->SetCursor(crHourGlass); }
  ~BusyCursor() { Screen->SetCursor(crDefault); }
};

// Runs a busy command on the document; when it changed it, a repaint.
template <typename Command>
bool RunBusy(TMainForm& form, Command command) {
  if (!ActiveDocument) return false;
  BusyCursor busy;
  // There is no repaint when the command reports no change; the return value tells the caller
  // whether it changed the document.
  if (!command(*ActiveDocument)) return false;
  form.pboxLayer->Invalidate();
  return true;
}

}  // namespace

void mnuArrayClick(TMainForm& form, TObject* Sender) {
  if (!ActiveDocument || ActiveDocument->SelectedCount <= 0) return;
  CLayData& doc = *ActiveDocument;
  {
    // The dialog shows the kept counts and pitches, with the pitches converted from micrometres to
    // millimetres. They are written back only on OK.
    const auto dialog = std::make_unique<TdlgArrayObj>(nullptr);
    dialog->Rows = ArrayRowCount;
    dialog->Cols = ArrayColCount;
    dialog->RowGap = ArrayRowPitchUm / UmPerMm;
    dialog->ColGap = ArrayColPitchUm / UmPerMm;
    if (dialog->ShowModal() != mrOk) return;
    ArrayRowCount = dialog->Rows;
    ArrayColCount = dialog->Cols;
    ArrayRowPitchUm = dialog->RowGap * UmPerMm;
    ArrayColPitchUm = dialog->ColGap * UmPerMm;
  }
  // A 1 by 1 array or a zero count makes no copies, so nothing happens.
  if (ArrayRowCount < 1 || ArrayColCount < 1 || (ArrayRowCount == 1 && ArrayColCount == 1))
    return;
  // The object limit is checked for all the copies before any planning or question.
  if (!AdmitObjects(doc, ArrayCopies(doc, ArrayRowCount, ArrayColCount))) return;
  doc.SelectionBounds();
  bool beyond = false;
  ArrayPlan plan =
      PlanArray(doc, ArrayRowCount, ArrayColCount, ArrayRowPitchUm, ArrayColPitchUm, beyond);
  // When the planned pitches reach past the field, the user may let FitArrayPlan shrink them. No,
  // or a failed fit, ends the command with nothing changed; a successful fit keeps the new pitches
  // for the next dialog.
  if (beyond) {
    if (Application->MessageBox(kArrayBeyond, "Warning", MB_YESNO) != IDYES) return;
    if (!FitArrayPlan(doc, plan)) {
      Application->MessageBox(kArrayTooWide, "Warning", MB_OK);
      return;
    }
    ArrayRowPitchUm = plan.rowPitch;
    ArrayColPitchUm = plan.colPitch;
  }
  // The selection goes through the edit-copy handler before the array is built, with the form
  // standing in as sender when none came.
  mnuEditCopyClick(form, Sender ? Sender : &form);
  BuildArray(doc, SelectedObjects(doc), plan);
  ShowNewSelection(form);
}

void mnuDuplicateClick(TMainForm& form, TObject* Sender) {
  // Needs a sender, a document and a selection, plus room for one copy per selected object.
  if (!Sender || !ActiveDocument || ActiveDocument->SelectedCount <= 0) return;
  CLayData& doc = *ActiveDocument;
  if (!AdmitObjects(doc, doc.SelectedCount)) return;
  // What the clipboard held, for a Cancel.
  const int heldCount = form.ClipCount;
  const std::vector<int> heldIndexes = form.ClipIndices;
  const auto heldCopies = form.ClipHeld;
  mnuEditCopyClick(form, Sender);
  // An empty clipboard after the copy handler ends the command.
  if (form.ClipCount <= 0) return;
  form.DeselectAll();
  double x = 0, y = 0;
  {
    const auto dialog = std::make_unique<TdlgDuplicate>(nullptr);
    (DuplicateAbsolute == 1 ? dialog->radioAbsolute : dialog->radioRelative)->SetChecked(true);
    // Cancel puts the clipboard fields back as they were before the copy.
    if (dialog->ShowModal() != mrOk) {
      form.ClipCount = heldCount;
      form.ClipIndices = heldIndexes;
      form.ClipHeld = heldCopies;
      return;
    }
    // The absolute or relative choice is kept for the next time, and the position typed in
    // millimetres is converted to micrometres.
    DuplicateAbsolute = dialog->radioAbsolute->Checked() ? 1 : 0;
    x = dialog->XPos * UmPerMm;
    y = dialog->YPos * UmPerMm;
  }
  const ObjectClipboard clip{form.ClipCount, form.ClipIndices, form.ClipHeld};
  // A copy count of zero or less gets only a repaint, with no new selection frame.
  if (OffsetCopy(doc, clip, DuplicateAbsolute == 1, x, y) <= 0) {
    form.pboxLayer->Invalidate();
    return;
  }
  ShowNewSelection(form);
}

void DeRectClick(TMainForm& form, TObject*) { RunBusy(form, ExplodeSelected); }

void UnionRectClick(TMainForm& form, TObject*) {
  // The drag state is reset only when the combine succeeded.
  if (RunBusy(form, [](CLayData& doc) { return CombineSelected(doc) >= 0; })) DragState = dsIdle;
}

void WeldGphyClick(TMainForm& form, TObject*) { RunBusy(form, WeldSelected); }
void RoundRectClick(TMainForm& form, TObject*) { RunBusy(form, CloseSelected); }

void mnuOptimizeObjClick(TMainForm& form, TObject* Sender) {
  // Runs only when a sender is given.
  if (Sender) RunBusy(form, OptimiseOrder);
}

void FillBlocksClick(TMainForm& form, TObject* Sender) {
  if (!ActiveDocument || ActiveDocument->SelectedCount <= 0) return;
  CLayData& doc = *ActiveDocument;
  // Every selected index must name an object. The last selected object supplies the values shown
  // and decides which route is taken.
  for (std::int32_t index : doc.SelectedIndexes)
    if (!doc.ObjectAt(index)) return;
  CObjectData* object = doc.ObjectAt(doc.SelectedIndexes.back());
  if (!object) return;
  // Non-vector objects go to the edit menu item's handler instead, and any exception it throws is
  // swallowed.
  if (object->Kind != okVector) {
    // Text-like objects keep their fill in their own settings.
    try {
      if (TMenuItem* edit = form.MenuItem("pmnuEdit"); edit && edit->OnClick) edit->OnClick(Sender);
    } catch (...) {
    }
    return;
  }
  HatchSettings settings;
  {
    const auto dialog = std::make_unique<TfrmCommandLine>(&form);
    dialog->SetCaption("填充");
    dialog->Panel_Offset->Hide();
    dialog->SetHeight(200);
    // An unknown fill type is reset to 1 before the dialog opens.
    if (FillTypeFlag != 1 && FillTypeFlag != 2) FillTypeFlag = 1;
    // Spacings are stored in micrometres and shown in millimetres, so 200 shows as "0.2".
    dialog->FillSpace->SetText(FillText(object->FillSpacing1() / 1000, "0.2"));
    dialog->FillSpace_2->SetText(FillText(object->FillSpacing2() / 1000, "0.2"));
    dialog->FillAng->SetText(FillText(object->FillAngle1(), "0"));
    dialog->FillAng_2->SetText(FillText(object->FillAngle2(), "90"));
    if (dialog->ShowModal() != mrOk) return;
    // Typed millimetres go back to micrometres, so "0.05" becomes 50; angles pass through
    // unchanged.
    settings.spacing1 = TfrmCommandLine::Number(dialog->FillSpace) * 1000;
    settings.angle1 = TfrmCommandLine::Number(dialog->FillAng);
    settings.spacing2 = TfrmCommandLine::Number(dialog->FillSpace_2) * 1000;
    settings.angle2 = TfrmCommandLine::Number(dialog->FillAng_2);
  }
  // The keys let no minus sign in; a pasted one fills nothing.
  if (!(settings.spacing1 > 0)) settings.spacing1 = 0;
  // The !(x > 0) form also turns a NaN into 0.
  if (!(settings.spacing2 > 0)) settings.spacing2 = 0;
  // The density check uses the last selected object. Failing it shows the warning and leaves the
  // document as it was.
  if (!HatchWithinBound(*object, settings)) {
    Application->MessageBox(kHatchTooDense, "Warning", MB_OK);
    return;
  }
  BusyCursor busy;
  const HatchOutcome outcome = HatchFill(doc, settings);
  // The selection range is refreshed only when something was filled; the canvas is repainted in
  // every case.
  if (outcome == HatchOutcome::Filled) {
    form.ShowSelectionRange();
    form.RefreshSelBoxPx();
  }
  form.pboxLayer->Invalidate();
}

void ClearFillSegClick(TMainForm& form, TObject*) { RunBusy(form, ClearFill); }

void RectCopyClick(TMainForm& form, TObject*) {
  if (!ActiveDocument || ActiveDocument->SelectedCount <= 0 ||
      ActiveDocument->SelectedIndexes.empty())
    return;
  CLayData& doc = *ActiveDocument;
  // Only the first selected object is copied.
  const CObjectData* object = doc.ObjectAt(doc.SelectedIndexes.front());
  if (!object) return;
  double distance = 0;
  {
    const auto dialog = std::make_unique<TfrmCommandLine>(&form);
    dialog->SetCaption("近似复制");
    dialog->Panel_Fill->Hide();
    dialog->SetHeight(155);
    // Cancel repaints without copying.
    if (dialog->ShowModal() != mrOk) {
      form.pboxLayer->Invalidate();
      return;
    }
    // The distance goes to ApproximateCopy as typed, with no millimetre conversion, unlike the
    // fill spacings.
    distance = TfrmCommandLine::Number(dialog->OffsetSpace);
  }
  // An object with no curves is checked only after the dialog, so the dialog still opens for it.
  if (object->SegmentCount < 1) return;
  BusyCursor busy;
  ApproximateCopy(doc, *object, distance);
  form.pboxLayer->Invalidate();
}

void mlJHSXClick(TMainForm& form, TObject*) {
  // The global points at the dialog only while it is shown and is cleared once the dialog is
  // deleted.
  frmChangeArr = new TfrmChangeArr(&form);
  frmChangeArr->ShowModal();
  delete frmChangeArr;
  frmChangeArr = nullptr;
}

void AttachCurveCommands(TMainForm& form) {
  // Each menu item and its toolbar button share one handler.
  form.BindClicks({{"mnuArray", &mnuArrayClick},
                   {"spbnArray", &mnuArrayClick},
                   {"mnuDuplicate", &mnuDuplicateClick},
                   {"SpbnDuplicate", &mnuDuplicateClick},
                   {"mnuDeRect", &DeRectClick},
                   {"DeRect", &DeRectClick},
                   {"mnumUnionRect", &UnionRectClick},
                   {"UnionRect", &UnionRectClick},
                   {"FillBlocks", &FillBlocksClick},
                   {"ClearFillSeg", &ClearFillSegClick},
                   {"RectCopy", &RectCopyClick},
                   {"mlJHSX", &mlJHSXClick}});
}
