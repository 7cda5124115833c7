// Test support: the curves of a generated object as line lists, and the object decoded
// after rasterising them with the beam as wide as the fill spacing.
#pragma once

#include <string>
#include <vector>

#include "document/object_data.h"
#include "tests/textgeom/barcodes/barcode_raster.h"

namespace barcodetest {

// Every curve's consecutive point pairs, in micrometres.
inline std::vector<Line> LinesOf(const CObjectData& object) {
  std::vector<Line> lines;
  for (const SSegmentVector* c = object.FirstSegment; c; c = c->Next)
    for (int i = 0; i + 1 < c->PointCount; ++i)
      lines.push_back({c->Points[2 * i], c->Points[2 * i + 1], c->Points[2 * i + 2],
                       c->Points[2 * i + 3]});
  return lines;
}

// The two-point curves only (the fill lines).
inline std::vector<Line> FillLinesOf(const CObjectData& object) {
  std::vector<Line> lines;
  for (const SSegmentVector* c = object.FirstSegment; c; c = c->Next)
    if (c->PointCount == 2) lines.push_back({c->Points[0], c->Points[1], c->Points[2], c->Points[3]});
  return lines;
}

// Only the fill lines are marked area (outlines are the edges the hatch fills up to), each
// as wide as the spacing, at two pixels per spacing.
inline Image RasterObject(const CObjectData& object, bool inverted = false) {
  const double spacingUm = object.BarFillSpacing * 1000;
  Image image = RasterLines(FillLinesOf(object), spacingUm, 2 / spacingUm,
                            20 * object.ModuleWidth * 1000);
  if (inverted)
    for (auto& p : image.pixels) p = static_cast<std::uint8_t>(255 - p);
  return image;
}

}  // namespace barcodetest
