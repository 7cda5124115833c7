// The window messages the hardware threads and other senders hand to the main window.
// One list, so every sender and the main window's dispatch agree on the numbers.
#pragma once

#include "platform/win/wintypes.h"

// wParam kNotifyMarkRequest asks for a mark; kNotifyInputStatus carries the input byte
// (or the monitor's heartbeat bit) in lParam.
inline constexpr UINT WM_HARDWARE_NOTIFY = WM_USER + 1;
// One byte received by the serial port, in wParam.
inline constexpr UINT WM_SERIAL_CHAR = WM_USER + 7;

inline constexpr WPARAM kNotifyMarkRequest = 1;
inline constexpr WPARAM kNotifyInputStatus = 333;
