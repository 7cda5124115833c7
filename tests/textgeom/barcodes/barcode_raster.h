// Test support for barcode symbols: rasterise module patterns, module matrices or generated
// curves into a grey image, decode it with zxing-cpp, and read module runs from zint.
#pragma once

#include <ZXing/BarcodeFormat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace barcodetest {

// White (255) image with black (0) marks.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 255) {}
  // Blackens the pixels whose centres lie in [x0, x1) x [y0, y1).
  void Fill(double x0, double y0, double x1, double y1);
};

// Width in modules of a pattern character's element, the way the geometry lays it out.
double ElementModules(char c, double ratio, bool moduleCounted);

// A linear module pattern: bars of full or 0.4 height, quiet zone of quiet modules each side.
Image RasterPattern(const std::string& pattern, double ratio, bool moduleCounted,
                    int pixelsPerModule, int quietModules = 10);

// Two-point lines in micrometres, drawn as strokes of the beam width (micrometres) at
// pixelsPerUm; the picture is the lines' bounding box plus margin micrometres each side.
struct Line {
  double x0, y0, x1, y1;
};
Image RasterLines(const std::vector<Line>& lines, double beamUm, double pixelsPerUm,
                  double marginUm);

struct Decoded {
  bool ok = false;
  std::string text;
  std::string format;
  std::string symbologyIdentifier;
};
Decoded Decode(const Image& image, ZXing::BarcodeFormats formats, bool withAddOn = false,
               bool code39Extended = false);

// Runs of alternating bars and spaces (bar first) of one row of `zint --dump <args>`,
// trailing space dropped; empty when zint fails.
std::vector<int> ZintRuns(const std::string& args, int row = 0);
// The bit rows of `zint --dump <args>`.
std::vector<std::string> ZintRows(const std::string& args);

}  // namespace barcodetest
