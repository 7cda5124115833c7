// The main window's mark commands: F5 and the mark buttons, the red-light preview, stop,
// loop marking, the counter reset, the mark-selected and pedal options, the loop panel and
// the hidden buttons. The handlers are members of TMainForm.
#pragma once

class TMainForm;

// Binds the mark commands to the window's menu items and buttons, making the marking
// controls the window does not have yet (mark, stop, preview and loop buttons, the loop
// panel, the gauge and the two hidden buttons).
void AttachMarkCommands(TMainForm& form);
