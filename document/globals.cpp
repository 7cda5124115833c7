/*
 * Defines the shared globals; the stroke-font list stays null until the main window creates it.
 */
#include "document/globals.h"

#include "platform/win/winclock.h"

AnsiString ExePath;
const std::int32_t UmPerMm = 1000;
double ViewScale = 1.0;
std::int64_t PerfFrequency = win::kPerfFrequency;
TStringList* StrokeFontList = nullptr;
