// The dialog "旋转": the angle in degrees (negative and fractional ones too) by which the
// selection is turned. OK stays open until the field holds a number. Made for each use.
#pragma once

#include "platform/vcl/vcl.h"

class TdlgRotate : public TForm {
 public:
  explicit TdlgRotate(TComponent* AOwner);
  AnsiString ClassName() const override { return "TdlgRotate"; }

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void edtAngleExit(TObject* Sender);
  void OKBtnClick(TObject* Sender);

  // The angle typed, false when the field holds no number.
  bool Angle(double& degrees) const;

  TLabel* Label1;
  TEdit* edtAngle;
  TButton* OKBtn;
  TButton* CancelBtn;

 private:
  // Selects the text and puts the focus back in the field.
  void RefuseAngle();
};
