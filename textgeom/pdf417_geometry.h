// PDF417 objects: the curves of the symbol of a text, every bar of every row covered by
// horizontal fill lines that run left and right in turn.
#pragma once

#include "platform/win/wintypes.h"

class CObjectData;

// Appends the fill lines of text's symbol to object (nothing for an empty text, a text the
// symbol cannot hold, a fill spacing that is not positive or a row height that is not a
// number); the bars' outlines instead when the fill would pass kMaxFillLines.
void MakePdf417(CObjectData* object, const AnsiString& text);
