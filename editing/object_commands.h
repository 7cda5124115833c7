// Inserting and editing the text-like objects through the object dialog: the six insert
// commands (text, serial, date, barcode, arc text, graduation) and the edit command that
// rebuilds the first selected object in place and passes its settings to the other
// selected objects of its kind.
#pragma once

#include <cstdint>

#include "document/geometry.h"

class TMainForm;
class TObject;

// The move that brings the centre of a generated box (its corners truncated to whole
// micrometres, halved by integer division) to the centre of the marking field.
DPOINT MoveToFieldCentre(const DBOX& box, std::int32_t fieldWidthUm, std::int32_t fieldHeightUm);

// Binds the insert items and buttons, the edit item and button and the canvas double click.
void AttachObjectCommands(TMainForm& form);

void mnuEditTextClick(TMainForm& form, TObject* Sender);
void mmuAutoClick(TMainForm& form, TObject* Sender);
void mmuDateTimeClick(TMainForm& form, TObject* Sender);
void mmuBarcodeClick(TMainForm& form, TObject* Sender);
void mnuArcBrandClick(TMainForm& form, TObject* Sender);
void N35Click(TMainForm& form, TObject* Sender);
void pmnuArrayClick(TMainForm& form, TObject* Sender);
void pmnuEditClick(TMainForm& form, TObject* Sender);
