// The hardware page's switches (pointer light, supply start and stop, shutter, enable,
// status, sleep/work, laser), the input monitor command, the pen list, the range preview
// and the main window's pedal and sleep timers. The handlers are members of TMainForm.
#pragma once

class TMainForm;
class TSpeedButton;

// Binds the switches, the menu items, the pen list, the range preview toggle (made here)
// and the two timers of the window, and gives the tool buttons their pictures.
void AttachHardwareTab(TMainForm& form);
// Picture 9 (on) or 10 (off) of the window's switch pictures on the button.
void ShowSwitchGlyph(TMainForm& form, TSpeedButton* button, bool on);
