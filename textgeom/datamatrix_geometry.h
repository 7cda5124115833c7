// Data Matrix objects: the symbol of a text from the barcode kit (dmbcd), its dark module
// columns covered by vertical fill lines in alternating directions, with lines that bridge
// the seam between two columns where both are dark.
#pragma once

#include <cstdint>

#include "platform/win/wintypes.h"

class CObjectData;

namespace datamatrix {
// The module matrix: columns of rows, one byte '1' (dark) or '0' (light) per module.
inline constexpr int kMatrixColumns = 600;
inline constexpr int kMatrixRows = 144;
}  // namespace datamatrix

// Appends the symbol's fill lines to object; no curves when the kit is missing, refuses the
// text, or the fill spacing is not positive; the dark runs' outlines instead when the fill
// would pass kMaxFillLines.
void MakeDataMatrix(CObjectData* object, const AnsiString& text);
// The curves of a kit's answer (rows of letters as ParseDataMatrixRows reads them), as
// MakeDataMatrix adds them after the kit has answered.
void AddDataMatrixAnswer(CObjectData* object, const char* answer);
// Unloads the kit, which stays loaded from the first symbol until this is called at shutdown.
void ReleaseDataMatrixKit();

// The kit's answer into object->DataMatrixModules; modules beyond the matrix are dropped.
// columns and rows are set only where they are still 0.
void ParseDataMatrixRows(CObjectData* object, const char* answer, std::int32_t& columns,
                         std::int32_t& rows);
// The four modules of an answer letter, most significant first ("A" "0000" .. "P" "1111").
const char* NibbleOfLetter(char letter);
