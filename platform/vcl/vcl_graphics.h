// Colours, pens, brushes, fonts and the canvas. The canvas rasterises its figures itself
// with the GDI pixel rules the system relies on: LineTo and Polyline leave out the end
// pixel, Rectangle and Ellipse leave out the right and bottom edge, Arc runs counter-clockwise
// on screen from the start ray to the end ray, FrameRect and FillRect use the brush, the pen
// modes combine RGB values bit by bit, nothing is antialiased.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vcl/vcl_classes.h"

class QImage;

// 0x00BBGGRR; values with the top bit set are system colours (see ColorToRGB).
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clLtGray = clSilver;
inline constexpr TColor clDkGray = clGray;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clScrollBar = static_cast<TColor>(0x80000000);
inline constexpr TColor clBackground = static_cast<TColor>(0x80000001);
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
inline constexpr TColor clActiveBorder = static_cast<TColor>(0x8000000A);
inline constexpr TColor clHighlight = static_cast<TColor>(0x8000000D);
inline constexpr TColor clHighlightText = static_cast<TColor>(0x8000000E);
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
inline constexpr TColor clBtnShadow = static_cast<TColor>(0x80000010);
inline constexpr TColor clGrayText = static_cast<TColor>(0x80000011);
inline constexpr TColor clBtnText = static_cast<TColor>(0x80000012);
inline constexpr TColor clInfoBk = static_cast<TColor>(0x80000018);

// The RGB value of a colour; system colours take the classic Windows defaults.
TColor ColorToRGB(TColor color);

enum TPenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
// Styled pens follow the GDI cosmetic patterns (dash 18/6, dot 3/3, dash-dot 9/6/3/6,
// dash-dot-dot 9/3/3/3/3/3) and are drawn solid when wider than one pixel.
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle { bsSolid, bsClear };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

struct TPoint {
  int x = 0;
  int y = 0;
  constexpr bool operator==(const TPoint&) const = default;
};
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr bool operator==(const TRect&) const = default;
};
constexpr TPoint Point(int x, int y) { return TPoint{x, y}; }
constexpr TRect Rect(int left, int top, int right, int bottom) {
  return TRect{left, top, right, bottom};
}

struct TPen {
  TColor Color = clBlack;
  TPenMode Mode = pmCopy;
  TPenStyle Style = psSolid;
  int Width = 1;
};
// With bsSolid the gaps of a styled pen and the cell of TextOut take the brush colour (the
// class library's opaque background); with bsClear they are left as they are.
struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};
struct TFont {
  AnsiString Name = "MS Sans Serif";
  int Size = 8;  // points
  TColor Color = clWindowText;
  TFontStyles Style;
};

namespace vcl {
// Makes the Qt application object when there is none yet (Application->Initialize does the
// same): a QApplication where the widgets layer is loaded, else a QGuiApplication, enough
// for the canvas's fonts.
void EnsureQtApplication();

struct CanvasTarget;
// What a canvas draws into: an image holding the drawable part of the canvas, whose pixel
// (0, 0) is the canvas point origin. Parts of the canvas outside the image are clipped.
class CanvasSurface {
 public:
  virtual ~CanvasSurface() = default;
  // The current image (null when nothing is drawable) and its origin in canvas coordinates.
  virtual QImage* PrepareImage(TPoint& origin) = 0;
  // Called after a figure changed the image.
  virtual void ImageChanged() {}
};
}  // namespace vcl

class TCanvas : public TPersistent {
 public:
  explicit TCanvas(vcl::CanvasSurface* surface);
  ~TCanvas() override;
  AnsiString ClassName() const override { return "TCanvas"; }

 private:
  TPen pen_;
  TBrush brush_;
  TFont font_;

 public:
  TPen* const Pen = &pen_;
  TBrush* const Brush = &brush_;
  TFont* const Font = &font_;

  TPoint PenPos() const { return penPos_; }
  void SetPenPos(TPoint pos);
  void MoveTo(int x, int y);
  // Line from the pen position to (x, y), end pixel left out; the pen position moves there.
  void LineTo(int x, int y);
  // Lines through the points, the last point left out; the pen position is not used.
  void Polyline(const TPoint* points, int count);
  void Polyline(const std::vector<TPoint>& points);
  // Pen outline and brush interior over x1..x2-1, y1..y2-1.
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  // Ellipse inscribed in x1..x2-1, y1..y2-1, pen outline and brush interior.
  void Ellipse(int x1, int y1, int x2, int y2);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  // The part of the ellipse of Ellipse(x1, y1, x2, y2) from the ray through (x3, y3)
  // counter-clockwise to the ray through (x4, y4); the whole ellipse when the rays agree.
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  // One-pixel frame in the brush colour, right and bottom edge left out.
  void FrameRect(const TRect& r);
  void FillRect(const TRect& r);
  void TextOut(int x, int y, const AnsiString& text);
  int TextWidth(const AnsiString& text) const;
  int TextHeight(const AnsiString& text) const;

  // The colour of a pixel; -1 (CLR_INVALID) outside the drawable part.
  TColor Pixels(int x, int y) const;
  void SetPixels(int x, int y, TColor color);
  // The drawable part in canvas coordinates (empty when there is none).
  TRect ClipRect() const;

 private:
  bool Prepare(vcl::CanvasTarget& target) const;

  vcl::CanvasSurface* surface_;
  TPoint penPos_;
  long long patternPos_ = 0;
};

// A canvas over an image of its own (memory drawing, tests).
class TBitmap : public TPersistent, private vcl::CanvasSurface {
 public:
  TBitmap();
  ~TBitmap() override;
  AnsiString ClassName() const override { return "TBitmap"; }
  int Width() const;
  int Height() const;
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }
  // New pixels are white; the old ones keep their place.
  void SetSize(int width, int height);
  const QImage& Image() const;

 private:
  QImage* PrepareImage(TPoint& origin) override;
  std::unique_ptr<QImage> image_;

 public:
  TCanvas* const Canvas;
};
