// The preview window "标记预览窗口": the engine runs over the whole document with the laser
// output suppressed and draws the beam path into the window's paint box.
#pragma once

#include "platform/vcl/vcl.h"

class TfrmPreview : public TForm {
 public:
  explicit TfrmPreview(TComponent* AOwner);
  AnsiString ClassName() const override { return "TfrmPreview"; }

  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void bitbtnStartClick(TObject* Sender);
  void BitBtnStopClick(TObject* Sender);
  void panelPrevboxResize(TObject* Sender);
  void paintboxPreviewPaint(TObject* Sender);

  TPanel* panelPrevbox;
  TPaintBox* paintboxPreview;
  TBitBtn* bitbtnStart;
  TBitBtn* BitBtnStop;
  TBitBtn* BitBtn3;

 private:
  void Attach();
};
