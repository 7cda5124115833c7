// The run gate: while a marking run is in progress the operator's clicks and keys reach only
// the commands that stop it, and while the laser is on no form or box opens (it would hold
// the laser on with the mirrors still for as long as it stayed open). The layer knows
// nothing of runs; the system tells it through the gate at start-up.
#pragma once

#include "platform/win/wintypes.h"

namespace vcl {

struct RunGate {
  // A run is in progress.
  bool (*runInProgress)() = nullptr;
  // The laser is on.
  bool (*laserOn)() = nullptr;
  // The command of that form runs during a run (it stops the run, or acts only on the view).
  // A command is named by its control's or menu item's Name, a key that a form's OnKeyDown
  // sees first by its text ("Esc", "F5"); its form by the form's Name.
  bool (*runsDuringRun)(const AnsiString& form, const AnsiString& command) = nullptr;
  // Asks the run in progress to stop, as its stop button does.
  void (*stopRun)() = nullptr;
  // The run in progress ends at Esc pressed anywhere, the key reaching no window (an axis
  // move: no window of it has a stop that Esc presses, and none may take the key as Cancel).
  bool (*escapeStopsRun)() = nullptr;
};

// Installs the gate and returns the one it replaces; the empty gate refuses nothing.
RunGate SetRunGate(const RunGate& gate);

// Whether the operator's command may run now: any while no run is in progress, during one
// only those the gate names. Every press, choice, double click and key handler of a control,
// menu item or form asks before it changes anything (the widgets' CommandMayRun of a
// component names its form for it).
bool CommandMayRun(const AnsiString& form, const AnsiString& command);
// Whether a form or box asked for now stays shut: while the laser is on.
bool UiRefusedNow();
// The close box of a modal form during a run: the run is asked to stop, so the form closes
// once it has ended. False when no run is in progress.
bool StopRunForClose();
// A key-down of Esc, asked before any window sees it: during a run that ends at Esc the run
// is asked to stop and the key goes no further (true).
bool StopRunAtEscape();

}  // namespace vcl
