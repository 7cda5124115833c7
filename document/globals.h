// Globals the document model reads and the main window sets: the program folder, the
// micrometres per millimetre, the canvas scale, the counter frequency and the stroke fonts.
#pragma once

#include <cstdint>

#include "platform/win/wintypes.h"

class TStringList;

// The program folder with its trailing separator; the base of "INI\", "His\" and "Fonts\".
extern AnsiString ExePath;
// Micrometres per millimetre (document units); never changed.
extern const std::int32_t UmPerMm;
// Document micrometres per canvas pixel; set by the canvas when it fits or zooms.
extern double ViewScale;
// Ticks per second of the performance counter, read once at start-up.
extern std::int64_t PerfFrequency;
// The stroke-font file names; created and freed by the main window.
extern TStringList* StrokeFontList;
