#include "tests/support/window_globals.h"

#include "mainwindow/main_form.h"
#include "platform/vcl/vcl.h"
#include "tests/support/engine_globals.h"
#include "tests/support/start_values.h"

namespace testsupport {
namespace {

// Taken before main(), while every global still holds its start value.
const StartValues kWindowStart = [] {
  StartValues v;
  v.Keep(RunStamp).Keep(CurrentTool).Keep(DragState);
  return v;
}();

}  // namespace

void ResetWindowGlobals() {
  delete MainForm;  // clears MainForm itself
  MainForm = nullptr;
  if (Application) Application->SetMainForm(nullptr);
  DataPath.clear();
  CommandLineParams.clear();
  TForm::CloseAllForTermination();  // with nothing open: ends a termination's hold
  kWindowStart.Restore();
  ResetEngineGlobals();
}

}  // namespace testsupport
