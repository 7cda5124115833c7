// The bitmap marking dialog "标记位图": a BMP picture chosen from the drive, folder and file
// lists, its conversion (pattern or dither, levels or kernel, reversed or not) shown beside
// it with an info text, the offsets, the bitmap parameter set and the marking run with its
// stop button.
#pragma once

#include <cstdint>
#include <memory>

#include "marking/bitmap_convert.h"
#include "marking/bitmap_mark.h"
#include "marking/bmp_reader.h"
#include "platform/vcl/vcl.h"

class CParameterArray;
class TMainForm;

// The bitmap parameter file and the sets looked for in it.
inline constexpr char kBitmapParameterFile[] = "LayerPaBmpE.ini";

// The bitmap set when the dialog opens: a copy of the pen set, loaded as "BmpDefaultA",
// else "BmpDefaultB", else named "NoName" with the bitmap defaults and saved so.
std::unique_ptr<CParameterArray> OpenBitmapParameters(const CParameterArray* penSet);

// How a picture of width x height is shown in a panel's client area: its own size, or
// reduced to fit 4 pixels inside with the aspect kept (the longer side decides), centred.
TRect FitPictureInPanel(int width, int height, int clientWidth, int clientHeight);

class TdlgTestB : public TForm {
 public:
  explicit TdlgTestB(TComponent* AOwner);
  ~TdlgTestB() override;
  AnsiString ClassName() const override { return "TdlgTestB"; }

  void FormCreate(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void flstboxBmpFilesDblClick(TObject* Sender);
  void comboxMarkModeChange(TObject* Sender);
  void comboxGrayGradeChange(TObject* Sender);
  void spbnReverseClick(TObject* Sender);
  void spbnParaAdjustClick(TObject* Sender);
  void imgBmpPrevDblClick(TObject* Sender);
  void btnClearClick(TObject* Sender);
  void edtXPosChange(TObject* Sender);
  void edtYPosChange(TObject* Sender);
  void btnMarkClick(TObject* Sender);
  void bitbtnStopClick(TObject* Sender);
  void FillMethodList();
  void ShowBmpInfo();
  // Shows the dot matrix in imgBmpPrev, sized into its panel.
  void ShowDots();

  // The loaded picture and the conversion with its matrices.
  BmpPicture Picture;
  BitmapConverter Dots;
  std::unique_ptr<CParameterArray> BmpParameters;
  std::int32_t OffsetX = 0;
  std::int32_t OffsetY = 0;
  std::uint16_t BmpStopFlag = 0;

  TDriveComboBox* drvcomboxBmpFiles;
  TDirectoryListBox* dirlstboxBmpFiles;
  TFileListBox* flstboxBmpFiles;
  TPanel* panelBmp;
  TImage* imgBmp;
  TPanel* panelBmpPrev;
  TImage* imgBmpPrev;
  TLabel* labBmpF;
  TComboBox* comboxDirection;
  TComboBox* comboxMarkMode;
  TComboBox* comboxGrayGrade;
  TLabel* Label23;
  TGroupBox* gbPosition;
  TEdit* edtXPos;
  TEdit* edtYPos;
  TSpeedButton* spbnReverse;
  TSpeedButton* spbnParaAdjust;
  TButton* btnMark;
  TBitBtn* bitbtnStop;
  TButton* btnClear;
  TBitBtn* OKBtn;

 private:
  void BuildControls();
  // Converts the picture with the current settings and shows the result.
  void Convert();
  void OffsetChanged(TEdit* edit, std::int32_t& offset);
  // The offset text as whole millimetres; false (after the box) when it is no number.
  bool ReadOffset(TEdit* edit, std::int32_t& offset);
};

// The dialog while it is shown (the main window's bitmap command sets it).
extern TdlgTestB* dlgTestB;
// The main window's bitmap command: the dialog, owned by Sender (else the window), shown
// modally.
void menuMarkBmpClick(TMainForm& form, TObject* Sender);

// "位图浏览": the loaded or the converted picture of a bitmap dialog at full size.
class TdlgBmpSee : public TForm {
 public:
  TdlgBmpSee(TComponent* AOwner, TdlgTestB& bitmapDialog);
  AnsiString ClassName() const override { return "TdlgBmpSee"; }

  void FormCreate(TObject* Sender);
  void Panel2Resize(TObject* Sender);
  void spbnOriClick(TObject* Sender);
  void spbnTranClick(TObject* Sender);
  void spbnReverseBClick(TObject* Sender);
  void btnMarkClick(TObject* Sender);
  void btnParameterClick(TObject* Sender);
  // 1: the loaded picture, 2: the dot picture.
  void ShowPicture(int which);

  TPanel* Panel2;
  TScrollBox* scrboxSee;
  TImage* imgSee;
  TPanel* panelSide;
  TSpeedButton* spbnOri;
  TSpeedButton* spbnTran;
  TSpeedButton* spbnReverseB;
  TButton* btnMark;
  TButton* btnParameter;
  TBitBtn* OKBtn;

 private:
  void EnableActions();
  TdlgTestB& bitmap_;
};
