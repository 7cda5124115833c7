// The run gate the widgets consult where they dispatch the operator's input, and the UI
// hook before it shows anything.
#include "platform/vcl/vcl_run_gate.h"

namespace vcl {
namespace {
RunGate gGate;
}  // namespace

RunGate SetRunGate(const RunGate& gate) {
  const RunGate previous = gGate;
  gGate = gate;
  return previous;
}

bool CommandMayRun(const AnsiString& form, const AnsiString& command) {
  if (!gGate.runInProgress || !gGate.runInProgress()) return true;
  return gGate.runsDuringRun && gGate.runsDuringRun(form, command);
}

bool UiRefusedNow() { return gGate.laserOn && gGate.laserOn(); }

bool StopRunForClose() {
  if (!gGate.runInProgress || !gGate.runInProgress() || !gGate.stopRun) return false;
  gGate.stopRun();
  return true;
}

bool StopRunAtEscape() {
  if (!gGate.escapeStopsRun || !gGate.escapeStopsRun()) return false;
  return StopRunForClose();
}

}  // namespace vcl
