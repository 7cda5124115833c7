// The placeable-metafile importer: the polygons, polylines and poly-polygons of a
// placeable Windows metafile become the curves of one vector object, in the metafile's
// logical units. The records are walked by their size fields; a record that does not fit
// the file, or whose points do not fit the record, refuses the whole file.
#pragma once

#include <cstdint>

#include "platform/win/wintypes.h"

class CObjectData;
class ProgressMeter;

// The number of records walked (the end-of-file record aside); 0 on failure, reported
// here, and without a word for a file shorter than its header or damaged (nothing is added
// then). The gauge, when given, counts the records.
std::int32_t ReadWmfFile(CObjectData* object, const AnsiString& path, ProgressMeter* gauge);
