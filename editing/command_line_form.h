// The small parameter dialog of the fill and approximate-copy commands: two fills (spacing
// in millimetres and angle each) or one offset distance. The caller sets the caption, hides
// the panel it does not need and sets the height. Made for each use.
#pragma once

#include "platform/vcl/vcl.h"

class TfrmCommandLine : public TForm {
 public:
  explicit TfrmCommandLine(TComponent* AOwner);
  AnsiString ClassName() const override { return "TfrmCommandLine"; }

  // Digits, backspace, one "+" at the start and one "."; no minus sign.
  void FillSpaceKeyPress(TObject* Sender, char& Key);
  // The same with one sign, "+" or "-".
  void OffsetSpaceKeyPress(TObject* Sender, char& Key);
  void FillSpaceEnter(TObject* Sender);
  // A text that is no number becomes "0".
  void FillSpaceExit(TObject* Sender);

  // The number in an edit; 0 when it holds none.
  static double Number(const TEdit* edit);

  TPanel* Panel_Fill;
  TPanel* Panel_Offset;
  TPanel* Panel_Com;
  TPanel* Panel_UserPwd;
  TEdit* FillSpace;
  TEdit* FillAng;
  TEdit* FillSpace_2;
  TEdit* FillAng_2;
  TEdit* OffsetSpace;
  TButton* BitBtn1;
  TButton* BitBtn2;
};
