// The picture control: an image shown at its own size or stretched to the control.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vcl/vcl_stdctrls.h"

class QImage;

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;
  AnsiString ClassName() const override { return "TImage"; }

  bool Stretch() const { return stretch_; }
  void SetStretch(bool stretch);
  // The picture: pixels 0x00RRGGBB row by row, top row first; or dots (1 black, else
  // white), or a copy of another image's picture.
  void SetPicture(int width, int height, const std::uint32_t* rgb);
  void SetDotPicture(int width, int height, const std::uint8_t* dots);
  void AssignPicture(const TImage& other);
  void ClearPicture();
  int PictureWidth() const;
  int PictureHeight() const;
  // The colour of a picture pixel; -1 outside the picture.
  TColor PicturePixel(int x, int y) const;

 protected:
  void PaintWidget(QPainter& painter) override;

 private:
  std::unique_ptr<QImage> picture_;
  bool stretch_ = false;
};
