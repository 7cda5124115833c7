// The main window's mark commands: F5 and the mark buttons, the red-light preview, stop,
// loop marking, the counter reset, the mark-selected and pedal options, the loop panel and
// the hidden buttons.
#pragma once

#include "marking/run_observer.h"
#include "marking/run_outcome.h"

class TCGauge;
class TMainForm;
class TObject;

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

// F5 and the mark buttons, and the hidden button 2 (the direct run).
void mnuMarkTestClick(TMainForm& form, TObject* Sender);
void Button2Click(TMainForm& form, TObject* Sender);
// The two above with how their run ended, for the loop: the mark command marks at once
// when the mark type's road is direct (MarkDirectly) and opens the marking-run dialog
// otherwise, which gives the outcome of the last pass it ran.
RunOutcome MarkCommand(TMainForm& form, TObject* Sender);
RunOutcome MarkDirectly(TMainForm& form, TObject* Sender);
// The hidden button 1: the marking-run dialog for the loop count's pieces.
void Button1Click(TMainForm& form, TObject* Sender);
// The mark command with the laser output suppressed.
void spbtnRedPreviewClick(TMainForm& form, TObject* Sender);
void spbnStopClick(TMainForm& form, TObject* Sender);
void spbnStopMouseDown(TMainForm& form, TObject* Sender);
// The loop toggle: marks until stopped, the toggle is released or the loop count runs out.
void spbnAutoMarkClick(TMainForm& form, TObject* Sender);
void mnuTimesResetClick(TMainForm& form, TObject* Sender);
// The mark-selected and pedal options and the loop panel's menu check.
void mnuMarkSelectedClick(TMainForm& form, TObject* Sender);
void mnuPedalEnabledClick(TMainForm& form, TObject* Sender);
void menuShowLoopMarkClick(TMainForm& form, TObject* Sender);
