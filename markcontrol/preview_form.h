// The preview window "标记预览窗口": the engine runs over the whole document with the laser
// output suppressed and draws the beam path into the window's paint box.
#pragma once

#include "marking/run_observer.h"
#include "platform/vcl/vcl.h"

class TMainForm;

// The preview of a run on a paint box fitted to the field's proportions: every written point
// is drawn as a line from the last one, white while the laser is on, red for jumps.
class PaintBoxPreview : public RunObserver {
 public:
  // Draws on box from now on, fitted into the panel area left, top, right, bottom.
  void Attach(TPaintBox* box, int left, int top, int right, int bottom);
  // Fits the box into the area and clears it; false with no box or an area too small.
  bool Fit(int left, int top, int right, int bottom);
  void ClearPreview() override;
  void PreviewPoint(std::int32_t x, std::int32_t y, bool laserOn) override;
  // Output codes per pixel.
  double Scale() const { return scale_; }

 private:
  TPaintBox* box_ = nullptr;
  double scale_ = 1.0;
};

class TfrmPreview : public TForm {
 public:
  explicit TfrmPreview(TComponent* AOwner);
  ~TfrmPreview() override;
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
  bool Attached() const;

  PaintBoxPreview preview_;
};

// The main window's preview command: the preview window, owned by Sender, shown modally.
void mnuPreviewClick(TMainForm& form, TObject* Sender);
