// Linear-barcode curves: symbols rasterised from the generated fill lines are read by
// zxing-cpp in every marking mode, at the dialog's default settings and at settings that suit
// each symbology; then the layout rules of the fill lines and the refusals.
#include "textgeom/barcode_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/vcl/vcl_system.h"
#include "tests/textgeom/barcodes/barcode_curves.h"
#include "textgeom/barcode_t1dbarcodes.h"

namespace {

using ZXing::BarcodeFormat;
using barcodetest::FillLinesOf;
using barcodetest::Line;

struct Settings {
  const char* name;
  int columns;      // BarcodeColumns: the wide-to-narrow ratio above 10
  double module;    // ModuleWidth
  double height;    // BarHeight
  double spacing;   // BarFillSpacing
  double inset;     // FillInset
};
// What a new object gets from the dialog, and settings that suit a 0.3 mm module.
const Settings kDefaults = {"defaults", 1, 2.0, 2.0, 0.1, 0.0};
const Settings kSuited = {"suited", 25, 0.3, 10.0, 0.05, 0.025};

struct Case {
  int type;
  const char* data;
  const char* expected;
  BarcodeFormat format;
};
const Case kCases[] = {
    {bcCode_2_5_interleaved, "123456", "123456", BarcodeFormat::ITF},
    {bcCode_2_5_interleaved, "1234567", "12345670", BarcodeFormat::ITF},
    {bcCode39, "CODE-39", "CODE-39P", BarcodeFormat::Code39},
    {bcCode39Extended, "Ab1", "Ab1K", BarcodeFormat::Code39},
    {bcCode128A, "ABC123", "ABC123", BarcodeFormat::Code128},
    {bcCode128B, "Brevix 4.1", "Brevix 4.1", BarcodeFormat::Code128},
    {bcCode128C, "12345", "12345", BarcodeFormat::Code128},
    {bcCode93, "CODE 93", "CODE 93", BarcodeFormat::Code93},
    {bcCode93Extended, "Code93!", "Code93!", BarcodeFormat::Code93},
    {bcCodeCodabar, "1234-5678", "1234-5678", BarcodeFormat::Codabar},
    {bcCodeEAN8, "1234567", "12345670", BarcodeFormat::EAN8},
    {bcCodeEAN13, "123456789012", "1234567890128", BarcodeFormat::EAN13},
    {bcCodeUPC_A, "03600029145", "036000291452", BarcodeFormat::UPCA},
    {bcCodeUPC_E0, "123456", "01234565", BarcodeFormat::UPCE},
    {bcCodeUPC_E1, "123456", "11234562", BarcodeFormat::UPCE},
    {bcCodeEAN128B, "10abc", "10abc", BarcodeFormat::Code128},
    {bcCodeEAN128C, "0112345678901231", "0112345678901231", BarcodeFormat::Code128},
};

void Apply(CObjectData& o, const Settings& s, int type, int mode) {
  o.Kind = okLinearBarcode;
  o.BarcodeType = type;
  o.BarcodeColumns = s.columns;
  o.ModuleWidth = s.module;
  o.BarHeight = s.height;
  o.BarFillSpacing = s.spacing;
  o.FillInset = s.inset;
  o.BarcodeTextMode = mode;  // the object's own FontName: the text under the bars
}

TEST(LinearBarcodeCurves, ZxingReadsEveryModeAtDefaultAndSuitedSettings) {
  for (const Settings& s : {kDefaults, kSuited}) {
    for (int mode : {0, 1, 2, 3}) {
      for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(s.name) + " mode " + std::to_string(mode) + " " +
                     BCdata[c.type].Name + " <" + c.data + ">");
        CObjectData o;
        Apply(o, s, c.type, mode);
        MakeLinearBarcode(&o, c.data);
        // Reversed modes mark the background: the marked picture is read inverted.
        const auto image = barcodetest::RasterObject(o, mode == 1 || mode == 3);
        const auto d = barcodetest::Decode(image, c.format, false, c.type == bcCode39Extended);
        EXPECT_TRUE(d.ok);
        EXPECT_EQ(d.text, d.ok ? c.expected : "");
      }
    }
  }
}

TEST(LinearBarcodeCurves, RatioAndElementLengths) {
  CObjectData o;
  o.ModuleWidth = 0.5;
  for (auto [columns, ratio] : {std::pair{1, 1.5}, {10, 1.5}, {11, 1.1}, {20, 2.0}, {25, 2.5}}) {
    o.BarcodeColumns = columns;
    EXPECT_DOUBLE_EQ(BarcodeRatio(o), ratio);
  }
  o.BarcodeType = bcCode39;
  o.BarcodeColumns = 25;
  EXPECT_DOUBLE_EQ(ElementLength(o, 2), 1.25);
  EXPECT_DOUBLE_EQ(ElementLength(o, 3), 1.875);
  o.BarcodeColumns = 1;  // 1.5 is below what readers accept: the wide element gets twice
  EXPECT_DOUBLE_EQ(ElementLength(o, 2), 1.0);
  o.BarcodeType = bcCode128B;  // module-counted: whole modules whatever the ratio
  o.BarcodeColumns = 25;
  EXPECT_DOUBLE_EQ(ElementLength(o, 3), 1.5);
}

TEST(LinearBarcodeCurves, BarFillLinesInModeTwo) {
  CObjectData o;
  Apply(o, {"", 1, 0.35, 5.0, 0.1, 0.0}, bcCode_2_5_interleaved, 2);
  MakeLinearBarcode(&o, "12");
  const auto lines = FillLinesOf(o);
  ASSERT_GE(lines.size(), 6u);
  // The first bar (narrow, 0.35): lines at 0, 0.1, 0.2, 0.3 and 0.35, up and down in turn.
  const double xs[] = {0, 100, 200, 300, 350};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(lines[i].x0, xs[i], 1e-6);
    EXPECT_EQ(lines[i].x0, lines[i].x1);
    EXPECT_DOUBLE_EQ(i % 2 ? lines[i].y1 : lines[i].y0, 3500);  // top at 10 modules
    EXPECT_DOUBLE_EQ(i % 2 ? lines[i].y0 : lines[i].y1, 8500);
  }
  EXPECT_NEAR(lines[5].x0, 700, 1e-6);  // the second bar after a narrow space
}

// The marked stretches of a fill: fill lines no more than a spacing apart, in millimetres
// from first to last line; the gaps between lines are checked on the way.
std::vector<double> BurnedWidths(const CObjectData& o) {
  std::vector<double> xs;
  for (const Line& l : FillLinesOf(o)) xs.push_back(l.x0 / 1000);
  std::sort(xs.begin(), xs.end());
  const double s = o.BarFillSpacing;
  std::vector<double> widths;
  double first = xs.empty() ? 0 : xs[0];
  for (std::size_t i = 1; i <= xs.size(); ++i) {
    if (i < xs.size() && xs[i] - xs[i - 1] <= s + 1e-9) {
      EXPECT_GT(xs[i] - xs[i - 1], s / 100) << "a line drawn twice at " << xs[i];
      continue;
    }
    widths.push_back(xs[i - 1] - first);
    if (i < xs.size()) first = xs[i];
  }
  return widths;
}

// Where a space edge fell exactly on a multiple of the fill spacing, neither the space nor
// the bar drew its line: such spaces burned one spacing narrower on each grid edge. Every
// bar (mode 2) and every space (mode 3) burns its width less the inset on each side.
TEST(LinearBarcodeCurves, GridAlignedEdgesKeepTheirFillLines) {
  const struct {
    double module, spacing, inset;
  } rows[] = {{0.25, 0.05, 0}, {0.3, 0.1, 0},    {0.3, 0.1, 0.02},  {0.35, 0.1, 0.025},
              {0.7, 0.1, 0},   {0.54, 0.18, 0}, {0.27, 0.09, 0},  {1.05, 0.15, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.module) + " / " + std::to_string(r.spacing) + " inset " +
                 std::to_string(r.inset));
    CObjectData bars, spaces;
    Apply(bars, {"", 1, r.module, 5.0, r.spacing, r.inset}, bcCode128B, 2);
    Apply(spaces, {"", 1, r.module, 5.0, r.spacing, r.inset}, bcCode128B, 3);
    MakeLinearBarcode(&bars, "Brevix");
    MakeLinearBarcode(&spaces, "Brevix");
    std::vector<double> barWidths, spaceWidths;
    T1DBarcodes encoder("Brevix", bcCode128B);
    for (char c : encoder.OutputData()) {
      const bool space = c >= '0' && c <= '3';
      const int cls = space ? c - '0' + 1 : c - '5' + 1;
      (space ? spaceWidths : barWidths).push_back(cls * r.module - 2 * r.inset);
    }
    const std::vector<double> burnedBars = BurnedWidths(bars);
    std::vector<double> burnedSpaces = BurnedWidths(spaces);
    ASSERT_EQ(burnedBars.size(), barWidths.size());
    ASSERT_EQ(burnedSpaces.size(), spaceWidths.size() + 2);  // and the two quiet zones
    burnedSpaces.erase(burnedSpaces.begin());
    burnedSpaces.pop_back();
    for (std::size_t i = 0; i < barWidths.size(); ++i)
      EXPECT_NEAR(burnedBars[i], barWidths[i], 1e-9) << "bar " << i;
    for (std::size_t i = 0; i < spaceWidths.size(); ++i)
      EXPECT_NEAR(burnedSpaces[i], spaceWidths[i], 1e-9) << "space " << i;
  }
}

TEST(LinearBarcodeCurves, OutlinesGuardBarsAndFrame) {
  CObjectData o;
  Apply(o, kDefaults, bcCodeEAN13, 0);
  o.BarFillSpacing = 0;  // outlines only, no hatch
  o.FontName = "";       // and no text
  MakeLinearBarcode(&o, "123456789012");
  ASSERT_EQ(o.SegmentCount, 30);  // 30 bars
  const double q = 10000, y0 = 5000, h = 2000;
  int guards = 0;
  for (const SSegmentVector* c = o.FirstSegment; c; c = c->Next) {
    ASSERT_EQ(c->PointCount, 5);
    EXPECT_DOUBLE_EQ(c->Points[1], y0);
    const double bottom = c->Points[5];
    EXPECT_TRUE(bottom == y0 + h || bottom == y0 + h + 0.4 * q) << bottom;
    guards += bottom != y0 + h;
  }
  EXPECT_EQ(guards, 6);

  // With a font the text stands under the bars: the first character of EAN-13 left of the
  // start guard at 0.4 Q, the characters a quiet zone below the bars.
  CObjectData text;
  Apply(text, kDefaults, bcCodeEAN13, 0);
  text.BarFillSpacing = 0;
  MakeLinearBarcode(&text, "123456789012");
  ASSERT_GT(text.SegmentCount, 30);
  const SSegmentVector* c = text.FirstSegment;
  for (int i = 0; i < 30; ++i) c = c->Next;
  double minX = 1e300, minY = 1e300;
  for (; c; c = c->Next)
    for (int i = 0; i < c->PointCount; ++i) {
      minX = std::min(minX, c->Points[2 * i]);
      minY = std::min(minY, c->Points[2 * i + 1]);
    }
  EXPECT_LT(minX, q);
  EXPECT_GE(minX, 0.4 * q);
  EXPECT_GT(minY, y0 + h);

  CObjectData framed;
  Apply(framed, kDefaults, bcCodeEAN8, 1);
  framed.FontName = "";
  MakeLinearBarcode(&framed, "1234567");
  c = framed.FirstSegment;
  for (int i = 0; i < 22; ++i) c = c->Next;  // 22 bars, then the frame
  ASSERT_EQ(c->PointCount, 5);
  // A full quiet zone of 11 modules beyond the bars on each side.
  EXPECT_EQ(std::vector<double>(c->Points.begin(), c->Points.begin() + 4),
            (std::vector<double>{10000 - 22000, 0, 10000 + 67 * 2000 + 22000, 0}));
  EXPECT_GT(framed.SegmentCount, 23);  // and the hatch
}

TEST(LinearBarcodeCurves, UnusableSpacingsAndBadDataAddNothing) {
  for (int mode : {0, 2, 3}) {
    for (double spacing : {0.0, -0.1, std::nan("")}) {
      SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(spacing));
      CObjectData o;
      Apply(o, kDefaults, bcCode128B, mode);
      o.BarFillSpacing = spacing;
      MakeLinearBarcode(&o, "ABC");
      if (mode == 0)
        EXPECT_GT(o.SegmentCount, 0);  // the outlines
      else
        EXPECT_EQ(o.SegmentCount, 0);
    }
  }
  for (int mode : {0, 1, 2, 3}) {
    CObjectData o;
    Apply(o, kDefaults, bcCodeEAN13, mode);
    MakeLinearBarcode(&o, "");
    EXPECT_EQ(o.SegmentCount, 0);
    EXPECT_THROW(MakeLinearBarcode(&o, "12ab"), Exception);
    EXPECT_EQ(o.SegmentCount, 0);
  }
}

}  // namespace
