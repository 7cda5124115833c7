// The HPGL importer. A plot file beginning with ESC "." is read command by command into
// one new object per pen; one beginning with "IN" is read into the object the caller
// passes. Neither is scaled to the field or centred.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/wintypes.h"

class CObjectData;

// The target's curve count afterwards (0 for the ESC dialect, whose curves go to the pen
// objects, and for a file of neither dialect).
std::int32_t ReadPlotFile(CObjectData* object, const AnsiString& path);
void ReadPlotFileEsc(const AnsiString& path);
void ReadPlotFileIn(CObjectData* object, const AnsiString& path);

// A plot file's text and a position in it.
struct PlotStream {
  const std::string& data;
  std::size_t at = 0;
};
// The next two-letter command; false at the end.
bool ReadPlotCommand(PlotStream& stream, std::string& command);
// The text up to "," (true) or ";" (false); at the end false, and text is left as it was.
bool ReadPlotParameter(PlotStream& stream, std::string& text);
