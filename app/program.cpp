// The program entry: application object, the main window with the editing and settings
// commands bound to it, the forms kept for the whole run, and the message loop.
#include "app/program.h"

#include <cstdio>
#include <string>

#include "app/shutdown_signals.h"
#include "editing/align_handlers.h"
#include "editing/size_pos_form.h"
#include "editing/clipboard_handlers.h"
#include "editing/distribute_form.h"
#include "editing/import_commands.h"
#include "editing/curve_handlers.h"
#include "editing/obj_sel_form.h"
#include "editing/property_form.h"
#include "editing/object_commands.h"
#include "editing/selection_handlers.h"
#include "mainwindow/main_form.h"
#include "markcontrol/mark_commands.h"
#include "markcontrol/mark_form.h"
#include "markcontrol/serial_control.h"
#include "markcontrol/settings_commands.h"
#include "platform/win/winencoding.h"
#include "platform/win/winprocess.h"
#include "textgeom/datamatrix_geometry.h"

// Binds every command group to the window. RunProgram calls this only after the window reports a
// successful start, so no command is bound to a window that lacks its settings folder.
void AttachProgramCommands(TMainForm& form) {
  AttachSelectionCommands(form);
  AttachObjectCommands(form);
  AttachClipboardCommands(form);
  AttachAlignCommands(form);
  AttachSizePosCommands(form);
  AttachDistributeCommands(form);
  AttachPropertyCommands(form);
  AttachImportCommands(form);
  AttachCurveCommands(form);
  AttachSettingsCommands(form);
  AttachMarkCommands(form);
}

int RunProgram(int argc, char** argv) {
  win::KeepFreedHeapForReuse();
  CommandLineParams.clear();
  // CommandLineParams is cleared first, so each call holds only this run's arguments, each
  // converted from UTF-8 to GBK.
  for (int i = 1; i < argc; ++i) CommandLineParams.push_back(win::Utf8ToGbk(argv[i]));
  RegisterSubsystems();
  try {
    Application->Initialize();
    Application->SetTitle("衡洲激光标刻控制系统(V4.1.2)");
    Application->CreateForm(MainForm);
    // Without its settings folder the program cannot run; the window has said why.
    if (!MainForm->StartupSucceeded()) {
      // The global is reset after the delete so nothing finds a dangling window. The early return
      // skips the teardown below, since nothing it stops has been started yet.
      delete MainForm;
      MainForm = nullptr;
      return 1;
    }
    AttachProgramCommands(*MainForm);
    std::string listenError;
    // A failed listener is only reported, and the program runs on without outside requests such as
    // those from brevix-send.
    if (!StartRequestListener(*MainForm, &listenError))
      std::fprintf(stderr, "brevix: no mark requests from other programs: %s\n", listenError.c_str());
    Application->CreateForm(frmObjSel);
    Application->CreateForm(mark_Form1);
    if (!StartShutdownSignals())
      std::fprintf(stderr, "brevix: SIGTERM, SIGINT and SIGHUP keep their default action\n");
    Application->Run();
  } catch (const Exception& e) {
    Application->ShowException(e);
  }
  // Signals and the listener stop before any form is deleted, so neither can reach a freed window.
  // The forms are then deleted in the reverse of their creation order.
  StopShutdownSignals();
  StopRequestListener();
  delete mark_Form1;
  mark_Form1 = nullptr;
  delete frmObjSel;
  frmObjSel = nullptr;
  delete MainForm;
  MainForm = nullptr;
  ReleaseDataMatrixKit();
  return 0;
}
