// The canvas's raster path against a plain pixel-by-pixel walk of every line, and a fixed
// hash of a large random scene, so that a faster rasteriser cannot change a pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/vcl/vcl.h"
#include "tests/support/ui_script.h"

namespace {

// Reproducible on every standard library (distributions are not).
class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  int In(int lo, int hi) {
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo + 1);
    return static_cast<int>(lo + static_cast<std::int64_t>(engine_() % span));
  }
  bool Chance(int percent) { return In(0, 99) < percent; }

 private:
  std::mt19937 engine_;
};

// The canvas as the reference sees it: RGB values (0x00BBGGRR) over the clip rectangle.
struct Picture {
  TRect clip;
  std::vector<TColor> pixels;

  static Picture Of(TCanvas* c) {
    Picture p{c->ClipRect(), {}};
    for (int y = p.clip.Top; y < p.clip.Bottom; ++y)
      for (int x = p.clip.Left; x < p.clip.Right; ++x) p.pixels.push_back(c->Pixels(x, y));
    return p;
  }
  bool Inside(long long x, long long y) const {
    return x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom;
  }
  TColor& At(long long x, long long y) {
    return pixels[static_cast<std::size_t>((y - clip.Top) * clip.Width() + (x - clip.Left))];
  }
};

// The modes the reference knows, with their bitwise rule.
constexpr TPenMode kModes[] = {pmCopy, pmXor, pmNotXor, pmMerge, pmNot};
TColor Combine(TPenMode mode, TColor dst, TColor pen) {
  switch (mode) {
    case pmXor: return (dst ^ pen) & 0xFFFFFF;
    case pmNotXor: return ~(dst ^ pen) & 0xFFFFFF;
    case pmMerge: return dst | pen;
    case pmNot: return ~dst & 0xFFFFFF;
    default: return pen;
  }
}

bool PatternOn(TPenStyle style, long long position) {
  std::vector<int> dashes;
  if (style == psDash) dashes = {18, 6};
  if (style == psDot) dashes = {3, 3};
  if (style == psDashDot) dashes = {9, 6, 3, 6};
  if (dashes.empty()) return true;
  int period = 0;
  for (int d : dashes) period += d;
  long long p = position % period;
  for (std::size_t i = 0; i < dashes.size(); ++i) {
    if (p < dashes[i]) return i % 2 == 0;
    p -= dashes[i];
  }
  return true;
}

// Every pixel of the line from a to b, end left out, walked without any clipping: pixel i
// steps the major axis by i and the minor axis by i * minor / major rounded half up.
template <typename F>
void Walk(TPoint a, TPoint b, F f) {
  const long long dx = b.x - a.x, dy = b.y - a.y;
  const long long major = std::max(std::llabs(dx), std::llabs(dy));
  for (long long i = 0; i < major; ++i) {
    const long long sx = (2 * i * std::llabs(dx) + major) / (2 * major);
    const long long sy = (2 * i * std::llabs(dy) + major) / (2 * major);
    f(a.x + (dx < 0 ? -sx : sx), a.y + (dy < 0 ? -sy : sy), i);
  }
}

// The line as the canvas must draw it; position is the pattern position of pixel 0.
void ReferenceLine(Picture& pic, const TPen& pen, const TBrush& brush, TPoint a, TPoint b,
                   long long position) {
  if (pen.Style == psClear) return;
  const TColor colour = ColorToRGB(pen.Color), gap = ColorToRGB(brush.Color);
  if (pen.Width <= 1) {
    Walk(a, b, [&](long long x, long long y, long long i) {
      if (!pic.Inside(x, y)) return;
      if (PatternOn(pen.Style, position + i)) pic.At(x, y) = Combine(pen.Mode, pic.At(x, y), colour);
      else if (brush.Style == bsSolid) pic.At(x, y) = Combine(pen.Mode, pic.At(x, y), gap);
    });
    return;
  }
  // A wide pen: the union of a square at every pixel, each pixel combined once.
  std::vector<char> mark(pic.pixels.size(), 0);
  const int lo = -(pen.Width - 1) / 2, hi = pen.Width / 2;
  Walk(a, b, [&](long long x, long long y, long long) {
    for (long long yy = y + lo; yy <= y + hi; ++yy)
      for (long long xx = x + lo; xx <= x + hi; ++xx)
        if (pic.Inside(xx, yy)) mark[&pic.At(xx, yy) - pic.pixels.data()] = 1;
  });
  for (std::size_t i = 0; i < mark.size(); ++i)
    if (mark[i]) pic.pixels[i] = Combine(pen.Mode, pic.pixels[i], colour);
}

long long Length(TPoint a, TPoint b) {
  return std::max(std::llabs(static_cast<long long>(b.x) - a.x),
                  std::llabs(static_cast<long long>(b.y) - a.y));
}

// A point near the clip rectangle, far from it, or anywhere up to ±30,000.
TPoint RandomPoint(Random& r, const TRect& clip) {
  const int kind = r.In(0, 9);
  if (kind < 5) return Point(r.In(clip.Left - 20, clip.Right + 20), r.In(clip.Top - 20, clip.Bottom + 20));
  if (kind < 8) return Point(r.In(clip.Left - 3000, clip.Right + 3000), r.In(clip.Top - 3000, clip.Bottom + 3000));
  return Point(r.In(-30000, 30000), r.In(-30000, 30000));
}

void RandomPen(Random& r, TCanvas* c) {
  static constexpr TPenStyle kStyles[] = {psSolid, psDot, psDot, psDash, psDashDot, psClear};
  c->Pen->Mode = kModes[r.In(0, 4)];
  c->Pen->Style = kStyles[r.In(0, 5)];
  c->Pen->Width = r.Chance(70) ? 1 : (r.Chance(80) ? 3 : r.In(0, 4));
  c->Pen->Color = r.In(0, 0xFFFFFF);
  c->Brush->Color = r.In(0, 0xFFFFFF);
  c->Brush->Style = r.Chance(50) ? bsSolid : bsClear;
}

// Random lines, LineTo chains and polylines on c, each drawn by the reference on pic too.
void DrawRandomLines(TCanvas* c, Picture& pic, std::uint32_t seed, int figures) {
  Random r(seed);
  for (int f = 0; f < figures; ++f) {
    RandomPen(r, c);
    std::vector<TPoint> points(static_cast<std::size_t>(r.Chance(60) ? 2 : r.In(3, 12)));
    for (TPoint& p : points) p = RandomPoint(r, pic.clip);
    long long position = 0;
    if (r.Chance(50)) {
      c->Polyline(points);
    } else {
      c->MoveTo(points[0].x, points[0].y);
      for (std::size_t i = 1; i < points.size(); ++i) c->LineTo(points[i].x, points[i].y);
    }
    for (std::size_t i = 1; i < points.size(); ++i) {
      ReferenceLine(pic, *c->Pen, *c->Brush, points[i - 1], points[i], position);
      position += Length(points[i - 1], points[i]);
    }
  }
}

void FillWithNoise(TCanvas* c, std::uint32_t seed) {
  Random r(seed);
  const TRect clip = c->ClipRect();
  for (int y = clip.Top; y < clip.Bottom; ++y)
    for (int x = clip.Left; x < clip.Right; ++x) c->SetPixels(x, y, r.In(0, 0xFFFFFF));
}

// Draws in rounds and compares whole images after each, so a fault shows near its figure.
void ExpectLinesMatchTheReference(TCanvas* c) {
  FillWithNoise(c, 7);
  Picture pic = Picture::Of(c);
  for (int round = 0; round < 8; ++round) {
    DrawRandomLines(c, pic, 1000 + round, 250);
    const Picture drawn = Picture::Of(c);
    ASSERT_EQ(drawn.clip, pic.clip);
    std::size_t wrong = 0;
    while (wrong < pic.pixels.size() && drawn.pixels[wrong] == pic.pixels[wrong]) ++wrong;
    ASSERT_EQ(wrong, pic.pixels.size())
        << "round " << round << ": first wrong pixel at (" << pic.clip.Left + wrong % pic.clip.Width()
        << ", " << pic.clip.Top + wrong / pic.clip.Width() << ")";
  }
}

std::uint64_t Hash(TCanvas* c) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (TColor p : Picture::Of(c).pixels) {
    for (int k = 0; k < 3; ++k) h = (h ^ ((static_cast<std::uint32_t>(p) >> (8 * k)) & 0xFF)) * 1099511628211ull;
  }
  return h;
}

// Every figure with every pen mode, style and a few widths, with coordinates up to and
// past the 27-bit range GDI keeps.
void DrawRandomScene(TCanvas* c, std::uint32_t seed) {
  Random r(seed);
  const TRect clip = c->ClipRect();
  auto point = [&] {
    if (r.Chance(5)) return Point(r.In(-(1 << 30), 1 << 30), r.In(-(1 << 30), 1 << 30));
    return RandomPoint(r, clip);
  };
  for (int f = 0; f < 3000; ++f) {
    c->Pen->Mode = static_cast<TPenMode>(r.In(pmBlack, pmNotXor));
    c->Pen->Style = static_cast<TPenStyle>(r.In(psSolid, psInsideFrame));
    c->Pen->Width = r.Chance(60) ? 1 : r.In(0, 4);
    c->Pen->Color = r.In(0, 0xFFFFFF);
    c->Brush->Color = r.In(0, 0xFFFFFF);
    c->Brush->Style = r.Chance(50) ? bsSolid : bsClear;
    const TPoint a = point(), b = point(), p3 = point(), p4 = point();
    // Boxes of ellipses and rectangles mostly near the image, where their pixels are.
    const TPoint q = Point(r.In(clip.Left - 30, clip.Right + 10), r.In(clip.Top - 30, clip.Bottom + 10));
    const TPoint s = Point(q.x + r.In(-10, 60), q.y + r.In(-10, 60));
    switch (r.In(0, 9)) {
      case 0: c->Rectangle(q.x, q.y, s.x, s.y); break;
      case 1: c->Ellipse(q.x, q.y, s.x, s.y); break;
      case 2: c->Arc(q.x, q.y, s.x, s.y, p3.x, p3.y, p4.x, p4.y); break;
      case 3: c->FrameRect(Rect(q.x, q.y, s.x, s.y)); break;
      case 4: c->FillRect(Rect(q.x, q.y, s.x, s.y)); break;
      case 5: c->Rectangle(a.x, a.y, b.x, b.y); break;
      case 6: {
        const TPoint pts[] = {a, b, p3, p4};
        c->Polyline(pts, r.In(0, 4));
        break;
      }
      default:
        if (r.Chance(30)) c->MoveTo(a.x, a.y);
        c->LineTo(b.x, b.y);
        c->LineTo(p3.x, p3.y);
    }
  }
}

TEST(CanvasRasterTest, LinesOnABitmapMatchTheUnclippedWalk) {
  TBitmap bitmap;
  bitmap.SetSize(97, 61);
  ExpectLinesMatchTheReference(bitmap.Canvas);
}

TEST(CanvasRasterTest, LinesOnAScrolledPaintBoxMatchTheUnclippedWalk) {
  testsupport::EnsureApplication();
  TForm form(nullptr);
  form.SetBounds(0, 0, 150, 90);
  TPaintBox* box = new TPaintBox(&form);
  box->SetParent(&form);
  box->SetBounds(-700, -300, 5000, 5000);  // the image starts at canvas point (700, 300)
  ASSERT_EQ(box->Canvas->ClipRect().Left, 700);
  ExpectLinesMatchTheReference(box->Canvas);
}

// The hashes were taken from the straightforward rasteriser, before it was made fast.
TEST(CanvasRasterTest, RandomSceneKeepsItsPixels) {
  TBitmap bitmap;
  bitmap.SetSize(131, 77);
  FillWithNoise(bitmap.Canvas, 11);
  DrawRandomScene(bitmap.Canvas, 2024);
  EXPECT_EQ(Hash(bitmap.Canvas), 0x08e6d60d029d42e1ull);

  testsupport::EnsureApplication();
  TForm form(nullptr);
  form.SetBounds(0, 0, 120, 100);
  TPaintBox* box = new TPaintBox(&form);
  box->SetParent(&form);
  box->SetBounds(-4000, -50, 9000, 400);
  FillWithNoise(box->Canvas, 12);
  DrawRandomScene(box->Canvas, 2025);
  EXPECT_EQ(Hash(box->Canvas), 0x0ce86c925d5c4038ull);
}

}  // namespace
