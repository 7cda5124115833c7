// A run observer that records what a run told it, and can ask the run to stop.
#pragma once

#include <cstdint>
#include <vector>

#include "marking/run_observer.h"
#include "marking/run_state.h"

namespace testsupport {

class RunRecorder : public RunObserver {
 public:
  void StartProgress(std::int32_t total) override { totals.push_back(total); }
  void AdvanceProgress(std::int32_t done) override {
    progress.push_back(done);
    if (stopAfter > 0 && static_cast<int>(progress.size()) >= stopAfter) RunState::AskStop();
  }
  void PumpMessages() override { ++pumps; }
  void ClearPreview() override { ++clears; }
  void PreviewPoint(std::int32_t, std::int32_t, bool laserOn) override {
    ++points;
    if (laserOn) ++markPoints;
  }

  std::vector<std::int32_t> totals, progress;
  int pumps = 0, clears = 0, points = 0, markPoints = 0;
  // Asks the run's stop once this many progress steps were reported (0: never).
  int stopAfter = 0;
};

}  // namespace testsupport
