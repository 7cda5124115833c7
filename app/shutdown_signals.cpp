// A signal may arrive while a run, or a modal form over the window, is on the window
// thread's stack: freeing the document there would pull it from under them. The run is
// asked to stop and the modal forms to close, and the window closes once they have gone.
#include "app/shutdown_signals.h"

#include <signal.h>

#include "mainwindow/main_form.h"
#include "platform/win/winsignal.h"

namespace {

// Not destroyed by an exit from inside the program (the toolkit exits that way when the
// display's connection is lost): its stop dispatches on message queues that are gone by
// then. The program's own end stops it.
win::SignalRoute* route = nullptr;

// The window's own close request: it stops a run, closes the modal forms and closes once
// they have gone.
void Shutdown() {
  if (MainForm && MainForm->Visible()) MainForm->Close();
}

}  // namespace

bool StartShutdownSignals() {
  StopShutdownSignals();
  route = new win::SignalRoute;
  if (route->Start({SIGTERM, SIGINT, SIGHUP}, [](int) { Shutdown(); })) return true;
  StopShutdownSignals();
  return false;
}

void StopShutdownSignals() {
  delete route;
  route = nullptr;
}
