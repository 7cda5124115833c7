// The main window's mark commands: F5 and the mark buttons, the red-light preview, stop,
// loop marking, the counter reset, the mark-selected and pedal options, the loop panel and
// the hidden buttons. The handlers are members of TMainForm.
#pragma once

#include "marking/run_observer.h"

class TCGauge;
class TMainForm;

// The window's gauge as a run's progress: its maximum the run's curves, its position the
// curves done (held at the maximum by the gauge). No gauge: no progress shown.
class GaugeProgress : public RunObserver {
 public:
  explicit GaugeProgress(TCGauge* gauge) : gauge_(gauge) {}
  void StartProgress(std::int32_t total) override;
  void AdvanceProgress(std::int32_t done) override;

 private:
  TCGauge* gauge_;
};

// The loop and stop buttons of the direct runs show for the curved mark types only: each
// mark command and each change of the mark type puts them so.
void ShowDirectRunButtons(TMainForm& form);

// Binds the mark commands to the window's menu items and buttons, making the marking
// controls the window does not have yet (mark, stop, preview and loop buttons, the loop
// panel, the gauge and the two hidden buttons).
void AttachMarkCommands(TMainForm& form);
