// The program entry: application object, the hooks between the subsystems, the main
// window and the message loop.
#include "document/lay_data.h"
#include "mainwindow/main_form.h"
#include "marking/layer_mark.h"
#include "platform/win/winencoding.h"
#include "textgeom/textgeom.h"

void RegisterSubsystems() {
  RegisterTextGeometry();
  RegisterEngineWithDocument();
}

int RunProgram(int argc, char** argv) {
  CommandLineParams.clear();
  for (int i = 1; i < argc; ++i) CommandLineParams.push_back(win::Utf8ToGbk(argv[i]));
  RegisterSubsystems();
  try {
    Application->Initialize();
    Application->SetTitle("衡洲激光标刻控制系统(V4.1.2)");
    Application->CreateForm(MainForm);
    // Without its settings folder the program cannot run; the window has said why.
    if (!MainForm->StartupSucceeded()) {
      delete MainForm;
      return 1;
    }
    Application->Run();
  } catch (const Exception& e) {
    Application->ShowException(e);
  }
  delete MainForm;
  return 0;
}
