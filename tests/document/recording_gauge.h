// A progress gauge that keeps what it was last told.
#pragma once

#include <cstdint>

#include "document/progress_meter.h"

namespace gaugetest {

struct RecordingGauge : ProgressMeter {
  void SetTotal(std::int32_t t) override { total = t; }
  void SetDone(std::int32_t d) override { done = d; }
  std::int32_t total = -1;
  std::int32_t done = -1;
};

}  // namespace gaugetest
