// The texts of variable objects: the padded serial number, the date and time in fourteen
// formats, and the items of a plain text file (separated by spaces or line ends).
#pragma once

#include <cstdint>
#include <istream>

#include "platform/win/wintypes.h"

class CObjectData;

// prefix + number padded with '0' to width + suffix; a number longer than a width above 0
// shows a warning and is kept whole.
AnsiString FormatSerialText(const AnsiString& prefix, const AnsiString& numberText,
                            const AnsiString& suffix, std::int32_t width);

// The local date and time (read once) in format code 0 to 13; empty text for other codes.
AnsiString FormatDateText(std::uint32_t code);

// Reads item number (from 0) of a ".txt" item file. ended is 1 when a separator ended the
// item, 0 when the file ended first. False for another extension, a file that cannot be
// opened, or nothing read (item 0 empty).
bool ReadTextFileItem(const AnsiString& fileName, AnsiString& item, std::int32_t number,
                      std::int32_t& ended);
// The same, as the main window and the dialogs call it on an object.
bool ReadTextFileItem(CObjectData* object, const AnsiString& fileName, AnsiString& item,
                      std::int32_t number, std::int32_t& ended);

// One item from the stream's place: true when a space or line feed ended it, false when the
// end of the file came first. A carriage return before a line feed is dropped.
bool ReadTextItem(std::istream& stream, AnsiString& item);

// Hooks of two menu commands; they do nothing.
void SetupSerialMark(const AnsiString& settingsName);
void SaveItemSettings(const AnsiString& settingsName);
