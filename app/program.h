// The program entry, above the main window and the editing commands it binds to the window.
#pragma once

// The program: application, main window with the editing commands, the forms kept for the
// whole run, message loop. Returns the exit code.
int RunProgram(int argc, char** argv);

class TMainForm;
// Binds the editing, settings and mark commands to the main window, as the program does.
void AttachProgramCommands(TMainForm& form);
