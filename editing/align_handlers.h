// The main window's align and auto-centre commands: the six menu alignments, the three
// menu centrings and the three flyout buttons of the left tool bar, whose long press opens
// a small bar of options; each forwards to the document's alignments or to
// align_commands.h and then updates the selection frame and the canvas.
#pragma once

#include "platform/vcl/vcl.h"

class TMainForm;

// Binds the align and auto-centre menu items, the buttons spbnToolAlignH, spbnToolAlignV
// and spbnToolPosition with their long-press timer timProcess, and makes the three option
// bars toolbarAlignH, toolbarAlignV and toolbarPosition, hidden.
void AttachAlignCommands(TMainForm& form);

// Moves the selection's centre onto the field's, to within a canvas pixel, without an undo
// snapshot.
void CenterSelection(TMainForm& form);
void mnuAlignHorLeftClick(TMainForm& form, TObject* Sender);
void mnuAlignHorCenterClick(TMainForm& form, TObject* Sender);
void mnuAlignHorRightClick(TMainForm& form, TObject* Sender);
void mnuAlignVerUpClick(TMainForm& form, TObject* Sender);
void mnuAlignVerCenterClick(TMainForm& form, TObject* Sender);
void mnuAlignVerDownClick(TMainForm& form, TObject* Sender);
void mnuSetSenterClick(TMainForm& form, TObject* Sender);
void mnuHorCenterClick(TMainForm& form, TObject* Sender);
void mnuVerCenterClick(TMainForm& form, TObject* Sender);
// The flyout buttons: a click runs the option shown, a long press opens the option bar.
void spbnToolAlignHClick(TMainForm& form, TObject* Sender);
void spbnToolAlignVClick(TMainForm& form, TObject* Sender);
void spbnToolPositionClick(TMainForm& form, TObject* Sender);
void spbnToolAlignHMouseDown(TMainForm& form, TObject* Sender, TMouseButton Button,
                             TShiftState Shift, int X, int Y);
void spbnToolAlignHMouseUp(TMainForm& form, TObject* Sender, TMouseButton Button,
                           TShiftState Shift, int X, int Y);
void spbnToolAlignVMouseDown(TMainForm& form, TObject* Sender, TMouseButton Button,
                             TShiftState Shift, int X, int Y);
void spbnToolAlignVMouseUp(TMainForm& form, TObject* Sender, TMouseButton Button,
                           TShiftState Shift, int X, int Y);
void spbnToolPositionMouseDown(TMainForm& form, TObject* Sender, TMouseButton Button,
                               TShiftState Shift, int X, int Y);
void spbnToolPositionMouseUp(TMainForm& form, TObject* Sender, TMouseButton Button,
                             TShiftState Shift, int X, int Y);
void timProcessTimer(TMainForm& form, TObject* Sender);
// The option buttons of the bars: each makes its option the main button's.
void toolbtnAlignHLeftClick(TMainForm& form, TObject* Sender);
void toolbtnAlignHCenterClick(TMainForm& form, TObject* Sender);
void toolbtnAlignHRightClick(TMainForm& form, TObject* Sender);
void toolbtnAlignVTopClick(TMainForm& form, TObject* Sender);
void toolbtnAlignVCenterClick(TMainForm& form, TObject* Sender);
void toolbtnAlignVBottomClick(TMainForm& form, TObject* Sender);
void toolbtnPosCenterClick(TMainForm& form, TObject* Sender);
void toolbtnPosHCenterClick(TMainForm& form, TObject* Sender);
void toolbtnPosVCenterClick(TMainForm& form, TObject* Sender);
