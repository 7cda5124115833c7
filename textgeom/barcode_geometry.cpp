// Linear-barcode geometry. Module-counted symbologies get whole modules whatever the ratio;
// the two-width ones get at least the wide-to-narrow ratio their standards require.
#include "textgeom/barcode_geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/object_data.h"
#include "textgeom/barcode_fill.h"
#include "textgeom/barcode_t1dbarcodes.h"
#include "textgeom/hatch_lines.h"
#include "textgeom/polyline_array.h"
#include "textgeom/text_object.h"

namespace {

// ISO/IEC 16388 (Code 39), 16390 (ITF) and the Codabar and 2 of 5 specifications require a
// wide element of at least twice the narrow one; below that, readers reject the symbol.
constexpr double kMinWideRatio = 2.0;
constexpr double kShortBar = 0.4;
// Quiet zone in modules on each side of a reversed symbol, whose quiet zone is marked: the
// largest the symbologies ask for (EAN's 11), so the beam's spread cannot take it below 10.
constexpr double kQuietModules = 11;

int WidthClass(char c) {
  if (c >= '0' && c <= '3') return c - '0' + 1;
  if (c >= '5' && c <= '8') return c - '5' + 1;
  if (c >= 'A' && c <= 'D') return c - 'A' + 1;
  return 0;
}
bool IsSpace(char c) { return c >= '0' && c <= '3'; }
bool IsShortBar(char c) { return c >= 'A' && c <= 'D'; }

AnsiString EncodedPattern(const CObjectData* object, const AnsiString& text, AnsiString* textOut) {
  T1DBarcodes encoder(text, object->BarcodeType);
  AnsiString pattern = encoder.OutputData();
  if (textOut) *textOut = encoder.TextOut();
  return pattern;
}

// ---- Modes 0 and 1: outlines, text and hatch ----------------------------------------------

void AppendBox(PolylineArray& outlines, double x0, double y0, double x1, double y1) {
  AppendPolyline(outlines, {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0});
}

bool IsEan13GuardBar(const CObjectData* object, std::size_t i) {
  if (object->BarcodeType != bcCodeEAN13) return false;
  return i == 0 || i == 2 || i == 28 || i == 30 || i == 56 || i == 58;
}

// Returns the right end of the symbol plus half a quiet zone (micrometres).
double AddOutlines(CObjectData* object, const AnsiString& pattern) {
  const double q = 5 * object->ModuleWidth * 1000;  // left quiet zone, micrometres
  const double y0 = q / 2, h = object->BarHeight * 1000, d = object->FillInset * 1000;
  PolylineArray outlines;
  double x = q;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    const int cls = WidthClass(c);
    if (cls == 0) continue;
    const double len = ElementLength(*object, cls) * 1000;
    if (!IsSpace(c)) {
      double bh = IsShortBar(c) ? kShortBar * h : h;
      if (IsEan13GuardBar(object, i)) bh = h + 0.4 * q;
      AppendBox(outlines, x - d, y0, x + d + len, y0 + bh);
    }
    x += len;
  }
  const double xr = x + y0, yb = y0 + h + 1.3 * q;
  if (object->BarcodeTextMode == 1) {
    // The marked frame is the symbol's quiet zone, so it reaches a full quiet zone beyond
    // the bars on either side.
    const double z = kQuietModules * object->ModuleWidth * 1000;
    AppendBox(outlines, std::min(0.0, q - z), 0, std::max(xr, x + z), yb);
  }
  ForEachPolyline(outlines, [&](const double* first, std::size_t count) {
    object->AddSegment(META_POLYLINE, static_cast<std::int32_t>(count), first, 1);
  });
  return xr;
}

// The human-readable text under the bars, one TrueType character per pitch of the bar area;
// a byte of 0x80 or more ends it.
void AddHumanReadableText(CObjectData* object, const AnsiString& t, double q, double xr) {
  if (object->FontName.empty() || t.empty()) return;
  const double y0 = q / 2;
  const double pitch = (xr - q - y0) / static_cast<double>(t.size());
  const auto size = static_cast<std::int32_t>(q / 75);
  const double lineY = y0 + object->BarHeight * 1000 + q;
  const bool ean13 = object->BarcodeType == bcCodeEAN13;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (c >= 0x80) break;
    double penX = static_cast<double>(i) * pitch + q;
    if (ean13 && i == 0) penX = 0.4 * q;
    if (ean13 && i >= 1 && i <= 6) penX = static_cast<double>(i) * pitch + 0.6 * q;
    AddTrueTypeChar(object, object->FontName, c, 1, size, 0, object->Italic, 0, lineY, penX, 0, 0);
  }
}

// The hatch fills every curve the object holds so far: bars, frame and characters.
void AddHatch(CObjectData* object) {
  const double s = object->BarFillSpacing * 1000;
  if (!(s > 0)) return;
  PolylineArray outlines;
  for (const SSegmentVector* c = object->FirstSegment; c; c = c->Next)
    AppendPolyline(outlines, std::vector<double>(c->Points.begin(),
                                                 c->Points.begin() + 2 * c->PointCount));
  double a = object->Fill1Angle;
  if (a >= 180 || a < 0) a = 0;
  AddHatchFill(*object, outlines, a, s, a != 90);
}

// ---- Modes 2 and 3: vertical fill lines -----------------------------------------------------

void AddBarLine(CObjectData* object, double x, double height, bool& flag) {
  const double y0 = 10 * object->ModuleWidth;
  if (flag)
    barcodefill::AddLineMm(object, x, y0, x, y0 + height);
  else
    barcodefill::AddLineMm(object, x, y0 + height, x, y0);
  flag = !flag;
}

// A grid line closer than this to an element's edge is that edge's line.
double EdgeTolerance(double s) { return s * 1e-6; }

void FillBarLines(CObjectData* object, double x, double width, double height, bool& flag) {
  const double d = object->FillInset, s = object->BarFillSpacing;
  const double q = (width - 2 * d) / s;
  const std::int64_t n = q > 0 ? static_cast<std::int64_t>(q) : 0;
  for (std::int64_t i = 0; i <= n; ++i) AddBarLine(object, x + d + i * s, height, flag);
  const double rest = (x + width - d) - (x + d + n * s);
  if (q > 0 && rest > EdgeTolerance(s)) AddBarLine(object, x + width - d, height, flag);
}

// A space gets the grid lines strictly between its edges; a bar draws both edge lines,
// moved outwards by d, so a space's edge lines are its neighbouring bars' own.
void FillSpaceLines(CObjectData* object, double x, double width, double height, bool& flag,
                    bool space) {
  const double d = object->FillInset, s = object->BarFillSpacing;
  if (!space) {
    AddBarLine(object, x - d, height, flag);
    AddBarLine(object, x + width + d, height, flag);
    return;
  }
  const double low = x + d + EdgeTolerance(s), high = x + width - d - EdgeTolerance(s);
  auto k = static_cast<std::int64_t>(std::floor(low / s));
  while (k * s <= low) ++k;
  for (; k * s < high; ++k) AddBarLine(object, k * s, height, flag);
}

// The elements of a pattern in order: x, length, full height or short, space or bar.
template <typename Fn>
double ForEachElement(const CObjectData* object, const AnsiString& pattern, double x, Fn fn) {
  for (char c : pattern) {
    const int cls = WidthClass(c);
    if (cls == 0) continue;
    const double len = ElementLength(*object, cls);
    fn(x, len, IsShortBar(c) ? kShortBar : 1.0, IsSpace(c));
    x += len;
  }
  return x;
}

// Spacings that are not positive, and settings that are not numbers, draw nothing.
bool UsableSpacing(const CObjectData* object) {
  return object->BarFillSpacing > 0 && std::isfinite(object->ModuleWidth) &&
         std::isfinite(object->FillInset);
}

// The lines of the whole symbol, counted before any is drawn (modes 2 and 3).
bool FillWithinBound(const CObjectData* object, const AnsiString& pattern, bool reversed) {
  const double d = object->FillInset, s = object->BarFillSpacing;
  const double z = reversed ? kQuietModules * object->ModuleWidth : 0;
  double lines = 2 * (std::max(0.0, z - 2 * d) / s + 1);
  // Each element: the lines of what it marks (bars in mode 2, spaces in mode 3) and two more
  // (the last of a bar, the edges of a bar round a space).
  const double end = ForEachElement(object, pattern, z, [&](double, double len, double, bool space) {
    lines += (space == reversed ? std::max(0.0, (len - 2 * d) / s) : 0) + 2;
  });
  // The grid index of every line must fit its integer as well.
  return WithinFillBound(lines) && WithinFillBound((std::fabs(end + z) + std::fabs(d)) / s);
}

// The fill refused: the outlines of what it would have marked, the bars (mode 2) or the
// background between a frame and the bars (mode 3).
void AddFillOutlines(CObjectData* object, const AnsiString& pattern, bool reversed) {
  const double d = object->FillInset, h = object->BarHeight, y0 = 10 * object->ModuleWidth;
  const double z = reversed ? kQuietModules * object->ModuleWidth : 0;
  const double end = ForEachElement(object, pattern, z, [&](double x, double len, double f, bool space) {
    if (space) return;
    if (reversed)
      barcodefill::AddBoxMm(object, x - d, y0, x + len + d, y0 + f * h);
    else
      barcodefill::AddBoxMm(object, x + d, y0, x + len - d, y0 + f * h);
  });
  if (reversed) barcodefill::AddBoxMm(object, 0, y0, end + z, y0 + h);
}

}  // namespace

double BarcodeRatio(const CObjectData& object) {
  return object.BarcodeColumns > 10 ? object.BarcodeColumns * 0.1 : 1.5;
}

double ElementLength(const CObjectData& object, int cls) {
  const double w = object.ModuleWidth;
  if (IsModuleCountedType(object.BarcodeType)) return cls * w;
  const double r = std::max(BarcodeRatio(object), kMinWideRatio);
  switch (cls) {
    case 1: return w;
    case 2: return w * r;
    case 3: return 1.5 * w * r;
    default: return 2 * w * r;
  }
}

void MakeLinearBarcode(CObjectData* object, const AnsiString& text) {
  if (text.empty()) return;
  if (object->BarcodeTextMode == 2) return MakeLinearBars(object, text);
  if (object->BarcodeTextMode == 3) return MakeLinearBarsReversed(object, text);
  AnsiString textOut;
  const AnsiString pattern = EncodedPattern(object, text, &textOut);
  const double xr = AddOutlines(object, pattern);
  AddHumanReadableText(object, textOut, 5 * object->ModuleWidth * 1000, xr);
  AddHatch(object);
}

void MakeLinearBars(CObjectData* object, const AnsiString& text) {
  const AnsiString pattern = EncodedPattern(object, text, nullptr);
  if (!UsableSpacing(object)) return;
  if (!FillWithinBound(object, pattern, false)) return AddFillOutlines(object, pattern, false);
  const double h = object->BarHeight;
  bool flag = true;
  ForEachElement(object, pattern, 0, [&](double x, double len, double f, bool space) {
    if (!space) FillBarLines(object, x, len, f * h, flag);
  });
}

void MakeLinearBarsReversed(CObjectData* object, const AnsiString& text) {
  const AnsiString pattern = EncodedPattern(object, text, nullptr);
  if (!UsableSpacing(object)) return;
  if (!FillWithinBound(object, pattern, true)) return AddFillOutlines(object, pattern, true);
  const double h = object->BarHeight, z = kQuietModules * object->ModuleWidth;
  bool flag = true;
  FillSpaceLines(object, 0, z, h, flag, true);
  const double end = ForEachElement(object, pattern, z, [&](double x, double len, double f, bool space) {
    FillSpaceLines(object, x, len, f * h, flag, space);
  });
  FillSpaceLines(object, end, z, h, flag, true);
}
