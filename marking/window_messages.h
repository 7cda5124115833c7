// The window messages the hardware threads and other senders hand to the main window.
// One list, so every sender and the main window's dispatch agree on the numbers.
#pragma once

#include "platform/win/wintypes.h"

// wParam kNotifyMarkRequest asks for a mark; kNotifyInputStatus carries the input byte
// (or the monitor's heartbeat bit) in lParam.
inline constexpr UINT WM_HARDWARE_NOTIFY = WM_USER + 1;
// One byte received by the serial port, in wParam.
inline constexpr UINT WM_SERIAL_CHAR = WM_USER + 7;

// Posted by the main window to itself: an Exit asked for during a run, now that it ended.
// Not among the messages the request listener forwards.
inline constexpr UINT WM_CLOSE_AFTER_RUN = WM_USER + 20;

inline constexpr WPARAM kNotifyMarkRequest = 1;
inline constexpr WPARAM kNotifyInputStatus = 333;

// The serial port's line notices, each with the port number in lParam; the main window
// leaves them to the default handling.
inline constexpr UINT WM_SERIAL_CLEARTOSEND = WM_USER + 2;
inline constexpr UINT WM_SERIAL_ERROR = WM_USER + 4;
inline constexpr UINT WM_SERIAL_RING = WM_USER + 5;
inline constexpr UINT WM_SERIAL_RXFLAG = WM_USER + 8;

// What other programs, the serial port and the input monitor ask of the main window: while
// the laser is on, the runs' message handling leaves these queued.
inline constexpr UINT kOutsideRequestMessages[] = {WM_HARDWARE_NOTIFY,    WM_SERIAL_CHAR,
                                                   WM_SERIAL_CLEARTOSEND, WM_SERIAL_ERROR,
                                                   WM_SERIAL_RING,        WM_SERIAL_RXFLAG};
