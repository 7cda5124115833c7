/*
 * Builds the command-line dialog: a fill spacing and a fill angle for each of two fills, an offset
 * spacing, and OK and Cancel buttons, in panels stacked from the top. Key-press filters let
 * through only digits, backspace, one decimal point and a leading sign. Entering an edit colours
 * it blue. Leaving the edit makes it black again and turns text that does not parse into "0".
 * Number reads an edit's value, with 0 for anything that does not parse.
 */
#include "editing/command_line_form.h"

#include <cmath>
#include <string>

#include "platform/vcl/vcl_form_building.h"

using forms::Make;
using forms::MakeLabel;

namespace {

// Top-aligned panels stack in the order they are made: each starts below the last one.
TPanel* MakeTopPanel(TForm* form, const char* name, int height, int& top) {
  // alTop keeps the panels docked in making order as the form is resized.
  TPanel* panel = Make<TPanel>(form, form, name, 0, top, form->Width(), height);
  panel->SetAlign(alTop);
  top += height;
  return panel;
}

// The callers size the dialog to the fill panel or the offset panel with the buttons' one
// below: 200 and 155 pixels.
constexpr int kFillHeight = 155;
constexpr int kOffsetHeight = 110;
constexpr int kButtonsHeight = 45;

// Whether a typed character that may appear once (sign or point) is kept: when the text has
// none of them yet (and, for a sign, the caret is at the start), or the selection covers it.
bool KeepsOnce(const TEdit& edit, const std::string& these, bool atStart) {
  const std::string text = edit.Text();
  const std::size_t at = text.find_first_of(these);
  const int start = edit.SelStart(), length = edit.SelLength();
  // With no such character yet, a sign is kept only with the caret at position 0, while a point
  // may go anywhere. Example: in "12" with the caret at 2, "." is kept and "+" is dropped.
  if (at == std::string::npos) return !atStart || start == 0;
  // If one is already there, the new one is kept only when the selection covers the old one,
  // because typing replaces the selection. The caret check is skipped in that case. Example: "1.5"
  // with SelStart 1 and length 1 keeps ".".
  return length > 0 && static_cast<int>(at) >= start && static_cast<int>(at) < start + length;
}

void FilterNumberKey(const TEdit* edit, char& key, const std::string& signs) {
  // Setting the key to 0 drops it, so any other control key is lost too.
  if ((key >= '0' && key <= '9') || key == '\b') return;
  // A sender that is not an edit gets only digits and backspace.
  if (!edit) {
    key = 0;
    return;
  }
  // In the offset edit, "+" and "-" count as one sign, so the text holds at most one of them.
  if (signs.find(key) != std::string::npos) {
    if (!KeepsOnce(*edit, signs, true)) key = 0;
    return;
  }
  if (key == '.' && KeepsOnce(*edit, ".", false)) return;
  key = 0;
}

}  // namespace

TfrmCommandLine::TfrmCommandLine(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmCommandLine");
  SetCaption("命令行");
  SetBorderStyle(bsDialog);
  SetBorderIcons({});
  // The dialog's height covers only the three visible panels: 155 + 110 + 45 = 310.
  SetBounds(0, 0, 300, kFillHeight + kOffsetHeight + kButtonsHeight);
  int top = 0;
  Panel_Fill = MakeTopPanel(this, "Panel_Fill", kFillHeight, top);
  Panel_Offset = MakeTopPanel(this, "Panel_Offset", kOffsetHeight, top);
  Panel_Com = MakeTopPanel(this, "Panel_Com", kButtonsHeight, top);
  // This panel is made with the button panel's height but starts hidden, so it takes no room.
  Panel_UserPwd = MakeTopPanel(this, "Panel_UserPwd", kButtonsHeight, top);
  Panel_UserPwd->Hide();
  TLabel* one = MakeLabel(this, Panel_Fill, "Label1", "填充一", 130, 28, 60);
  TLabel* two = MakeLabel(this, Panel_Fill, "Label2", "填充二", 210, 28, 60);
  one->Font->Color = clRed;
  two->Font->Color = clRed;
  MakeLabel(this, Panel_Fill, "Label3", "填充间距：（mm）", 8, 68, 118);
  MakeLabel(this, Panel_Fill, "Label4", "填充角度：", 8, 112, 118);
  FillSpace = Make<TEdit>(this, Panel_Fill, "FillSpace", 130, 64, 70, 21);
  FillAng = Make<TEdit>(this, Panel_Fill, "FillAng", 130, 108, 70, 21);
  FillSpace_2 = Make<TEdit>(this, Panel_Fill, "FillSpace_2", 210, 64, 70, 21);
  FillAng_2 = Make<TEdit>(this, Panel_Fill, "FillAng_2", 210, 108, 70, 21);
  MakeLabel(this, Panel_Offset, "Label5", "偏移间距：（mm）", 8, 48, 118);
  OffsetSpace = Make<TEdit>(this, Panel_Offset, "OffsetSpace", 130, 44, 70, 21);
  FillSpace->SetText("0");
  FillAng->SetText("0");
  FillSpace_2->SetText("0");
  FillAng_2->SetText("90");
  OffsetSpace->SetText("0");
  // The fill edits accept only "+", so a negative fill spacing or angle cannot be typed; the
  // offset edit also accepts "-".
  for (TEdit* edit : {FillSpace, FillAng, FillSpace_2, FillAng_2})
    edit->OnKeyPress = [this](TObject* s, char& key) { FillSpaceKeyPress(s, key); };
  OffsetSpace->OnKeyPress = [this](TObject* s, char& key) { OffsetSpaceKeyPress(s, key); };
  for (TEdit* edit : {FillSpace, FillAng, FillSpace_2, FillAng_2, OffsetSpace}) {
    edit->OnEnter = [this](TObject* s) { FillSpaceEnter(s); };
    edit->OnExit = [this](TObject* s) { FillSpaceExit(s); };
  }
  BitBtn1 = forms::MakeCaptioned<TButton>(this, Panel_Com, "BitBtn1", "确定", 60, 10, 75, 25);
  BitBtn1->SetModalResult(mrOk);
  BitBtn1->SetDefault(true);
  BitBtn2 = forms::MakeCaptioned<TButton>(this, Panel_Com, "BitBtn2", "取消", 160, 10, 75, 25);
  BitBtn2->SetModalResult(mrCancel);
  BitBtn2->SetCancel(true);
}

void TfrmCommandLine::FillSpaceKeyPress(TObject* Sender, char& Key) {
  FilterNumberKey(dynamic_cast<TEdit*>(Sender), Key, "+");
}

void TfrmCommandLine::OffsetSpaceKeyPress(TObject* Sender, char& Key) {
  FilterNumberKey(dynamic_cast<TEdit*>(Sender), Key, "+-");
}

void TfrmCommandLine::FillSpaceEnter(TObject* Sender) {
  if (auto* edit = dynamic_cast<TEdit*>(Sender)) edit->Font->Color = clBlue;
}

void TfrmCommandLine::FillSpaceExit(TObject* Sender) {
  auto* edit = dynamic_cast<TEdit*>(Sender);
  if (!edit) return;
  edit->Font->Color = clBlack;
  double value = 0;
  // A text left as "+", "." or empty becomes "0" here.
  if (!TryStrToFloat(edit->Text(), value) || !std::isfinite(value)) edit->SetText("0");
}

double TfrmCommandLine::Number(const TEdit* edit) {
  double value = 0;
  // An edit that does not parse, or holds an infinite value, counts as 0.
  return TryStrToFloat(edit->Text(), value) && std::isfinite(value) ? value : 0;
}
