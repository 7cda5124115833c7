// PDF417 geometry: module columns of width ModuleWidth, rows of height BarHeight, one grid of
// line heights at whole multiples of BarFillSpacing shared by all rows.
#include "textgeom/pdf417_geometry.h"

#include <cstdint>
#include <string>
#include <vector>

#include "document/object_data.h"
#include "textgeom/barcode_fill.h"
#include "textgeom/pdf417_tpdf417.h"

namespace {

// First and last module of one bar.
struct BarRun {
  std::int16_t First;
  std::int16_t Last;
};

void AppendRuns(const std::string& widths, int& p, std::vector<BarRun>& runs) {
  for (std::size_t i = 0; i < widths.size(); i += 2) {
    const int bar = widths[i] - '0';
    runs.push_back({static_cast<std::int16_t>(p), static_cast<std::int16_t>(p + bar - 1)});
    p += bar;
    if (i + 1 < widths.size()) p += widths[i + 1] - '0';
  }
}

std::vector<BarRun> RowRuns(const TPdf417& encoder, int r) {
  std::vector<BarRun> runs;
  int p = 0;
  AppendRuns(encoder.StartPattern(), p, runs);
  AppendRuns(std::to_string(encoder.GetLeftword(r)), p, runs);
  for (int c = 0; c < encoder.Col(); ++c) AppendRuns(std::to_string(encoder.GetCodeword(c, r)), p, runs);
  AppendRuns(std::to_string(encoder.GetRightword(r)), p, runs);
  AppendRuns(encoder.StopPattern(), p, runs);
  return runs;
}

void AddRunLinesHorizontal(CObjectData* object, bool flag, double y,
                           const std::vector<BarRun>& runs, double g, double w) {
  const auto line = [&](const BarRun& run) {
    const double left = run.First * w + g, right = (run.Last + 1) * w - g;
    if (flag)
      barcodefill::AddLineMm(object, left, y, right, y);
    else
      barcodefill::AddLineMm(object, right, y, left, y);
  };
  if (flag)
    for (auto it = runs.begin(); it != runs.end(); ++it) line(*it);
  else
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) line(*it);
}

void MakePdf417Row(CObjectData* object, int r, bool& flag, const TPdf417& encoder) {
  const std::vector<BarRun> runs = RowRuns(encoder, r);
  const double h = object->BarHeight, s = object->BarFillSpacing;
  const double y0 = r * h, y1 = (r + 1) * h;
  // The smallest whole multiple of s not below y0, then every multiple below y1.
  const double q = y0 / s;
  std::int64_t k = static_cast<std::int64_t>(q);
  if (k != q) ++k;
  const std::int64_t count = barcodefill::CountBelow(k * s, y1, s);
  for (std::int64_t i = 0; i < count; ++i) {
    AddRunLinesHorizontal(object, flag, (k + i) * s, runs, object->FillInset, object->ModuleWidth);
    flag = !flag;
  }
}

}  // namespace

void MakePdf417(CObjectData* object, const AnsiString& text) {
  if (text.empty() || !(object->BarFillSpacing > 0)) return;
  if (!(object->BarHeight / object->BarFillSpacing <= barcodefill::kMaxLinesPerRun)) return;
  TPdf417 encoder;
  encoder.SetText(text);
  encoder.SetCol(object->BarcodeColumns);
  bool flag = true;
  for (int r = 0; r < encoder.Row(); ++r) MakePdf417Row(object, r, flag, encoder);
}
