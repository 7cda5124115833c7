// Arc text: every character set on a circular arc of ArcRadius millimetres and turned to
// stand upright on it, from ArcStartAngle on (angle t at (-R cos t, -R sin t) from the
// centre, so angles grow clockwise over the top); with ArcEvenSpacing the pitch is chosen
// so that the text ends at ArcEndAngle, and written into CharSpacing.
#pragma once

#include <cstdint>

#include "platform/win/wintypes.h"

class CObjectData;

// Appends the arc text's curves; TrueType and SHX text is fitted so that it is TextHeight
// tall, stroke fonts (".znf") go to MakeStrokeArcText. May overwrite CharSpacing.
void MakeArcText(CObjectData* object, const AnsiString& text);
void MakeStrokeArcText(CObjectData* object, const AnsiString& text);

// AddTrueTypeChar whose outline (first turned by ArcCharRotation about its own origin for
// TrueType faces) is turned by turn radians about the pen point before the fills.
void AddTrueTypeArcChar(CObjectData* object, const AnsiString& fontName, std::int32_t code,
                        std::uint8_t charSet, std::int32_t size, std::int32_t weight,
                        std::uint8_t italic, std::int32_t escapement, double lineY,
                        double& penX, double angle, double spacing, double turn);
// One stroke glyph at (x0, y0) font units, scale s millimetres per unit, glyph factor k,
// turned by turn radians about (x0, y0). Returns 0.
int AddStrokeArcGlyph(CObjectData* object, const AnsiString& fontPath, std::uint16_t code,
                      double x0, double y0, double s, double k, double turn);

// Half the angle a chord of the given length covers on a circle of radius: the arcsine's
// argument is bounded to [-1, 1], so a chord wider than the diameter covers half the circle.
double HalfChordAngle(double chord, double radius);
