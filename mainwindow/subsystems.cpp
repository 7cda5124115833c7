// The hooks between the subsystems: the document model reaches the text generators and the
// marking engine through tables that the higher subsystems fill at start-up; the hardware
// operations reach the window's message pump and boxes through the window side.
#include "mainwindow/main_form.h"
#include "marking/layer_mark.h"
#include "marking/marking_ui.h"
#include "platform/vcl/vcl.h"
#include "textgeom/textgeom.h"

namespace {

void InstallWindowSide() {
  marking_ui::WindowSide side;
  side.pumpMessages = [] { Application->ProcessMessages(); };
  side.plainMessage = [](const char* text) { ShowMessage(text); };
  side.messageBox = [](const char* text, const char* caption, unsigned flags) {
    return Application->MessageBox(text, caption, flags);
  };
  marking_ui::InstallWindowSide(side);
}

}  // namespace

void RegisterSubsystems() {
  RegisterTextGeometry();
  RegisterEngineWithDocument();
  InstallWindowSide();
}
