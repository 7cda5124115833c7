// The main window's array, offset-copy, explode, combine, curve, fill and order handlers:
// each forwards to the window-free commands (array_commands.h, curve_commands.h,
// fill_commands.h) and then updates what the window shows.
#pragma once

class TMainForm;

// Binds mnuArray, spbnArray, mnuDuplicate, SpbnDuplicate, mnuDeRect, DeRect, mnumUnionRect,
// UnionRect, FillBlocks, ClearFillSeg, RectCopy and mlJHSX.
void AttachCurveCommands(TMainForm& form);
