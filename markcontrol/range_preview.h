// The range preview toggle, the window's activation, and its two timers: the system timer
// that repaints the status bar and polls the foot pedal, the sleep timer that sends an idle
// source to its idle state. The hardware tab binds them.
#pragma once

class TMainForm;
class TObject;

// The range toggle button and the menu item "mnuPrevPosition": the first click traces the
// range box with the pointer laser until stopped, a click during the trace ends it.
void spbnPrevRangeClick(TMainForm& form, TObject* Sender);
void mnuPrevRangeClick(TMainForm& form, TObject* Sender);
void TraceMarkRange(TMainForm& form);
// The pedal poll runs while the window is active and the pedal option is on.
void FormActivate(TMainForm& form, TObject* Sender);
void timSystemTimer(TMainForm& form, TObject* Sender);
void timSleepTimer(TMainForm& form, TObject* Sender);
