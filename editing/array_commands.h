// Arrays and offset copies of the selection on the document alone (see
// selection_commands.h for how the editing commands are split). Both work on the objects
// the copy command put on the clipboard, which are the selected ones in selection order.
#pragma once

#include <cstdint>
#include <vector>

#include "document/geometry.h"
#include "editing/clipboard_commands.h"
#include "platform/win/wintypes.h"

class CLayData;
class CObjectData;

// Kept between uses of the commands for the whole run.
extern std::int32_t ArrayRowCount;
extern std::int32_t ArrayColCount;
extern double ArrayRowPitchUm;
extern double ArrayColPitchUm;
extern BYTE DuplicateAbsolute;

// Where the grid starts and its pitches (micrometres); its first cell is the selection box.
struct ArrayPlan {
  std::int32_t rows = 1, cols = 1;
  double rowPitch = 0, colPitch = 0;
  double startX = 0, startY = 0;
};

// The plan at the selection's place; beyond tells whether the last row or column would
// reach past the field.
ArrayPlan PlanArray(const CLayData& doc, std::int32_t rows, std::int32_t cols, double rowPitch,
                    double colPitch, bool& beyond);
// Moves the grid back into the field, each axis on its own: the start moves when the grid
// fits from the field's edge, else the pitch shrinks and the grid starts at 0. False, with
// the plan unchanged, when a selection wider or higher than the field would need a
// negative pitch.
bool FitArrayPlan(const CLayData& doc, ArrayPlan& plan);
// The number of copies the grid adds to the document.
std::int64_t ArrayCopies(const CLayData& doc, std::int32_t rows, std::int32_t cols);

// Takes an undo snapshot and builds the grid from sources (the first cell), column by
// column and within each column row by row, appending each cell's copies in sources'
// order; every object of the grid ends selected and records the grid's settings.
void BuildArray(CLayData& doc, const std::vector<CObjectData*>& sources, const ArrayPlan& plan);

// Takes an undo snapshot and appends a copy of each clipboard object, the copies selected,
// moved by (x, y) micrometres (right and up) or, absolute, with their box's top-left corner
// that far from the field centre; kept inside the field. The number of copies.
int OffsetCopy(CLayData& doc, ObjectClipboard clip, bool absolute, double x, double y);
