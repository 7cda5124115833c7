// Linear-barcode objects: the module pattern of the object's symbology turned into curves in
// one of four marking modes (bars or background, with or without the human-readable text).
#pragma once

#include "platform/win/wintypes.h"

class CObjectData;

// Appends the symbol of text (nothing for an empty text). The encoder's Exception (a type
// outside the table, data the symbology cannot hold) passes to the caller, no curves added.
void MakeLinearBarcode(CObjectData* object, const AnsiString& text);
// Mode 2: vertical fill lines inside the bars only.
void MakeLinearBars(CObjectData* object, const AnsiString& text);
// Mode 3: vertical fill lines in the spaces and in a quiet zone on each side.
void MakeLinearBarsReversed(CObjectData* object, const AnsiString& text);
// Modes 2 and 3 draw nothing for a spacing that is not positive, and the outlines of what
// they would mark when the fill would pass kMaxFillLines; modes 0 and 1 then keep their
// outlines and text without the hatch.

// The object's wide-to-narrow ratio: BarcodeColumns / 10 above 10, else 1.5.
double BarcodeRatio(const CObjectData& object);
// Length in millimetres of an element of width class cls (1 to 4) for the object's type.
double ElementLength(const CObjectData& object, int cls);
