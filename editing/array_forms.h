// The array dialog "阵列属性" (rows, columns and their pitches in millimetres) and the
// offset-copy dialog (relative or absolute, x and y in millimetres). Made for each use.
#pragma once

#include <cstdint>

#include "platform/vcl/vcl.h"

class TdlgArrayObj : public TForm {
 public:
  explicit TdlgArrayObj(TComponent* AOwner);
  AnsiString ClassName() const override { return "TdlgArrayObj"; }

  void edtRowsChange(TObject* Sender);
  void edtColsChange(TObject* Sender);
  void edtRowGapChange(TObject* Sender);
  void edtColGapChange(TObject* Sender);
  void OKBtnClick(TObject* Sender);

  std::int32_t Rows = 2;
  std::int32_t Cols = 2;
  double RowGap = 2.0;
  double ColGap = 2.0;

  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TLabel* Label4;
  TEdit* edtRows;
  TEdit* edtCols;
  TEdit* edtRowGap;
  TEdit* edtColGap;
  TButton* OKBtn;
  TButton* CancelBtn;

 private:
  // Takes the edit's text into the member; false, focus and selection on the edit, when it
  // is no whole number of at least 1 (count) or no number of at least 0. An empty text, and
  // a lone "." of a pitch, count as unfinished when finished is false.
  bool TakeCount(TEdit* edit, std::int32_t& member, bool finished);
  bool TakePitch(TEdit* edit, double& member, bool finished);
};

class TdlgDuplicate : public TForm {
 public:
  explicit TdlgDuplicate(TComponent* AOwner);
  AnsiString ClassName() const override { return "TdlgDuplicate"; }

  void BitBtn1Click(TObject* Sender);

  double XPos = 1.0;
  double YPos = 1.0;

  TRadioButton* radioRelative;
  TRadioButton* radioAbsolute;
  TEdit* edtXPos;
  TEdit* edtYPos;
  TButton* BitBtn1;
  TButton* BitBtn2;
};
