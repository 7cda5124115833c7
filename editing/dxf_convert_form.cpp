/*
 * Builds the DXF size dialog and keeps its three entries (width, height and ratio) consistent with
 * each other and with UnitsPerMm, which AskDxfScaleDialog reads after the dialog closes. FormShow
 * fills the labels and proposes a ratio that fits the drawing into the field. Editing an entry
 * only records which one changed in EditedField and enables the same-ratio button. That button, or
 * OK while an edit is pending, recomputes the other two entries and UnitsPerMm from the changed
 * one through FromSize or FromRatio. SourceWidth and SourceHeight must be set before ShowModal,
 * because FormShow reads them.
 */
#include "editing/dxf_convert_form.h"

#include <algorithm>

#include "document/import_hooks.h"
#include "editing/import_colors.h"
#include "platform/vcl/vcl_form_building.h"

using forms::Make;
using forms::MakeLabel;

TdlgReadDxfConvert* dlgReadDxfConvert = nullptr;

namespace {

// Two decimal places for labels and entries, e.g. 2.5 gives "2.50".
AnsiString TwoDecimals(double v) { return Format("%.2f", v); }

}  // namespace

TdlgReadDxfConvert::TdlgReadDxfConvert(TComponent* AOwner) : TForm(AOwner) {
  SetName("dlgReadDxfConvert");
  SetCaption("DXF图形大小调整");
  SetBorderStyle(bsDialog);
  SetBounds(0, 0, 420, 250);
  SetColor(clSkyBlue);
  MakeLabel(this, this, "Label1", "图形原始尺寸：", 16, 16, 120);
  labWidU = MakeLabel(this, this, "labWidU", "", 140, 16, 110);
  labHeiU = MakeLabel(this, this, "labHeiU", "", 260, 16, 94);
  MakeLabel(this, this, "Label2", "grid units", 356, 16, 62);
  labWidM = MakeLabel(this, this, "labWidM", "", 140, 40, 110);
  labHeiM = MakeLabel(this, this, "labHeiM", "", 260, 40, 110);
  MakeLabel(this, this, "Label3", "mm", 370, 40, 40);
  labOrigScale = MakeLabel(this, this, "labOrigScale", "( DXF文件每个单位按毫米计算 )", 16, 64, 380);
  MakeLabel(this, this, "Label4", "转换比率 : ", 16, 96, 100);
  edtGridPerMM = Make<TEdit>(this, this, "edtGridPerMM", 140, 92, 100, 21);
  edtGridPerMM->SetText("1");
  MakeLabel(this, this, "Label5", "units/ mm", 250, 96, 80);
  MakeLabel(this, this, "Label6", "转换成新尺寸(mm): ", 16, 132, 120);
  edtWidth = Make<TEdit>(this, this, "edtWidth", 140, 128, 100, 21);
  edtHeight = Make<TEdit>(this, this, "edtHeight", 260, 128, 100, 21);
  bitbtnSyn = Make<TBitBtn>(this, this, "bitbtnSyn", 16, 176, 100, 27);
  bitbtnSyn->SetCaption("相同比例");
  // Stays disabled until one of the three entries changes; FormShow and a completed recompute
  // disable it again.
  bitbtnSyn->SetEnabled(false);
  OKBtn = Make<TBitBtn>(this, this, "OKBtn", 180, 176, 90, 27);
  OKBtn->SetCaption("确定");
  OKBtn->SetDefault(true);
  OKBtn->SetModalResult(mrOk);
  CancelBtn = Make<TBitBtn>(this, this, "CancelBtn", 290, 176, 90, 27);
  CancelBtn->SetCaption("取消");
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(mrCancel);
  edtWidth->OnChange = [this](TObject* s) { edtWidthChange(s); };
  edtHeight->OnChange = [this](TObject* s) { edtHeightChange(s); };
  edtGridPerMM->OnChange = [this](TObject* s) { edtGridPerMMChange(s); };
  bitbtnSyn->OnClick = [this](TObject* s) { bitbtnSynClick(s); };
  OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  forms::CentreOnScreen(*this);
  DoCreate();
}

void TdlgReadDxfConvert::FormShow(TObject*) {
  double maxX = 0, maxY = 0;
  // The field limits in mm and the configured DXF units per millimetre, both through the import
  // hooks.
  ImportFieldLimitsMm(maxX, maxY);
  const double u = ImportDxfUnitsPerMm();
  labWidU->SetCaption(TwoDecimals(SourceWidth));
  labHeiU->SetCaption(TwoDecimals(SourceHeight));
  // A size this close to zero counts as no extent: its entry is disabled and the ratio comes from
  // the other side.
  if (SourceWidth < 0.00001) {
    SourceWidth = 0;
    edtWidth->SetEnabled(false);
  }
  if (SourceHeight < 0.00001) {
    SourceHeight = 0;
    edtHeight->SetEnabled(false);
  }
  // Sizes in mm at the configured ratio, e.g. 2000 × 1000 units at 1 unit per mm give 2000 × 1000
  // mm.
  double w = SourceWidth / u, h = SourceHeight / u;
  labWidM->SetCaption(TwoDecimals(w));
  labHeiM->SetCaption(TwoDecimals(h));
  // Replaces the constructor's caption with the ratio actually used.
  labOrigScale->SetCaption("( With the scale of " + FloatToStr(u) + " unit(s) per mm )");
  // Shrinks proportionally into the field, width first, then height; in a 100 × 100 mm field the
  // example becomes 100 × 50 mm, and the height check leaves it as it is.
  if (w > maxX) {
    w = maxX;
    h = maxX * SourceHeight / SourceWidth;
  }
  if (h > maxY) {
    w = maxY * SourceWidth / SourceHeight;
    h = maxY;
  }
  // A side below 1 mm is raised to 1 mm with the other side kept in proportion; the width is
  // checked first when both are small.
  if (w > 0 && w < 1) {
    w = 1;
    h = SourceHeight / SourceWidth;
  } else if (h > 0 && h < 1) {
    w = SourceWidth / SourceHeight;
    h = 1;
  }
  edtWidth->SetText(TwoDecimals(w));
  edtHeight->SetText(TwoDecimals(h));
  // The proposed ratio follows from the shown size: 2000 units over 100 mm gives 20 units per mm.
  // With no extent in either direction the ratio stays 1.
  UnitsPerMm = SourceWidth > 0 ? SourceWidth / w : SourceHeight > 0 ? SourceHeight / h : 1.0;
  edtGridPerMM->SetText(TwoDecimals(UnitsPerMm));
  // Done after the SetText calls, so any change events they raise leave no edit pending.
  bitbtnSyn->SetEnabled(false);
  EditedField = 0;
}

void TdlgReadDxfConvert::edtWidthChange(TObject*) {
  // The change handlers only record the entry; nothing is recomputed until the same-ratio button
  // or OK is pressed.
  EditedField = 1;
  bitbtnSyn->SetEnabled(true);
}

void TdlgReadDxfConvert::edtHeightChange(TObject*) {
  EditedField = 2;
  bitbtnSyn->SetEnabled(true);
}

void TdlgReadDxfConvert::edtGridPerMMChange(TObject*) {
  EditedField = 3;
  bitbtnSyn->SetEnabled(true);
}

void TdlgReadDxfConvert::Refuse(TEdit* entry) {
  entry->SelectAll();
  SetActiveControl(entry);
  // With EditedField cleared, a later OK does not retry the refused entry, and UnitsPerMm keeps
  // its previous value; the same-ratio button stays enabled.
  EditedField = 0;
}

// A new width (or height) in mm gives the ratio and the other size; a size below 1 mm is
// taken as 1 mm.
bool TdlgReadDxfConvert::FromSize(TEdit* entry, double source, double other, TEdit* otherEntry) {
  double size = 0;
  // A non-number, or a side with no extent to scale from, is refused.
  if (!TryStrToFloat(entry->Text(), size) || !(source > 0)) {
    Refuse(entry);
    return false;
  }
  if (size < 1) {
    size = 1;
    entry->SetText("1.0");
  }
  // E.g. a source of 2000 × 1000 units with a typed width of 50 mm gives 40 units per mm and a
  // height of 25 mm.
  UnitsPerMm = source / size;
  otherEntry->SetText(FloatToStr(other / source * size));
  edtGridPerMM->SetText(FloatToStr(UnitsPerMm));
  return true;
}

// The ratio typed, pulled back to the smallest that keeps the drawing in the field.
bool TdlgReadDxfConvert::FromRatio() {
  double u = 0;
  // Ratios below 0.00001, including zero and negatives, are refused before they are used as
  // divisors.
  if (!TryStrToFloat(edtGridPerMM->Text(), u) || u < 0.00001) {
    Refuse(edtGridPerMM);
    return false;
  }
  double maxX = 0, maxY = 0;
  ImportFieldLimitsMm(maxX, maxY);
  UnitsPerMm = u;
  // If the typed ratio makes the drawing overflow either limit, the larger of the two fitting
  // ratios is taken: 2000 × 1000 units typed at 10 in a 100 × 100 mm field gives max(20, 10) = 20.
  if (SourceWidth / u > maxX || SourceHeight / u > maxY)
    UnitsPerMm = std::max(SourceWidth / maxX, SourceHeight / maxY);
  edtWidth->SetText(FloatToStr(SourceWidth / UnitsPerMm));
  edtHeight->SetText(FloatToStr(SourceHeight / UnitsPerMm));
  return true;
}

void TdlgReadDxfConvert::bitbtnSynClick(TObject* Sender) {
  // A null Sender does nothing; OKBtnClick passes its own Sender on.
  if (!Sender) return;
  if (EditedField == 1 && !FromSize(edtWidth, SourceWidth, SourceHeight, edtHeight)) return;
  if (EditedField == 2 && !FromSize(edtHeight, SourceHeight, SourceWidth, edtWidth)) return;
  if (EditedField == 3 && !FromRatio()) return;
  // Reset after the steps, because their SetText calls may raise change events that set
  // EditedField again.
  EditedField = 0;
  bitbtnSyn->SetEnabled(false);
}

void TdlgReadDxfConvert::OKBtnClick(TObject* Sender) {
  // An edit not yet applied is applied here, so UnitsPerMm matches the entries when the dialog
  // closes with OK.
  if (EditedField > 0) bitbtnSynClick(Sender);
}
