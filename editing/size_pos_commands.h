// Giving the selection an exact size and top-left position, on the document alone. The
// dialog's numbers are millimetres, positions measured from the field centre with y up;
// the document holds micrometres from the field's top-left corner with y down.
#pragma once

#include "document/geometry.h"

class CLayData;

inline constexpr double kUmPerMm = 1000.0;

// What the dialog shows for a selection box: sizes, and its top-left corner from the
// field centre, millimetres.
struct SizePosFields {
  double width, height, x, y;
};
SizePosFields SizePosFieldsOf(const DBOX& box, double fieldMmX, double fieldMmY);

// The box the typed numbers ask for, in micrometres: the corner pulled back so that the box
// ends at the field's right (bottom) edge, but never before its left (top) edge.
DBOX RequestedBox(const SizePosFields& typed, double fieldMmX, double fieldMmY);

// The same-ratio normalisation of the fields: the size typed last (width when widthLast)
// kept within the field, the other derived from the selection's proportions (w, h in
// micrometres), then the corner pulled inside the field.
SizePosFields SameRatio(const SizePosFields& typed, bool widthLast, double w, double h,
                        double fieldMmX, double fieldMmY);

// Takes an undo snapshot, scales the selection about the requested corner so that it gets
// the requested size (by 1 on an axis the selection has no extent on), then moves its
// top-left corner onto the requested one in whole micrometres. False, with nothing changed,
// when nothing is selected.
bool ResizeSelection(CLayData& doc, const DBOX& requested);
