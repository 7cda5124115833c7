// The main window's array, offset-copy, explode, combine, curve, fill and order handlers:
// each forwards to the window-free commands (array_commands.h, curve_commands.h,
// fill_commands.h) and then updates what the window shows.
#pragma once

class TMainForm;
class TObject;

// Binds mnuArray, spbnArray, mnuDuplicate, SpbnDuplicate, mnuDeRect, DeRect, mnumUnionRect,
// UnionRect, FillBlocks, ClearFillSeg, RectCopy and mlJHSX.
void AttachCurveCommands(TMainForm& form);

void mnuArrayClick(TMainForm& form, TObject* Sender);
void mnuDuplicateClick(TMainForm& form, TObject* Sender);
void DeRectClick(TMainForm& form, TObject* Sender);
void UnionRectClick(TMainForm& form, TObject* Sender);
void WeldGphyClick(TMainForm& form, TObject* Sender);
void RoundRectClick(TMainForm& form, TObject* Sender);
void mnuOptimizeObjClick(TMainForm& form, TObject* Sender);
void FillBlocksClick(TMainForm& form, TObject* Sender);
void ClearFillSegClick(TMainForm& form, TObject* Sender);
void RectCopyClick(TMainForm& form, TObject* Sender);
void mlJHSXClick(TMainForm& form, TObject* Sender);
