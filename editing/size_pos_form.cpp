/*
 * Builds the size-and-position dialog in code, keeps its fields consistent while the user types,
 * and runs it for the main window. popSizePosClick makes a fresh dialog for each use and fills it
 * through ShowFields from the selection box. After OK it stores any curved-surface ratios, then
 * resizes the selection to the box that OKBtnClick derived with RequestedBox. Inside the dialog,
 * writing_ marks text written by code so the change handlers skip ratio keeping, and SizeEditState
 * tells the same-ratio button which size changed last.
 */
#include "editing/size_pos_form.h"

#include <memory>

#include "document/globals.h"
#include "document/lay_data.h"
#include "document/selected_objects.h"
#include "marking/mark_type.h"
#include "marking/system_parameters.h"
#include "platform/vcl/vcl_form_building.h"
#include "mainwindow/main_form.h"

using forms::Make;
using forms::MakeLabel;

namespace {

double MaxX() { return FieldSizeMm("MarkMaxX"); }
double MaxY() { return FieldSizeMm("MarkMaxY"); }

// Every numeric field starts at "100"; ShowFields overwrites the four size and position fields,
// but a ratio field that popSizePosClick never fills keeps it.
TEdit* MakeField(TfrmGphSizePos* f, const char* name, int left, int top) {
  TEdit* e = Make<TEdit>(f, f, name, left, top, 90, 21);
  e->SetText("100");
  return e;
}

}  // namespace

TfrmGphSizePos::TfrmGphSizePos(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmGphSizePos");
  SetCaption("尺寸与位置");
  SetBorderStyle(bsToolWindow);
  SetBounds(0, 0, 300, 250);
  SetHint("值越大，转动的距离越大");
  SetShowHint(true);
  lblSize = MakeLabel(this, this, "lblSize", "尺寸", 90, 8, 60);
  lblPos = MakeLabel(this, this, "lblPos", "位置", 190, 8, 60);
  lblX = MakeLabel(this, this, "lblX", "X方向：", 16, 32, 70);
  lblY = MakeLabel(this, this, "lblY", "Y方向：", 16, 60, 70);
  edtXD = MakeField(this, "edtXD", 90, 28);
  edtYD = MakeField(this, "edtYD", 90, 56);
  edtXPos = MakeField(this, "edtXPos", 190, 28);
  edtYPos = MakeField(this, "edtYPos", 190, 56);
  // OnChange fires for the code's own SetText calls too, which is why the change handlers test
  // writing_.
  edtXD->OnChange = [this](TObject* s) { edtXDChange(s); };
  edtYD->OnChange = [this](TObject* s) { edtYDChange(s); };
  edtXPos->OnChange = [this](TObject* s) { edtXPosChange(s); };
  edtYPos->OnChange = [this](TObject* s) { edtYPosChange(s); };
  edtXD->OnKeyPress = [this](TObject* s, char& k) { edtXDKeyPress(s, k); };
  edtYD->OnKeyPress = [this](TObject* s, char& k) { edtYDKeyPress(s, k); };
  edtXPos->OnKeyPress = [this](TObject* s, char& k) { edtXPosKeyPress(s, k); };
  edtYPos->OnKeyPress = [this](TObject* s, char& k) { edtYPosKeyPress(s, k); };
  chkKeepRate = Make<TCheckBox>(this, this, "chkKeepRate", 16, 88, 120, 20);
  chkKeepRate->SetCaption("保持图形比例");
  chkKeepRate->SetChecked(true);
  bitbtnSyn = Make<TBitBtn>(this, this, "bitbtnSyn", 190, 86, 90, 24);
  bitbtnSyn->SetCaption("相同比例");
  bitbtnSyn->SetEnabled(false);
  bitbtnSyn->OnClick = [this](TObject* s) { bitbtnSynClick(s); };
  lblPosiScale = MakeLabel(this, this, "lblPosiScale", "对象间距比例(%)", 16, 122, 130);
  leCvPosiScale = MakeField(this, "leCvPosiScale", 190, 118);
  lblZScale = MakeLabel(this, this, "lblZScale", "对象缩放比例(%)", 16, 150, 130);
  leCvZScale = MakeField(this, "leCvZScale", 190, 146);
  OKBtn = Make<TButton>(this, this, "OKBtn", 50, 184, 75, 25);
  OKBtn->SetCaption("确认");
  OKBtn->SetDefault(true);
  // OK ends the modal loop with mrOk unless OKBtnClick resets the result to mrNone.
  OKBtn->SetModalResult(mrOk);
  OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
  CancelBtn = Make<TButton>(this, this, "CancelBtn", 160, 184, 75, 25);
  CancelBtn->SetCaption("取消");
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(mrCancel);
  forms::CentreOnScreen(*this);
  OnShow = [this](TObject* s) { FormShow(s); };
}

void TfrmGphSizePos::FormShow(TObject*) {
  leCvPosiScale->SetHint("附加脉冲数：占整个一周的百分比");
  leCvZScale->SetHint("对连续曲面对象有效，旋转轴上尺寸的缩放比例");
}

// Records which size field changed last (1 width, 2 height); position fields pass 0, which never
// overwrites it, and a value of 10 or more freezes it while the same-ratio button writes.
void TfrmGphSizePos::FieldChanged(BYTE state) {
  if (SizeEditState < 10 && state) SizeEditState = state;
  bitbtnSyn->SetEnabled(true);
}
// Only an edit by the user keeps the ratio; while writing_ is set, the text came from code and
// must not start another ratio update.
void TfrmGphSizePos::edtXDChange(TObject* s) {
  FieldChanged(1);
  if (!writing_) edtXDKeyUp(s);
}
void TfrmGphSizePos::edtYDChange(TObject* s) {
  FieldChanged(2);
  if (!writing_) edtYDKeyUp(s);
}
void TfrmGphSizePos::edtXPosChange(TObject*) { FieldChanged(0); }
void TfrmGphSizePos::edtYPosChange(TObject*) { FieldChanged(0); }

// A '.' or '-' passes when the text has none yet, or when the selection spans the existing one so
// the key replaces it. In "12.5" with "2." selected, a '.' passes, but with a bare caret it
// doesn't. A '-' in text without one must go at position 0. Setting key to 0 drops the keystroke.
void TfrmGphSizePos::FilterKey(TEdit* edit, char& key, bool allowMinus) {
  if ((key >= '0' && key <= '9') || key == '\b') return;
  const AnsiString text = edit->Text();
  const int start = edit->SelStart(), end = start + edit->SelLength();
  // A key that replaces the selection may bring back the one character it covers.
  const auto covered = [&](char c) {
    const std::size_t at = text.find(c);
    return at == AnsiString::npos ||
           (start <= static_cast<int>(at) && end > static_cast<int>(at));
  };
  if (key == '.' && covered('.')) return;
  if (key == '-' && allowMinus &&
      (text.find('-') == AnsiString::npos ? start == 0 : covered('-')))
    return;
  key = 0;
}
void TfrmGphSizePos::edtXDKeyPress(TObject*, char& k) { FilterKey(edtXD, k, false); }
void TfrmGphSizePos::edtYDKeyPress(TObject*, char& k) { FilterKey(edtYD, k, false); }
void TfrmGphSizePos::edtXPosKeyPress(TObject*, char& k) { FilterKey(edtXPos, k, true); }
void TfrmGphSizePos::edtYPosKeyPress(TObject*, char& k) { FilterKey(edtYPos, k, true); }

// Works in millimetres from the selection box: with a 20 by 10 mm selection, typing 30 as the
// width writes 15.00 as the height. Empty text waits quietly; other unreadable text is focused and
// selected. A selection with zero width or height writes 0.
void TfrmGphSizePos::KeepRatio(TEdit* typed) {
  if (!chkKeepRate->Checked() || !ActiveDocument) return;
  const DBOX& b = ActiveDocument->SelectionBox;
  const double w = (b.x1 - b.x0) / kUmPerMm, h = (b.y1 - b.y0) / kUmPerMm;
  double v = 0;
  if (!TryStrToFloat(typed->Text(), v)) {
    if (typed->Text().empty()) return;  // nothing typed yet
    SetActiveControl(typed);
    typed->SelectAll();
    return;
  }
  writing_ = true;
  if (typed == edtXD) {
    edtYD->SetText(FormatFloat("0.00", w * h != 0 ? v * h / w : 0));
  } else if (Trim(edtYD->Text()) != "0") {
    edtXD->SetText(Format("%.2f", w * h != 0 ? v * w / h : 0.0));
  }
  writing_ = false;
}
void TfrmGphSizePos::edtXDKeyUp(TObject*) { KeepRatio(edtXD); }
void TfrmGphSizePos::edtYDKeyUp(TObject*) { KeepRatio(edtYD); }

// Parses in the order x, y, width, height and stops at the first bad field, leaving the later
// members of fields untouched.
bool TfrmGphSizePos::ReadFields(SizePosFields& f) {
  TEdit* const edits[] = {edtXPos, edtYPos, edtXD, edtYD};
  double* const values[] = {&f.x, &f.y, &f.width, &f.height};
  for (int i = 0; i < 4; ++i) {
    if (TryStrToFloat(edits[i]->Text(), *values[i])) continue;
    edits[i]->SelectAll();
    edits[i]->SetMouseCapture(true);
    return false;
  }
  return true;
}

// Acts only after a size field was the last one changed. SameRatio keeps that size, derives the
// other from the selection's extents in micrometres, and pulls the corner inside the field.
// Unreadable fields disable the button instead.
void TfrmGphSizePos::bitbtnSynClick(TObject*) {
  if ((SizeEditState != 1 && SizeEditState != 2) || !ActiveDocument) return;
  SizePosFields f{};
  if (!ReadFields(f)) {
    bitbtnSyn->SetEnabled(false);
    return;
  }
  const DBOX& b = ActiveDocument->SelectionBox;
  const SizePosFields n =
      SameRatio(f, SizeEditState == 1, b.x1 - b.x0, b.y1 - b.y0, MaxX(), MaxY());
  // The value 10 stops the four writes below from changing the state through FieldChanged; it
  // drops back to 0 once they are done.
  SizeEditState = 10;
  writing_ = true;
  edtXD->SetText(Format("%.2f", n.width));
  edtYD->SetText(Format("%.2f", n.height));
  edtXPos->SetText(Format("%.2f", n.x));
  edtYPos->SetText(Format("%.2f", n.y));
  writing_ = false;
  SizeEditState = 0;
}

// The state reset and the disabled button come after the writes, because each write set the state
// and enabled the button through FieldChanged.
void TfrmGphSizePos::ShowFields(const SizePosFields& f) {
  writing_ = true;
  edtXD->SetText(Format("%.3f", f.width));
  edtXPos->SetText(Format("%.3f", f.x));
  edtYD->SetText(Format("%.3f", f.height));
  edtYPos->SetText(Format("%.3f", f.y));
  writing_ = false;
  SizeEditState = 0;
  bitbtnSyn->SetEnabled(false);
}

// On bad input the dialog stays open; otherwise the typed numbers become a micrometre box, clamped
// to the field, for popSizePosClick to read.
void TfrmGphSizePos::OKBtnClick(TObject*) {
  SizePosFields f{};
  if (!ReadFields(f)) {
    SetModalResult(mrNone);
    return;
  }
  requested_ = RequestedBox(f, MaxX(), MaxY());
}

// Shown numbers for a box with x0 = 10000, x1 = 30000 and y0 = 20000 micrometres in a 100 mm
// field: width 20, corner x = 10 - 50 = -40, y = 50 - 20 = 30. The dialog is freed when the
// handler returns.
void popSizePosClick(TMainForm& form, TObject* Sender) {
  if (!Sender || !ActiveDocument || ActiveDocument->SelectedCount <= 0) return;
  CLayData& doc = *ActiveDocument;
  const auto dialog = std::make_unique<TfrmGphSizePos>(nullptr);
  const SizePosFields shown = SizePosFieldsOf(doc.SelectionBox, MaxX(), MaxY());
  dialog->ShowFields(shown);
  CObjectData* single = doc.SelectedCount == 1 ? SelectedObjects(doc).front() : nullptr;
  const bool ratios = single && MarkTypeInUse().curved;
  // All four ratio controls are hidden first. Only a single object in a curved mark type shows the
  // spacing pair, and it also shows the scale pair unless the run is indexed.
  for (TControl* c : {static_cast<TControl*>(dialog->leCvPosiScale), static_cast<TControl*>(dialog->lblPosiScale),
                      static_cast<TControl*>(dialog->leCvZScale), static_cast<TControl*>(dialog->lblZScale)})
    c->SetVisible(false);
  if (ratios) {
    dialog->leCvPosiScale->SetText(FormatFloat("0.000", single->CvAngle));
    dialog->leCvPosiScale->SetVisible(true);
    dialog->lblPosiScale->SetVisible(true);
    if (MarkTypeInUse().run != EngineRun::Indexed) {  // no scale ratio for the indexed run
      dialog->leCvZScale->SetText(FormatFloat("0.000", single->CvScale));
      dialog->leCvZScale->SetVisible(true);
      dialog->lblZScale->SetVisible(true);
    }
  }
  if (dialog->ShowModal() != mrOk) return;
  // In the indexed run the hidden scale field still holds its initial "100", and that value is
  // what gets stored in CvScale.
  if (ratios) {
    // Both read before either is stored: a bad one leaves the object as it was.
    const double spacing = StrToFloat(dialog->leCvPosiScale->Text());
    const double scale = StrToFloat(dialog->leCvZScale->Text());
    single->CvAngle = spacing;
    single->CvScale = scale;
  }
  if (!ResizeSelection(doc, dialog->Requested())) return;
  form.RefreshSelBoxPx();
  form.ShowSelectionRange();
  form.pboxLayer->Invalidate();
}

void AttachSizePosCommands(TMainForm& form) {
  form.BindClicks({{"spbnSizePos", &popSizePosClick},
                   {"N28", &popSizePosClick},
                   {"popSizePos", &popSizePosClick}});
}
