// The dialog "尺寸与位置": the selection's width, height and top-left corner in millimetres
// (corner from the field centre, y up), and for one object in curved-surface marking its
// two curved-surface ratios. Made for each use; OK stays open until the four numbers read.
#pragma once

#include "editing/size_pos_commands.h"
#include "platform/vcl/vcl.h"

class TMainForm;

class TfrmGphSizePos : public TForm {
 public:
  explicit TfrmGphSizePos(TComponent* AOwner);
  AnsiString ClassName() const override { return "TfrmGphSizePos"; }

  void FormShow(TObject* Sender);
  void edtXDChange(TObject* Sender);
  void edtYDChange(TObject* Sender);
  void edtXPosChange(TObject* Sender);
  void edtYPosChange(TObject* Sender);
  void edtXDKeyPress(TObject* Sender, char& Key);
  void edtYDKeyPress(TObject* Sender, char& Key);
  void edtXPosKeyPress(TObject* Sender, char& Key);
  void edtYPosKeyPress(TObject* Sender, char& Key);
  // Keep ratio once a typed key has changed a size field.
  void edtXDKeyUp(TObject* Sender);
  void edtYDKeyUp(TObject* Sender);
  void bitbtnSynClick(TObject* Sender);
  void OKBtnClick(TObject* Sender);

  // Shows the selection's numbers, "%.3f" each, as they open; keeps no ratio.
  void ShowFields(const SizePosFields& fields);
  // The box OK accepted, micrometres.
  const DBOX& Requested() const { return requested_; }

  TLabel *lblX, *lblY, *lblSize, *lblPos, *lblPosiScale, *lblZScale;
  TEdit *edtXD, *edtYD, *edtXPos, *edtYPos;
  TCheckBox* chkKeepRate;
  TBitBtn* bitbtnSyn;
  TEdit *leCvPosiScale, *leCvZScale;
  TButton *OKBtn, *CancelBtn;
  BYTE SizeEditState = 0;

 private:
  // Digits, Backspace, one '.', and in a position field one leading '-'.
  static void FilterKey(TEdit* edit, char& key, bool allowMinus);
  // The four fields as numbers; false, with the first bad field's text selected and given
  // the mouse capture, when one holds none.
  bool ReadFields(SizePosFields& fields);
  // The other size from the typed one in the selection's proportions.
  void KeepRatio(TEdit* typed);
  void FieldChanged(BYTE state);
  DBOX requested_{0, 0, 0, 0};
  bool writing_ = false;
};

// Binds spbnSizePos, N28 and popSizePos.
void AttachSizePosCommands(TMainForm& form);
void popSizePosClick(TMainForm& form, TObject* Sender);
