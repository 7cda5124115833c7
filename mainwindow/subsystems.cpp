// The hooks between the subsystems: the document model reaches the text generators and the
// marking engine through tables that the higher subsystems fill at start-up.
#include "mainwindow/main_form.h"
#include "marking/layer_mark.h"
#include "textgeom/textgeom.h"

void RegisterSubsystems() {
  RegisterTextGeometry();
  RegisterEngineWithDocument();
}
