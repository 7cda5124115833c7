// The hardware page's switches (pointer light, supply start and stop, shutter, enable,
// status, sleep/work, laser), the input monitor command, the pen list, the range preview
// and the main window's pedal and sleep timers.
#pragma once

class TMainForm;
class TObject;
class TSpeedButton;
struct TRect;

// Binds the switches, the menu items, the pen list, the range preview toggle (made here)
// and the two timers of the window, and gives the tool buttons their pictures.
void AttachHardwareTab(TMainForm& form);
// Picture 9 (on) or 10 (off) of the window's switch pictures on the button.
void ShowSwitchGlyph(TMainForm& form, TSpeedButton* button, bool on);

// The switches: each shows its state in its picture.
void sbAlignClick(TMainForm& form, TObject* Sender);
void spbtnStartLightClick(TMainForm& form, TObject* Sender);
void spbtnStopLightClick(TMainForm& form, TObject* Sender);
void spbnShutterOnClick(TMainForm& form, TObject* Sender);
void sbtEnableClick(TMainForm& form, TObject* Sender);
void spbtnStatusClick(TMainForm& form, TObject* Sender);
void spbtnOneKeyClick(TMainForm& form, TObject* Sender);
// The laser switch: the output on when it was off, else off; the switch then shows the output.
void spbnLaserOnClick(TMainForm& form, TObject* Sender);
// The menu check, the button and its picture show the laser output as on or off.
void ShowLaserSwitch(TMainForm& form, bool on);
// Down: the source's work mode; up: its sleep mode. A source without one ignores it.
void spbtnWorkModeClick(TMainForm& form, TObject* Sender);
// Starts the input monitor afresh and says in the prompt whether it runs.
void menuStartMoniClick(TMainForm& form, TObject* Sender);
void menuUserManClick(TMainForm& form, TObject* Sender);
// The pen list: each row in its pen's colour; a double click sets its pen on the selection.
void lbLayerParaDrawItem(TMainForm& form, int index, TRect rect);
void lbLayerParaDblClick(TMainForm& form, TObject* Sender);
