// Labels of graduation scales: short numbers centred on an anchor next to a tick and turned
// by the object's GradLongLabelAngle, in TrueType/SHX outlines with their fills or in
// ".znf" stroke glyphs. Size, pitch, angle and shift are read from TextHeight, CharSpacing,
// GradLongLabelAngle and GradLongLabelShift (the generator swaps a row's values in).
#pragma once

#include <cstdint>

#include "platform/win/wintypes.h"
#include "textgeom/polyline_array.h"
#include "textgeom/text_object.h"

class CObjectData;


// The factor that makes the digit "0" TextHeight tall (1.0 for stroke fonts and for a
// face in which "0" has no outline). Leaves the object without curves.
double MeasureLabelScale(CObjectData* object);

// Appends the label text centred on (x, y) micrometres at scale f (1.0 with fixedSize set).
// Characters stand at the fixed pitch CharSpacing, not at their own widths.
void AddLabelText(CObjectData* object, const AnsiString& text, double x, double y,
                  std::uint8_t fixedSize, double f);
// The stroke-font form of AddLabelText.
void AddStrokeLabel(CObjectData* object, const AnsiString& text, std::uint8_t fixedSize,
                    double x, double y);

// AddTrueTypeChar with the outline turned by the label angle about the pen origin
// (penX before the call, lineY) before its fills are computed.
void AddTrueTypeCharRotated(CObjectData* object, const AnsiString& fontName, std::int32_t code,
                            std::uint8_t charSet, std::int32_t size, std::int32_t weight,
                            std::uint8_t italic, std::int32_t escapement, double lineY,
                            double& penX, double angle, double spacing);
// One stroke glyph turned by the label angle in whole font units, placed at
// ((x0 + g X') k, (y0 + g Y' + b) k) millimetres; the last argument is not used. Returns 0.
int AddStrokeGlyphRotated(CObjectData* object, const AnsiString& fontPath, std::uint16_t code,
                          double x0, double y0, double k, double g, double unused);
