// What a run tells its window and asks of it: the progress in curves, the window messages
// handled while it marks (stop, Esc, the timers), the stop, and the preview of every
// written point. The window supplies one to the engine; the engine itself holds no widget.
#pragma once

#include <cstdint>

#include "marking/run_state.h"

class RunObserver {
 public:
  RunObserver() = default;
  virtual ~RunObserver() = default;
  RunObserver(const RunObserver&) = delete;
  RunObserver& operator=(const RunObserver&) = delete;

  // The curves of the markable objects at the start of a run, then the curves done so far.
  virtual void StartProgress(std::int32_t total);
  virtual void AdvanceProgress(std::int32_t done);
  // Handles pending window messages (the stop button and Esc ask the stop there).
  virtual void PumpMessages();
  // The run's stop (RunState's), the one door every walk and wait reads.
  bool StopRequested() const { return RunState::StopAsked(); }
  // The preview: cleared when a run starts, then every point written to the mirrors, in
  // output codes, with the laser's state at that moment.
  virtual void ClearPreview();
  virtual void PreviewPoint(std::int32_t x, std::int32_t y, bool laserOn);
};

// The observer of a run that was given none: no progress, no preview, the window's messages.
RunObserver& PlainRunObserver();
