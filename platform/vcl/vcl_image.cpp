/*
 * Keeps the shown picture in an owned QImage that each setter replaces wholesale before calling
 * Invalidate, so PaintWidget draws the new picture. PicturePixel reads pixels back in TColor
 * order.
 */
#include "platform/vcl/vcl_image.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

#include "platform/vcl/vcl_qt.h"

TImage::TImage(TComponent* AOwner)
    : TGraphicControl(AOwner, vcl::MakeWidget()), picture_(std::make_unique<QImage>()) {
  SetBounds(0, 0, 105, 105);
}

TImage::~TImage() = default;

void TImage::SetStretch(bool stretch) {
  stretch_ = stretch;
  Invalidate();
}

// A negative width or height becomes an empty image with no rows. Source rows are read at a stride
// of width. Each pixel gets an opaque top byte, the form RGB32 stores.
void TImage::SetPicture(int width, int height, const std::uint32_t* rgb) {
  *picture_ = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  for (int y = 0; y < picture_->height(); ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(picture_->scanLine(y));
    // The offset is computed in size_t so a large y * width cannot overflow int.
    const std::uint32_t* from = rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) line[x] = 0xFF000000u | from[x];
  }
  Invalidate();
}

void TImage::SetDotPicture(int width, int height, const std::uint8_t* dots) {
  *picture_ = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  for (int y = 0; y < picture_->height(); ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(picture_->scanLine(y));
    const std::uint8_t* from = dots + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    // Only the value 1 yields black; 0 and every other byte yield white.
    for (int x = 0; x < width; ++x) line[x] = from[x] == 1 ? 0xFF000000u : 0xFFFFFFFFu;
  }
  Invalidate();
}

void TImage::AssignPicture(const TImage& other) {
  *picture_ = *other.picture_;
  Invalidate();
}

void TImage::ClearPicture() {
  *picture_ = QImage();
  Invalidate();
}

int TImage::PictureWidth() const { return picture_->width(); }
int TImage::PictureHeight() const { return picture_->height(); }

TColor TImage::PicturePixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= picture_->width() || y >= picture_->height()) return -1;
  const QRgb p = picture_->pixel(x, y);
  // Reorders QRgb's 0xAARRGGBB into TColor's 0x00BBGGRR and drops alpha, e.g. pure red becomes
  // 0x0000FF, clRed.
  return static_cast<TColor>(qRed(p) | qGreen(p) << 8 | qBlue(p) << 16);
}

void TImage::PaintWidget(QPainter& painter) {
  // An empty picture, after ClearPicture or a zero size, draws nothing.
  if (picture_->isNull()) return;
  // Stretch scales the whole picture to the control; otherwise it sits at the top-left at its own
  // size.
  if (stretch_)
    painter.drawImage(QRect(0, 0, Width(), Height()), *picture_);
  else
    painter.drawImage(0, 0, *picture_);
}

