#include "marking/bitmap_mark.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "document/field_size.h"
#include "document/geometry.h"
#include "marking/bitmap_convert.h"
#include "marking/engine_internal.h"
#include "marking/field_correction.h"
#include "marking/galvo_output.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/marking_run.h"
#include "marking/marking_ui.h"
#include "marking/system_parameters.h"

namespace {

constexpr std::int32_t kSettleUs = 500000;

std::int32_t WaitOf(std::int64_t us) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(us, 0, INT32_MAX));
}

// A lens term that is no finite number (a span too small to divide by) is left out.
double Term(double t) { return std::isfinite(t) ? t : 0; }

// Where the dot of a cell goes out, zero offsets not yet added.
void DotOutput(const BitmapGrid& grid, std::int32_t row, std::int32_t column, std::int32_t& ox,
               std::int32_t& oy) {
  double x = column * static_cast<double>(grid.stepX) + grid.startX;
  double y = row * static_cast<double>(grid.stepY) + grid.startY;
  CorrectDotPosition(x, y);
  ox = RoundHalfUp(x) - kEngineCentre;
  oy = RoundHalfUp(y) - kEngineCentre;
}

// With the lens terms and the zero offsets a dot inside the field can still go beyond the codes.
bool DotsLeaveCodes(const BitmapConverter& dots, const BitmapGrid& grid) {
  for (std::int32_t row = 0; row < dots.DotRows; ++row)
    for (std::int32_t column = 0; column < dots.DotCols; ++column) {
      if (dots.Dot(row, column) == 0) continue;
      std::int32_t x, y;
      DotOutput(grid, row, column, x, y);
      if (GalvoPointBeyond(x, y)) return true;
    }
  return false;
}

// Walks the dots with the waits of the run; the loops stay free of calls but the outputs.
class DotWalk {
 public:
  DotWalk(const BitmapConverter& dots, const BitmapGrid& grid, const BitmapRunSettings& s)
      : dots_(dots), grid_(grid), on_(WaitOf(s.OnDelayUs)), mid_(WaitOf(s.MidDelayUs)) {}

  void Cell(std::int32_t row, std::int32_t column) {
    if (dots_.Dot(row, column) == 0) return;
    std::int32_t x, y;
    DotOutput(grid_, row, column, x, y);
    OutputGalvoPoint(x, y);
    DelayMicroseconds(on_);
    LaserOn();
    DelayMicroseconds(mid_);
    LaserOff();
  }

  // Rows (or columns) in pairs, the second of a pair walked back; false when stopped. After
  // every dot the step check of every walk: the messages, and the run's stop.
  template <bool kByRows>
  bool Walk(const std::function<bool()>& stopAsked) {
    const std::int32_t lines = kByRows ? dots_.DotRows : dots_.DotCols;
    const std::int32_t along = kByRows ? dots_.DotCols : dots_.DotRows;
    RunObserver& run = PlainRunObserver();
    const auto stopped = [&] { return engine::StepStopped(run) || GalvoOutputRefused; };
    for (std::int32_t l = 0; l < lines; l += 2) {
      for (std::int32_t k = 0; k < along; ++k) {
        kByRows ? Cell(l, k) : Cell(k, l);
        if (stopped()) return false;
      }
      if (l >= lines - 1) return true;
      for (std::int32_t k = along - 1; k >= 0; --k) {
        kByRows ? Cell(l + 1, k) : Cell(k, l + 1);
        if (stopped()) return false;
      }
      if (stopAsked && stopAsked()) return false;
    }
    return true;
  }

 private:
  const BitmapConverter& dots_;
  BitmapGrid grid_;
  std::int32_t on_, mid_;
};

// Runs FinishBitmapRun however the walk ends.
struct FinishOnExit {
  ~FinishOnExit() { FinishBitmapRun(); }
};

}  // namespace

BitmapGrid BitmapGridFor(std::int32_t rows, std::int32_t cols, const BitmapRunSettings& s) {
  BitmapGrid g;
  // A step below one code would pile every dot on one spot.
  g.stepX = g.stepY = std::max<std::int32_t>(s.Step, 1);
  // The offsets are millimetres; the field's span in codes stands for its width.
  const double offX = std::trunc(s.OffsetXMm * 1000.0 * GalvoSpanX / FieldWidthUm);
  const double offY = std::trunc(s.OffsetYMm * 1000.0 * GalvoSpanY / FieldHeightUm);
  const auto start = [](std::int32_t count, std::int32_t step, double offset) {
    const std::int64_t n = count, st = step;
    return static_cast<double>(kEngineCentre - n * st / 2 + (n % 2 == 0 ? st / 2 : 0)) + offset;
  };
  g.startX = start(cols, g.stepX, std::isfinite(offX) ? offX : 0);
  g.startY = start(rows, g.stepY, std::isfinite(offY) ? offY : 0);
  return g;
}

bool BitmapGridInField(const BitmapGrid& g, std::int32_t rows, std::int32_t cols) {
  const double left = engine::EngineX(0), right = engine::EngineX(FieldWidthUm);
  const double top = engine::EngineY(0), bottom = engine::EngineY(FieldHeightUm);
  const double lastX = g.startX + static_cast<double>(cols - 1) * g.stepX;
  const double lastY = g.startY + static_cast<double>(rows - 1) * g.stepY;
  return g.startX >= left && lastX <= right && g.startY >= top && lastY <= bottom;
}

void CorrectDotPosition(double& x, double& y) {
  double u = kEngineCentre - x, v = y - kEngineCentre;
  if (FlipFlag & 1) std::swap(u, v);
  if (FlipFlag & 2) v = -v;
  if (FlipFlag & 4) u = -u;
  x = u + kEngineCentre;
  y = v + kEngineCentre;
  const double dx = x - kEngineCentre, dy = y - kEngineCentre;
  const double hxF = GalvoSpanX * 0.5, hyF = GalvoSpanY * 0.5;
  const double hxI = GalvoSpanX / 2, hyI = GalvoSpanY / 2;
  const double qx = static_cast<double>((GalvoSpanX / 2) / 4);
  const double qy = static_cast<double>((GalvoSpanY / 2) / 4);
  double lx, ly;
  if (LinearAdPower == 1) {
    lx = dx * LinearAdAX / hxF;
    ly = dy * LinearAdAY / hyF;
  } else {
    lx = dx * dx * LinearAdAX / hxF / hxF;
    ly = dy * dy * LinearAdAY / hyI / hyI;
    if (dx < 0) lx = -lx;
    if (dy < 0) ly = -ly;
  }
  double ex, ey;
  if (AberrationAdPower == 2) {
    ex = std::fabs(dy * dy / hyI * dx / hyI / hyI) * AberrationAdAX;
    ey = std::fabs(dx * dx / hxI * dy / hxI / hxI) * AberrationAdAY;
  } else {
    const double t = dy * 0.25, s = dx * 0.25;
    ex = std::fabs(t * t / qy * t / qy * dx / qy / hxI) * AberrationAdAX;
    ey = std::fabs(s * s / qx * s / qx * dy / qx / hyI) * AberrationAdAY;
  }
  if (dx < 0) ex = -ex;
  if (dy < 0) ey = -ey;
  x = HoldToCorrectedBand(x + Term(lx) + Term(ex));
  y = HoldToCorrectedBand(y + Term(ly) + Term(ey));
}

void StartBitmapRun() {
  JumpToOrigin(1, 1, 15, 10);
  LaserOff();
  DelayMicroseconds(kSettleUs);
}

BitmapRunResult MarkBitmapDots(const BitmapConverter* dots, const BitmapRunSettings& s,
                               const std::function<bool()>& stopAsked) {
  const MarkingRun running(RunStart::Within);
  FinishOnExit finish;
  if (!dots || !dots->HasDots()) return BitmapRunResult::NoDots;
  const BitmapGrid grid = BitmapGridFor(dots->DotRows, dots->DotCols, s);
  if (!BitmapGridInField(grid, dots->DotRows, dots->DotCols) || DotsLeaveCodes(*dots, grid)) {
    marking_ui::ShowMessageBox("位图超出标刻范围，不能标刻。请减小点距或偏移。", "标记位图");
    return BitmapRunResult::OutsideField;
  }
  // The first corner gets the mounting too, so the head waits where the picture starts.
  double x = grid.startX, y = grid.startY;
  CorrectDotPosition(x, y);
  OutputGalvoPoint(RoundHalfUp(x) - kEngineCentre, RoundHalfUp(y) - kEngineCentre);
  DelayMicroseconds(WaitOf(std::int64_t{10} * s.OnDelayUs));
  DotWalk walk(*dots, grid, s);
  const bool whole = s.Direction == 0 ? walk.Walk<true>(stopAsked) : walk.Walk<false>(stopAsked);
  if (GalvoOutputRefused) return BitmapRunResult::OutsideField;
  return whole ? BitmapRunResult::Marked : BitmapRunResult::Stopped;
}

void FinishBitmapRun() {
  LaserOff();
  JumpToOrigin(1, 1, 15, 10);
}
