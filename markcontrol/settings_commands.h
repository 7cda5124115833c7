// The main window's settings commands: the pen parameter dialog (F7), the general settings
// dialog ("常用选项") and the about box; AttachSettingsCommands binds them and the lens
// calibration command of scale_form.h to the window's items.
#pragma once

class TMainForm;
class TObject;

// Binds mnuMarkParaAdjust and SpBnLayerAdjust, mnuLaserType, spbnInfo, HelpAboutItem and
// mnuOpticalAdjust (items the window does not have are left out).
void AttachSettingsCommands(TMainForm& form);

void mnuMarkParaAdjustClick(TMainForm& form, TObject* Sender);
void mnuLaserTypeClick(TMainForm& form, TObject* Sender);
void spbnInfoClick(TMainForm& form, TObject* Sender);
