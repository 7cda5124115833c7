// The import commands of the main window: a WMF, DXF or HPGL file into a new object, the
// plot library's conversion into one object per pen, and the re-import of the selected
// vector objects; with the hooks the importers reach the system parameters and the DXF
// size dialog through.
#pragma once

class TMainForm;
class TObject;

// Binds "导入", "引入plt" and their buttons, and registers the import hooks.
void AttachImportCommands(TMainForm& form);

void mnuFileImportClick(TMainForm& form, TObject* Sender);
void plt1Click(TMainForm& form, TObject* Sender);
