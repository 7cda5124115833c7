// Rebuilding the curves of text-like objects from their settings, shared by the drawing-file
// readers, the undo ring, the object dialog's edits and the refresh after each piece.
#pragma once

#include "platform/win/wintypes.h"

class CObjectData;

// Clears the object's curves and runs the generator of its kind on text. A generator that
// throws (a barcode whose symbology cannot encode the data) leaves the object without
// curves; the exception goes no further, so one bad object stops no load or marking run.
// False when no generator ran or the curves could not be built. Curves that could not be
// built (the generator threw or said why, the font is missing, or its face lacks the
// characters) leave BuildFailure saying why and the object in the box it had; otherwise
// BuildFailure is cleared.
bool GenerateCurvesSafely(CObjectData& object, const AnsiString& text);

// For the readers of drawings: GenerateCurvesSafely, and a text built without some of its
// characters keeps in BuildFailure the note that names them, for the Open message.
bool GenerateCurvesNotingMissing(CObjectData& object, const AnsiString& text);

// "字体 <face> 缺少字符：<characters>" for the characters of text that the object's face holds
// no glyph for; empty when it holds them all (or the kind has no face).
AnsiString MissingCharactersNote(const CObjectData& object, const AnsiString& text);

// Prefix, number padded to the serial width, suffix: the text of counter objects.
AnsiString SerialContentText(const CObjectData& object);
