// A signal may arrive while a run, or a modal form over the window, is on the window
// thread's stack: freeing the document there would pull it from under them. The run is
// asked to stop and the modal forms to close, and the window closes once they have gone.
#include "app/shutdown_signals.h"

#include <signal.h>

#include <memory>

#include "mainwindow/main_form.h"
#include "markcontrol/mark_run.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "platform/win/winsignal.h"

namespace {

constexpr unsigned kRetryMs = 50;

std::unique_ptr<win::SignalRoute> route;
std::unique_ptr<TTimer> retry;

// Asks every modal form among owner's components to close; true when there was one.
bool CloseModalForms(TComponent* owner) {
  bool found = false;
  for (int i = 0; owner && i < owner->ComponentCount(); ++i) {
    TComponent* c = owner->Components(i);
    if (auto* form = dynamic_cast<TForm*>(c); form && form->Modal()) {
      form->SetModalResult(mrCancel);
      found = true;
    }
    found |= CloseModalForms(c);
  }
  return found;
}

void Shutdown() {
  static bool closing = false;  // the close request's own boxes run the message loop
  if (closing || !MainForm || !MainForm->Visible()) return;
  StopRequested = 1;
  const bool running = MarkingBusy != 0 || MarkingRunInProgress();
  const bool modal = CloseModalForms(Application) | CloseModalForms(MainForm);
  if (running || modal) {
    retry->SetEnabled(true);
    return;
  }
  retry->SetEnabled(false);
  StopRequested = 0;
  closing = true;
  MainForm->Close();
  closing = false;
}

}  // namespace

bool StartShutdownSignals() {
  StopShutdownSignals();
  retry = std::make_unique<TTimer>(nullptr);
  retry->SetEnabled(false);
  retry->SetInterval(kRetryMs);
  retry->OnTimer = [](TObject*) { Shutdown(); };
  route = std::make_unique<win::SignalRoute>();
  if (route->Start({SIGTERM, SIGINT, SIGHUP}, [](int) { Shutdown(); })) return true;
  StopShutdownSignals();
  return false;
}

void StopShutdownSignals() {
  route.reset();
  retry.reset();
}
