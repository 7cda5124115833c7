// The re-import of the selected vector objects: one chosen file read again into each of
// them, fitted into the object's old box. No control of the window is bound to it.
#pragma once

class TMainForm;
class TObject;

void popUpdateClick(TMainForm& form, TObject* Sender);
