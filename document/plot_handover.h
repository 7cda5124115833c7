// The reader of the plot library's hand-over files: "temp.get" (a header with the box and
// the point count) and "temp.bin" (pens, strokes and points) in the program folder become
// one vector object per pen in the active document, selected when they got curves.
#pragma once

#include <cstdint>

class CObjectData;

void ReadPlotLibraryOutput();
// Reads the hand-over files; the placeholder receives nothing, so its curve count (the
// result) is 0.
std::int32_t ImportPlotLibraryOutput(CObjectData* placeholder);
