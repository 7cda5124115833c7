// The hooks between the subsystems: the document model reaches the text generators and the
// marking engine through tables that the higher subsystems fill at start-up; the hardware
// operations reach the window's message pump and boxes through the window side.
#include "mainwindow/main_form.h"
#include "mainwindow/window_side.h"
#include "marking/layer_mark.h"
#include "textgeom/textgeom.h"

void RegisterSubsystems() {
  RegisterTextGeometry();
  RegisterEngineWithDocument();
  InstallClassLibraryWindowSide();
}
