// TPaintBox: the canvas draws into an image of the box's visible part; the widget shows it.
#include <QImage>
#include <QPainter>

#include <algorithm>

#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_qt.h"

namespace {
// A paint box without a parent shows nothing; its image is bounded all the same.
constexpr int kMaxImageSide = 8192;
}  // namespace

class TPaintBox::Surface : public vcl::CanvasSurface {
 public:
  explicit Surface(TPaintBox* box) : box_(box) {}

  QImage* PrepareImage(TPoint& origin) override {
    const TRect visible = box_->VisibleRect();
    if (visible.Width() <= 0 || visible.Height() <= 0) return nullptr;
    if (!(visible == rect_) || image_.isNull()) Reallocate(visible);
    origin = Point(rect_.Left, rect_.Top);
    return &image_;
  }
  // One request until the widget paints: a figure drawn line by line would otherwise ask
  // the repaint manager once per line.
  void ImageChanged() override {
    if (updateRequested_) return;
    updateRequested_ = true;
    box_->Widget()->update();
  }
  void Painted() { updateRequested_ = false; }

  void Erase() {
    if (image_.isNull()) return;
    filled_ = Background();
    image_.fill(vcl::ToQColor(filled_));
  }
  // The parent took another colour since the image was erased: what OnPaint drew stands on
  // the old one, as if the parent's repaint had not reached the box.
  bool StaleBackground() const { return !image_.isNull() && filled_ != Background(); }
  const QImage& Image() const { return image_; }
  const TRect& Where() const { return rect_; }
  // The image needs OnPaint: it was made anew or grew (dirty), or the box was invalidated.
  bool dirty = true;
  bool invalidated = false;

 private:
  TColor Background() const { return box_->Parent() ? box_->Parent()->Color() : clBtnFace; }

  // The old pixels keep their place where the parts overlap; the rest waits for OnPaint.
  void Reallocate(const TRect& visible) {
    QImage next(visible.Width(), visible.Height(), QImage::Format_RGB32);
    filled_ = Background();
    next.fill(vcl::ToQColor(filled_));
    if (!image_.isNull()) {
      QPainter painter(&next);
      painter.drawImage(rect_.Left - visible.Left, rect_.Top - visible.Top, image_);
    }
    image_ = std::move(next);
    rect_ = visible;
    dirty = true;
  }

  TPaintBox* box_;
  QImage image_;
  TRect rect_;
  TColor filled_ = clBtnFace;
  bool updateRequested_ = false;
};

TPaintBox::TPaintBox(TComponent* AOwner)
    : TGraphicControl(AOwner, vcl::MakeWidget()),
      surface_(std::make_unique<Surface>(this)),
      Canvas(new TCanvas(surface_.get())) {
  Widget()->setAttribute(Qt::WA_OpaquePaintEvent);
  SetBounds(0, 0, 105, 105);
}

TPaintBox::~TPaintBox() { delete Canvas; }

TRect TPaintBox::VisibleRect() const {
  TRect r = ClientRect();
  if (!Parent()) {
    r.Right = std::min(r.Right, kMaxImageSide);
    r.Bottom = std::min(r.Bottom, kMaxImageSide);
    return r;
  }
  // Clip by the client area of every parent, in paint-box coordinates.
  int dx = Left(), dy = Top();
  for (const TWinControl* p = Parent(); p; p = p->Parent()) {
    r.Left = std::max(r.Left, -dx);
    r.Top = std::max(r.Top, -dy);
    r.Right = std::min(r.Right, p->ClientWidth() - dx);
    r.Bottom = std::min(r.Bottom, p->ClientHeight() - dy);
    if (!p->Parent()) break;  // a window's own position is on the screen
    dx += p->Left(), dy += p->Top();
  }
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

void TPaintBox::Render() {
  TPoint origin;
  if (!surface_->PrepareImage(origin)) return;
  surface_->Erase();
  surface_->dirty = false;
  surface_->invalidated = false;
  if (OnPaint) vcl::RunHandler([this] { OnPaint(this); });
}

void TPaintBox::Invalidate() {
  surface_->dirty = true;
  surface_->invalidated = true;
  Widget()->update();
}

void TPaintBox::Repaint() {
  Render();
  Widget()->update();
}

void TPaintBox::PaintWidget(QPainter& painter) {
  TPoint origin;
  if (surface_->PrepareImage(origin)) {
    // What OnPaint draws shows in this paint. A box without OnPaint shows what code drew
    // on it (before it was first shown, too) until it is invalidated.
    if (OnPaint && surface_->StaleBackground()) surface_->dirty = true;
    if (surface_->dirty && (OnPaint || surface_->invalidated)) Render();
    surface_->dirty = false;
    painter.drawImage(origin.x, origin.y, surface_->Image());
  }
  surface_->Painted();
}
