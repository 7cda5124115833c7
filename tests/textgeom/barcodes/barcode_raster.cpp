/*
 * Draws barcodes into a white grey image by blackening pixel rectangles, decodes such an image
 * with zxing-cpp, and reads the module rows that the zint command prints. RasterPattern and
 * RasterLines work out the image size and each element's or stroke's rectangle, and every pixel
 * write goes through Image::Fill. ZintRuns turns one of ZintRows' bit rows into run lengths.
 */
#define ZX_USE_UTF8  // Result::text() as UTF-8
#include "tests/textgeom/barcodes/barcode_raster.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

namespace barcodetest {

void Image::Fill(double x0, double y0, double x1, double y1) {
  // A pixel counts when its centre x + 0.5 lies in [x0, x1), and ceil(x0 - 0.5) is the first such
  // pixel: x0 = 4.5 and x1 = 8.5 blacken pixels 4 to 7. The bounds are then clamped to the image.
  const int ix0 = std::max(0, static_cast<int>(std::ceil(x0 - 0.5)));
  const int ix1 = std::min(width, static_cast<int>(std::ceil(x1 - 0.5)));
  const int iy0 = std::max(0, static_cast<int>(std::ceil(y0 - 0.5)));
  const int iy1 = std::min(height, static_cast<int>(std::ceil(y1 - 0.5)));
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) pixels[static_cast<std::size_t>(y) * width + x] = 0;
}

// '0'-'3' are spaces, '5'-'8' bars and 'A'-'D' short bars, each of class 1 to 4, and any other
// character is 0 wide. Module-counted types take the class as the width; otherwise class 1 is one
// module and classes 2 to 4 are 1, 1.5 and 2 times ratio, so '7' at ratio 3 is 4.5 modules.
double ElementModules(char c, double ratio, bool moduleCounted) {
  int cls = 0;
  if (c >= '0' && c <= '3') cls = c - '0' + 1;
  if (c >= '5' && c <= '8') cls = c - '5' + 1;
  if (c >= 'A' && c <= 'D') cls = c - 'A' + 1;
  if (cls == 0) return 0;
  if (moduleCounted) return cls;
  static const double kFactor[5] = {0, 0, 1, 1.5, 2};
  return cls == 1 ? 1.0 : kFactor[cls] * ratio;
}

Image RasterPattern(const std::string& pattern, double ratio, bool moduleCounted,
                    int pixelsPerModule, int quietModules) {
  double modules = 0;
  for (char c : pattern) modules += ElementModules(c, ratio, moduleCounted);
  const int height = 40 * pixelsPerModule;
  // The extra column keeps the truncated width from cutting off a fractional last element.
  Image image(static_cast<int>((modules + 2 * quietModules) * pixelsPerModule) + 1,
              height + 2 * quietModules * pixelsPerModule);
  double x = quietModules;
  const double top = quietModules * pixelsPerModule;
  for (char c : pattern) {
    const double w = ElementModules(c, ratio, moduleCounted);
    const bool bar = (c >= '5' && c <= '8') || (c >= 'A' && c <= 'D');
    if (bar) {
      // Short bars hang from the same top edge as full ones and are 0.4 of the 40-module height.
      const double h = c >= 'A' ? 0.4 * height : height;
      image.Fill(x * pixelsPerModule, top, (x + w) * pixelsPerModule, top + h);
    }
    x += w;
  }
  return image;
}

Image RasterLines(const std::vector<Line>& lines, double beamUm, double pixelsPerUm,
                  double marginUm) {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const Line& l : lines) {
    minX = std::min({minX, l.x0, l.x1});
    maxX = std::max({maxX, l.x0, l.x1});
    minY = std::min({minY, l.y0, l.y1});
    maxY = std::max({maxY, l.y0, l.y1});
  }
  // With no lines the bounds still hold their ±1e300 seeds, so they are reset and the image is
  // only the margins.
  if (lines.empty()) minX = minY = maxX = maxY = 0;
  const double ox = minX - marginUm, oy = minY - marginUm;
  Image image(static_cast<int>((maxX - minX + 2 * marginUm) * pixelsPerUm) + 1,
              static_cast<int>((maxY - minY + 2 * marginUm) * pixelsPerUm) + 1);
  const double half = beamUm / 2;
  for (const Line& l : lines) {
    // Only axis-parallel fill lines and outlines occur; draw each as its swept rectangle.
    const double x0 = std::min(l.x0, l.x1) - half, x1 = std::max(l.x0, l.x1) + half;
    const double y0 = std::min(l.y0, l.y1) - half, y1 = std::max(l.y0, l.y1) + half;
    image.Fill((x0 - ox) * pixelsPerUm, (y0 - oy) * pixelsPerUm, (x1 - ox) * pixelsPerUm,
               (y1 - oy) * pixelsPerUm);
  }
  return image;
}

Decoded Decode(const Image& image, ZXing::BarcodeFormats formats, bool withAddOn,
               bool code39Extended) {
  ZXing::DecodeHints hints;
  hints.setFormats(formats);
  hints.setTryHarder(true);
  hints.setTryRotate(false);
  hints.setTryCode39ExtendedMode(code39Extended);
  hints.setEanAddOnSymbol(withAddOn ? ZXing::EanAddOnSymbol::Require
                                    : ZXing::EanAddOnSymbol::Ignore);
  const ZXing::ImageView view(image.pixels.data(), image.width, image.height,
                              ZXing::ImageFormat::Lum);
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  Decoded d;
  d.ok = result.isValid();
  d.text = result.text();
  d.format = ZXing::ToString(result.format());
  d.symbologyIdentifier = result.symbologyIdentifier();
  return d;
}

std::vector<std::string> ZintRows(const std::string& args) {
  std::vector<std::string> rows;
  const std::string command = "zint --dump " + args + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return rows;
  std::string row;
  // Each hex digit becomes four bits, most significant first ('a' gives 1010); any other character
  // is skipped, and blank lines add no row.
  for (int ch; (ch = std::fgetc(pipe.get())) != EOF;) {
    if (ch == '\n') {
      if (!row.empty()) rows.push_back(row);
      row.clear();
    } else if (std::isxdigit(ch)) {
      const int v = std::isdigit(ch) ? ch - '0' : std::tolower(ch) - 'a' + 10;
      for (int bit = 3; bit >= 0; --bit) row += ((v >> bit) & 1) ? '1' : '0';
    }
  }
  if (!row.empty()) rows.push_back(row);
  return rows;
}

std::vector<int> ZintRuns(const std::string& args, int row) {
  const std::vector<std::string> rows = ZintRows(args);
  std::vector<int> runs;
  if (row >= static_cast<int>(rows.size())) return runs;
  std::string bits = rows[row];
  // This drops trailing spaces. With no '1' at all, npos + 1 wraps to 0 and the row empties,
  // giving no runs; "1101000" becomes "1101" and runs 2, 1, 1.
  bits.erase(bits.find_last_of('1') + 1);
  for (std::size_t i = 0; i < bits.size();) {
    std::size_t j = i;
    while (j < bits.size() && bits[j] == bits[i]) ++j;
    runs.push_back(static_cast<int>(j - i));
    i = j;
  }
  return runs;
}

}  // namespace barcodetest
