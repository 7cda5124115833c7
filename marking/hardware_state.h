// The hardware state shared by every output, marking loop and dialog: which device is in
// use, the mark type and the laser flags (the stop is the run's, marking_run.h; the port
// board's control word is the board's, laser_source.h).
// Everything here is touched on the window thread only.
#pragma once

#include <cstdint>

#include "platform/win/wintypes.h"

// DeviceType in use: 1 PCI-6208 card, 2 YAG, 3 fibre, 4 CO2 (2 until the registry is read).
extern BYTE ActiveDeviceType;
// The mark type: its numbers and what each means are in mark_type.h.
extern BYTE MarkType;
// 0x08 laser output suppressed, 0x02 bitmap marking open, 0x04 lens calibration open.
extern BYTE MarkingFlags;
// 1 after LaserOn, 0 after LaserOff (also while the output is suppressed).
extern BYTE LaserIsOn;
// Counter value at the start of a marking run (a ramped axis move sets it too).
extern std::int64_t MarkStartStamp;

inline constexpr BYTE kMarkingLaserSuppressed = 0x08;
inline constexpr BYTE kMarkingBitmapOpen = 0x02;
inline constexpr BYTE kMarkingCalibrationOpen = 0x04;

// The device types, stored as numbers in the registry. A new one goes before kDeviceTypeEnd;
// the table of sources does not build without its row.
enum DeviceTypeNumber : BYTE {
  kDevicePci6208 = 1,
  kDeviceYag = 2,
  kDeviceFiber = 3,
  kDeviceCo2 = 4,
  kDeviceTypeEnd
};
