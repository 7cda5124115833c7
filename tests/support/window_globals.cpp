#include "tests/support/window_globals.h"

#include "mainwindow/main_form.h"
#include "platform/vcl/vcl.h"
#include "tests/support/engine_globals.h"
#include "tests/support/start_values.h"

namespace testsupport {
namespace {

const StartValues& WindowStartValues() {
  static const StartValues values = [] {
    StartValues v;
    v.Keep(DataPath).Keep(RunStamp).Keep(CurrentTool).Keep(DragState).Keep(CommandLineParams);
    return v;
  }();
  return values;
}
[[maybe_unused]] const bool taken = (WindowStartValues(), true);

}  // namespace

void ResetWindowGlobals() {
  delete MainForm;  // clears MainForm itself
  MainForm = nullptr;
  if (Application) Application->SetMainForm(nullptr);
  WindowStartValues().Restore();
  ResetEngineGlobals();
}

}  // namespace testsupport
