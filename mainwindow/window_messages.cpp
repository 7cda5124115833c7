// The main window's message dispatch: the hardware notices (mark requests, the input
// monitor's reports) and the serial port's bytes go to the hooks the marking control sets;
// an Exit asked for during a run comes back here once the run has ended.
#include "mainwindow/main_form.h"
#include "marking/window_messages.h"

void TMainForm::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_HARDWARE_NOTIFY:
      if (OnHardwareNotify) OnHardwareNotify(message);
      break;
    case WM_SERIAL_CHAR:
      if (OnSerialChar) OnSerialChar(message);
      break;
    case WM_CLOSE_AFTER_RUN:
      Close();
      break;
    default:
      TForm::Dispatch(message);
  }
}
