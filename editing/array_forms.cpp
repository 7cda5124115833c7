/*
 * Builds the array and offset-copy dialogs in code and checks what is typed into them. The array
 * dialog copies each edit into its member as the user types and lets an empty text pass until OK.
 * OK then checks all four edits strictly; at the first bad one it clears the modal result, so the
 * dialog stays open with that edit selected. The offset-copy dialog reads both positions only on
 * OK, and it stops at the first one that does not parse.
 */
#include "editing/array_forms.h"

#include <cmath>

#include "platform/vcl/vcl_form_building.h"

using forms::Make;
using forms::MakeLabel;

namespace {

// Selecting the text and focusing the edit lets the user retype the refused value at once.
void Refuse(TForm& form, TEdit* edit) {
  edit->SelectAll();
  form.SetActiveControl(edit);
}

TButton* MakeButton(TForm* form, const char* name, const char* caption, int left, int top,
                    TModalResult result) {
  TButton* button = forms::MakeCaptioned<TButton>(form, form, name, caption, left, top, 75, 25);
  button->SetModalResult(result);
  // The OK button answers Enter and the Cancel button answers Escape.
  if (result == mrOk) button->SetDefault(true);
  if (result == mrCancel) button->SetCancel(true);
  return button;
}

}  // namespace

TdlgArrayObj::TdlgArrayObj(TComponent* AOwner) : TForm(AOwner) {
  SetName("dlgArrayObj");
  SetCaption("阵列属性");
  SetBorderStyle(bsDialog);
  SetBounds(0, 0, 300, 190);
  Label1 = MakeLabel(this, this, "Label1", "行数：", 20, 20, 70);
  Label2 = MakeLabel(this, this, "Label2", "列数：", 20, 50, 70);
  Label3 = MakeLabel(this, this, "Label3", "行间距：", 20, 80, 70);
  Label4 = MakeLabel(this, this, "Label4", "列间距：", 20, 110, 70);
  MakeLabel(this, this, "Label5", "mm", 200, 80, 30);
  MakeLabel(this, this, "Label6", "mm", 200, 110, 30);
  edtRows = Make<TEdit>(this, this, "edtRows", 95, 16, 100, 21);
  edtCols = Make<TEdit>(this, this, "edtCols", 95, 46, 100, 21);
  edtRowGap = Make<TEdit>(this, this, "edtRowGap", 95, 76, 100, 21);
  edtColGap = Make<TEdit>(this, this, "edtColGap", 95, 106, 100, 21);
  // The starting texts match the members' defaults.
  edtRows->SetText("2");
  edtCols->SetText("2");
  edtRowGap->SetText("2.0");
  edtColGap->SetText("2.0");
  edtRows->OnChange = [this](TObject* s) { edtRowsChange(s); };
  edtCols->OnChange = [this](TObject* s) { edtColsChange(s); };
  edtRowGap->OnChange = [this](TObject* s) { edtRowGapChange(s); };
  edtColGap->OnChange = [this](TObject* s) { edtColGapChange(s); };
  OKBtn = MakeButton(this, "OKBtn", "确定", 50, 140, mrOk);
  OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
  CancelBtn = MakeButton(this, "CancelBtn", "取消", 160, 140, mrCancel);
  forms::CentreOnScreen(*this);
}

bool TdlgArrayObj::TakeCount(TEdit* edit, std::int32_t& member, bool finished) {
  const AnsiString text = edit->Text();
  // While typing, an emptied edit is let through and the member keeps its last good value.
  if (text.empty() && !finished) return true;
  int value = 0;
  // Texts like "2.5" and values of 0 or below are refused. During typing this already selects the
  // text.
  if (TryStrToInt(text, value) && value >= 1) {
    member = value;
    return true;
  }
  Refuse(*this, edit);
  return false;
}

bool TdlgArrayObj::TakePitch(TEdit* edit, double& member, bool finished) {
  const AnsiString text = edit->Text();
  // A lone "." is let through while typing, because a value such as ".5" starts with it.
  if ((text.empty() || text == ".") && !finished) return true;
  double value = 0;
  // Infinite or NaN results are refused. A pitch of 0 is accepted.
  if (TryStrToFloat(text, value) && std::isfinite(value) && value >= 0) {
    member = value;
    return true;
  }
  Refuse(*this, edit);
  return false;
}

void TdlgArrayObj::edtRowsChange(TObject*) { TakeCount(edtRows, Rows, false); }
void TdlgArrayObj::edtColsChange(TObject*) { TakeCount(edtCols, Cols, false); }
void TdlgArrayObj::edtRowGapChange(TObject*) { TakePitch(edtRowGap, RowGap, false); }
void TdlgArrayObj::edtColGapChange(TObject*) { TakePitch(edtColGap, ColGap, false); }

void TdlgArrayObj::OKBtnClick(TObject*) {
  // && stops at the first failure, so the checks run rows, row pitch, columns, column pitch;
  // members checked before a failure are already updated.
  if (TakeCount(edtRows, Rows, true) && TakePitch(edtRowGap, RowGap, true) &&
      TakeCount(edtCols, Cols, true) && TakePitch(edtColGap, ColGap, true))
    return;
  // This clears the mrOk set by the button, so the dialog stays open.
  SetModalResult(mrNone);
}

TdlgDuplicate::TdlgDuplicate(TComponent* AOwner) : TForm(AOwner) {
  SetName("dlgDuplicate");
  SetBounds(0, 0, 300, 190);
  radioRelative = forms::MakeCaptioned<TRadioButton>(this, this, "radioRelative",
                                                      "相对于当前位置", 20, 12, 140, 20);
  radioAbsolute =
      forms::MakeCaptioned<TRadioButton>(this, this, "radioAbsolute", "绝对位置", 170, 12, 100, 20);
  radioRelative->SetChecked(true);
  MakeLabel(this, this, "Label1", "X 轴方向位置：", 20, 50, 100);
  MakeLabel(this, this, "Label2", "Y 轴方向位置：", 20, 80, 100);
  MakeLabel(this, this, "Label3", "mm", 230, 50, 30);
  MakeLabel(this, this, "Label4", "mm", 230, 80, 30);
  edtXPos = Make<TEdit>(this, this, "edtXPos", 125, 46, 100, 21);
  edtYPos = Make<TEdit>(this, this, "edtYPos", 125, 76, 100, 21);
  edtXPos->SetText("1.0");
  edtYPos->SetText("1.0");
  BitBtn1 = MakeButton(this, "BitBtn1", "确定", 50, 120, mrOk);
  BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };
  BitBtn2 = MakeButton(this, "BitBtn2", "取消", 160, 120, mrCancel);
  forms::CentreOnScreen(*this);
}

void TdlgDuplicate::BitBtn1Click(TObject*) {
  // Each edit is paired with the address of its member. A failure on Y leaves X already taken.
  for (auto [edit, member] : {std::pair{edtXPos, &XPos}, std::pair{edtYPos, &YPos}}) {
    double value = 0;
    // No sign check is made, so negative offsets are accepted.
    if (TryStrToFloat(edit->Text(), value) && std::isfinite(value)) {
      *member = value;
      continue;
    }
    Application->MessageBox("Input a invalidate nember! Correct it please.", "Error warning",
                            MB_OK);
    Refuse(*this, edit);
    SetModalResult(mrNone);
    return;
  }
}
