// The drawing tools and the zoom window inside the canvas mouse handlers (canvas_tools.cpp
// dispatches to them by the current tool).
#pragma once

#include "platform/vcl/vcl.h"

class TMainForm;

// Mouse move with the zoom, rectangle, ellipse, lines or arc tool.
void DrawingToolMove(TMainForm& form, TShiftState shift, int x, int y);
// Left release of the zoom, rectangle or ellipse tool (the press started a band).
void DragBoxRelease(TMainForm& form);
// Left release of the lines tool: the next point of the polyline.
void LinesClick(TMainForm& form, TShiftState shift, int x, int y);
// Right release of the lines tool: the polyline becomes an object.
void LinesFinish(TMainForm& form);
// Left release of the arc tool: first, second or third point.
void ArcClick(TMainForm& form, int x, int y);
