/*
 * Builds the rotate dialog, with its angle field preset to 90. Leaving the field, or pressing OK
 * with text that does not parse, selects the text and puts the focus back in the field. After a
 * failed parse, OK also clears the modal result so the dialog stays open. Callers read the value
 * through Angle.
 */
#include "editing/rotate_form.h"

#include "platform/vcl/vcl_form_building.h"

using forms::Make;
using forms::MakeLabel;

TdlgRotate::TdlgRotate(TComponent* AOwner) : TForm(AOwner) {
  SetName("dlgRotate");
  SetCaption("旋转");
  SetBorderStyle(bsSingle);
  SetBounds(0, 0, 260, 130);
  Label1 = MakeLabel(this, this, "Label1", "旋转角度（度） ", 16, 24, 110);
  edtAngle = Make<TEdit>(this, this, "edtAngle", 130, 20, 100, 21);
  edtAngle->SetText("90");
  edtAngle->OnExit = [this](TObject* s) { edtAngleExit(s); };
  OKBtn = Make<TButton>(this, this, "OKBtn", 40, 64, 75, 25);
  OKBtn->SetCaption("确认");
  OKBtn->SetDefault(true);
  OKBtn->SetModalResult(mrOk);
  OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
  CancelBtn = Make<TButton>(this, this, "CancelBtn", 140, 64, 75, 25);
  CancelBtn->SetCaption("取消");
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(mrCancel);
  SetActiveControl(edtAngle);
  forms::CentreOnScreen(*this);
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  DoCreate();
}

void TdlgRotate::FormCreate(TObject*) {}
void TdlgRotate::FormShow(TObject*) {}

// No range check: any value TryStrToFloat accepts passes.
bool TdlgRotate::Angle(double& degrees) const { return TryStrToFloat(edtAngle->Text(), degrees); }

void TdlgRotate::RefuseAngle() {
  edtAngle->SelectAll();
  SetActiveControl(edtAngle);
}

void TdlgRotate::edtAngleExit(TObject*) {
  double degrees = 0;
  if (!Angle(degrees)) RefuseAngle();
}

void TdlgRotate::OKBtnClick(TObject*) {
  double degrees = 0;
  // On a valid number, the mrOk set by the button stands and the dialog closes.
  if (Angle(degrees)) return;
  RefuseAngle();
  // mrNone overrides the button's mrOk, so the dialog stays open.
  SetModalResult(mrNone);
}
