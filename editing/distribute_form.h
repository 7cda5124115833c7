// The dialog "分布": reference line, direction and pitch of a distribution. A key that would
// make the pitch no number is refused as it is typed; OK stays open, saying so once, while
// the pitch holds none. Made for each use.
#pragma once

#include "platform/vcl/vcl.h"
#include "platform/vcl/vcl_image.h"

class TMainForm;

class TdlgDistribute : public TForm {
 public:
  explicit TdlgDistribute(TComponent* AOwner);
  AnsiString ClassName() const override { return "TdlgDistribute"; }

  void FormShow(TObject* Sender);
  void radbtnHorizonClick(TObject* Sender);
  void radbtnVertialClick(TObject* Sender);
  void radbtnBigGapClick(TObject* Sender);
  void radbtnManualGapClick(TObject* Sender);
  void edtGapDisKeyPress(TObject* Sender, char& Key);
  void OKBtnClick(TObject* Sender);

  BYTE Mode = 0;
  double Gap = 5.0;
  bool WorkedOut = false;

  TGroupBox *GroupBox1, *GroupBox2, *GroupBox3;
  TRadioButton *radbtnTopLine, *radbtnMidLine, *radbtnBottomLine, *radbtnGagLine;
  TImage *imgDistributeV, *imgDistributeH;
  TRadioButton *radbtnBigGap, *radbtnManualGap;
  TEdit* edtGapDis;
  TLabel* Label1;
  TRadioButton *radbtnHorizon, *radbtnVertial;
  TButton *OKBtn, *CancelBtn;
};

// Binds mnuDistrabute and spbnDistribute.
void AttachDistributeCommands(TMainForm& form);
void mnuDistrabuteClick(TMainForm& form, TObject* Sender);
