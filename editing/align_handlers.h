// The main window's align and auto-centre commands: the six menu alignments, the three
// menu centrings and the three flyout buttons of the left tool bar, whose long press opens
// a small bar of options; each forwards to the document's alignments or to
// align_commands.h and then updates the selection frame and the canvas.
#pragma once

class TMainForm;

// Binds the align and auto-centre menu items, the buttons spbnToolAlignH, spbnToolAlignV
// and spbnToolPosition with their long-press timer timProcess, and makes the three option
// bars toolbarAlignH, toolbarAlignV and toolbarPosition, hidden.
void AttachAlignCommands(TMainForm& form);
