// The import formats of "导入": one row per format with its extension, its entry in the open
// dialog's filter, its reader (all with one signature and one result shape) and how the
// command places what was read. The dialogs' filters and the dispatch of the import and the
// re-import come from it.
#pragma once

#include <cstdint>
#include <span>

#include "platform/win/wintypes.h"

class CObjectData;
class ProgressMeter;

// What a reader did with the file.
enum class ImportStatus {
  Read,     // Count pieces (curves or records) read into the object
  Nothing,  // nothing read (the reader reported why, where it does)
  Refused,  // the operator refused the drawing
};
struct ImportResult {
  ImportStatus Status = ImportStatus::Nothing;
  std::int32_t Count = 0;
};
// Reads path into object; progress, when given, is a gauge the reader may advance.
using ImportReader = ImportResult (*)(CObjectData& object, const AnsiString& path, ProgressMeter* progress);

// How the command takes a format's result into the drawing.
enum class ImportPlacement {
  ReadFirst,   // read into a copy before the undo step; added, selected and centred
  FitToField,  // read with the progress window into a new object, scaled to half the field
  AsRead,      // read into a new object (or the reader's own), centred as a selection, not selected
};

struct ImportFormat {
  const char* Extension;   // lower case, with the dot
  const char* FilterText;  // the filter entry's caption, before "|*" and the extension
  ImportReader Read;
  ImportPlacement Placement;
  // The re-import reads a file of any extension no row names with this row's reader.
  bool ReimportsOtherExtensions = false;
};

std::span<const ImportFormat> ImportFormats();
// The format of a lower-case extension (with the dot), null for none.
const ImportFormat* FindImportFormat(const AnsiString& extension);
// The open dialog's filter: caption and pattern of every format, in table order.
AnsiString ImportFilter();

// The re-import's filter: the same entries, each caption without the blank the import's
// metafile caption ends in.
AnsiString ReimportFilter();
// The format the re-import reads a lower-case extension (with the dot) with: its row, else
// the row that takes every other extension.
const ImportFormat& ReimportFormat(const AnsiString& extension);
