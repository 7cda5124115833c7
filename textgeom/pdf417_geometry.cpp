// PDF417 geometry: module columns of width ModuleWidth, rows of height BarHeight, one grid of
// line heights at whole multiples of BarFillSpacing shared by all rows.
#include "textgeom/pdf417_geometry.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "document/object_data.h"
#include "textgeom/barcode_fill.h"
#include "textgeom/pdf417_tpdf417.h"

namespace {

using barcodefill::ModuleRun;
using barcodefill::ModuleRuns;

void AppendRuns(const std::string& widths, int& p, ModuleRuns& runs) {
  for (std::size_t i = 0; i < widths.size(); i += 2) {
    const int bar = widths[i] - '0';
    runs.push_back({static_cast<std::int16_t>(p), static_cast<std::int16_t>(p + bar - 1)});
    p += bar;
    if (i + 1 < widths.size()) p += widths[i + 1] - '0';
  }
}

ModuleRuns RowRuns(const TPdf417& encoder, int r) {
  ModuleRuns runs;
  int p = 0;
  AppendRuns(encoder.StartPattern(), p, runs);
  AppendRuns(std::to_string(encoder.GetLeftword(r)), p, runs);
  for (int c = 0; c < encoder.Col(); ++c) AppendRuns(std::to_string(encoder.GetCodeword(c, r)), p, runs);
  AppendRuns(std::to_string(encoder.GetRightword(r)), p, runs);
  AppendRuns(encoder.StopPattern(), p, runs);
  return runs;
}

void MakePdf417Row(CObjectData* object, int r, bool& flag, const TPdf417& encoder) {
  const double h = object->BarHeight, s = object->BarFillSpacing;
  if (!(h > 0)) return;
  // The lines k s from the row's top edge up to, not including, its bottom edge. Both ends
  // are found by the same rule, so the line on the edge between two rows is the lower row's
  // alone and every line of the grid has its row.
  const auto firstLineOf = [&](int row) {
    return static_cast<std::int64_t>(barcodefill::WholeOrUp(row * h / s));
  };
  const std::int64_t k = firstLineOf(r), count = firstLineOf(r + 1) - k;
  const ModuleRuns runs = RowRuns(encoder, r);
  for (std::int64_t i = 0; i < count; ++i) {
    barcodefill::AddRunLines(object, barcodefill::Across::Rows, flag, (k + i) * s, runs,
                             object->FillInset, object->ModuleWidth);
    flag = !flag;
  }
}

// Every row has the same bars; the lines of all rows lie on one grid of the spacing.
bool StackFillWithinBound(const CObjectData* object, const TPdf417& encoder) {
  if (encoder.Row() < 1) return true;
  const double grid = encoder.Row() * object->BarHeight / object->BarFillSpacing + 1;
  return WithinFillBound(grid * static_cast<double>(RowRuns(encoder, 0).size()));
}

// The fill refused: each bar of each row as its outline.
void AddBarOutlines(CObjectData* object, const TPdf417& encoder) {
  const double w = object->ModuleWidth, h = object->BarHeight, g = object->FillInset;
  for (int r = 0; r < encoder.Row(); ++r)
    for (const ModuleRun& run : RowRuns(encoder, r))
      barcodefill::AddBoxMm(object, run.First * w + g, r * h, (run.Last + 1) * w - g, (r + 1) * h);
}

}  // namespace

void MakePdf417(CObjectData* object, const AnsiString& text) {
  if (text.empty() || !(object->BarFillSpacing > 0) || !std::isfinite(object->BarHeight)) return;
  TPdf417 encoder;
  encoder.SetText(text);
  encoder.SetCol(object->BarcodeColumns);
  if (!StackFillWithinBound(object, encoder)) return AddBarOutlines(object, encoder);
  bool flag = true;
  for (int r = 0; r < encoder.Row(); ++r) MakePdf417Row(object, r, flag, encoder);
}
