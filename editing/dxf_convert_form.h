// The DXF size dialog "DXF图形大小调整": the drawing's size in DXF units and in millimetres,
// and the ratio (DXF units per millimetre) that makes it fit the field, chosen directly or
// through a new width or height. Made by the DXF import for one question.
#pragma once

#include <cstdint>

#include "platform/vcl/vcl.h"

class TdlgReadDxfConvert : public TForm {
 public:
  explicit TdlgReadDxfConvert(TComponent* AOwner);
  AnsiString ClassName() const override { return "TdlgReadDxfConvert"; }

  void FormShow(TObject* Sender);
  void edtWidthChange(TObject* Sender);
  void edtHeightChange(TObject* Sender);
  void edtGridPerMMChange(TObject* Sender);
  void bitbtnSynClick(TObject* Sender);
  void OKBtnClick(TObject* Sender);

  // Set by the caller before showing: the drawing's size in DXF units.
  double SourceWidth = 0.0;
  double SourceHeight = 0.0;
  // The result: DXF units per millimetre.
  double UnitsPerMm = 1.0;
  // The entry changed last: 0 none, 1 width, 2 height, 3 ratio.
  std::int32_t EditedField = 0;

  TLabel* labWidU;
  TLabel* labHeiU;
  TLabel* labWidM;
  TLabel* labHeiM;
  TLabel* labOrigScale;
  TEdit* edtGridPerMM;
  TEdit* edtWidth;
  TEdit* edtHeight;
  TBitBtn* bitbtnSyn;
  TBitBtn* OKBtn;
  TBitBtn* CancelBtn;

 private:
  // Selects the entry's text and focuses it; the same-ratio step ends there.
  void Refuse(TEdit* entry);
  // The steps of the same-ratio button; false when an entry held no number.
  bool FromSize(TEdit* entry, double source, double other, TEdit* otherEntry);
  bool FromRatio();
};

// The dialog while it is shown by the DXF import; null otherwise.
extern TdlgReadDxfConvert* dlgReadDxfConvert;
