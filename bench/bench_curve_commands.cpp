// Hatching a line of TrueType text with two line sets, and ordering many curves for short
// travel (with the travel saved against the file order).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "document/lay_data.h"
#include "editing/fill_commands.h"
#include "textgeom/text_object.h"

namespace {

// 50 characters of a TrueType font's outlines, about 100 mm long.
void BM_HatchTrueTypeLine(benchmark::State& state) {
  CObjectData text;
  text.FontName = "DejaVu Sans";
  text.TextHeight = 2.44;
  const std::string line = "Brevix Laser 2024 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcd";
  MakeText(&text, line, 0);
  if (text.SegmentCount < 1) {
    state.SkipWithError("no outlines: the font is missing");
    return;
  }
  HatchSettings settings{20, 0, 20, 90};  // 0.02 mm
  CObjectData lines;
  for (auto _ : state) {
    lines.ClearSegments();
    AddHatchLines(lines, text, settings);
    benchmark::DoNotOptimize(lines.SegmentCount);
  }
  state.counters["length_mm"] = (text.Box.x1 - text.Box.x0) / 1000;
  state.counters["lines"] = lines.SegmentCount;
}
BENCHMARK(BM_HatchTrueTypeLine)->Unit(benchmark::kMillisecond);

// End-to-start travel of the marking order, in millimetres.
double Travel(const CLayData& doc) {
  double total = 0;
  DPOINT lastEnd{0, 0};
  bool first = true;
  for (const CObjectData* o = doc.Head; o; o = o->Next) {
    DPOINT start, end;
    if (!o->GetEndPoints(start, end)) continue;
    if (!first) total += std::hypot(start.x - lastEnd.x, start.y - lastEnd.y);
    first = false;
    lastEnd = end;
  }
  return total / 1000;
}

// The same within one object's curves.
double CurveTravel(const CObjectData& object) {
  double total = 0;
  DPOINT lastEnd{0, 0};
  bool first = true;
  for (const SSegmentVector* c = object.FirstSegment; c; c = c->Next) {
    DPOINT start, end;
    if (!c->GetEndPoints(start, end)) continue;
    if (!first) total += std::hypot(start.x - lastEnd.x, start.y - lastEnd.y);
    first = false;
    lastEnd = end;
  }
  return total / 1000;
}

// 10,000 short lines scattered over a 110 mm field, one object each (0) or all in one
// object (1).
void BM_OrderNearest10000(benchmark::State& state) {
  const bool oneObject = state.range(0) == 1;
  double before = 0, after = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CLayData>();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(0, 110000), step(-500, 500);
    for (int i = 0; i < 10000; ++i) {
      const double x = at(random), y = at(random);
      const double p[] = {x, y, x + step(random), y + step(random)};
      if (!oneObject || i == 0)
        doc->AddObject(META_POLYLINE, 2, 1, p);
      else
        doc->Head->AddSegment(META_POLYLINE, 2, p, 1);
    }
    before = oneObject ? CurveTravel(*doc->Head) : Travel(*doc);
    state.ResumeTiming();
    doc->OrderNearest();
    state.PauseTiming();
    after = oneObject ? CurveTravel(*doc->Head) : Travel(*doc);
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["travel_file_mm"] = before;
  state.counters["travel_ordered_mm"] = after;
  state.counters["saved_pct"] = before > 0 ? 100 * (before - after) / before : 0;
}
BENCHMARK(BM_OrderNearest10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
