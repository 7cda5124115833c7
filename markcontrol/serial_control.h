// The main window's private messages: mark requests (also from other programs of the same
// user, through the local socket), the input monitor's status byte on the lamps, and the
// serial port's bytes, set as the window's hooks.
#pragma once

#include <string>

#include "platform/win/wintypes.h"

class TMainForm;
class TObject;
class TStaticText;

// Sets the window's message hooks and makes the status lamps.
void AttachSerialControl(TMainForm& form);
// The lamp of bit 0 to 7 of the status byte, or null.
TStaticText* StatusLamp(TMainForm& form, int bit);
// Clears the hidden memo of the marking page.
void MemoInfoDblClick(TMainForm& form, TObject* Sender);

// Lets other programs of this user send the window WM_HARDWARE_NOTIFY and WM_SERIAL_CHAR
// at path; false (with the reason) when it cannot listen.
bool StartRequestListener(TMainForm& form, std::string* error = nullptr);
bool StartRequestListener(TMainForm& form, const std::string& path, std::string* error);
void StopRequestListener();
