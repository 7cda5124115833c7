// Text in stroke fonts: characters set in fixed cells of font units (360 for two-byte
// characters, 180 or 90 for one-byte ones), fitted to the object's TextHeight, broken at
// CR and at the width of the marking field, each glyph added through AddStrokeGlyph.
#pragma once

#include <cstdint>

#include "platform/win/wintypes.h"
#include "textgeom/stroke_font.h"
#include "textgeom/text_codes.h"

class CObjectData;

// Cell widths in font units: two-byte characters, one-byte characters, narrow glyphs.
inline constexpr std::int32_t kStrokeWideCell = 360;
inline constexpr std::int32_t kStrokeCell = 180;
inline constexpr std::int32_t kStrokeNarrowCell = 90;
// Two-byte punctuation that sits at the start of its cell (closing marks) or at its end
// (opening marks) instead of being centred.
bool IsCellStartPunctuation(std::uint16_t code);
bool IsCellEndPunctuation(std::uint16_t code);

// The scale of a stroke text in millimetres per font unit: TextHeight * 0.004 when fixed
// (or when nothing of the text reaches above the line), else fitted to TextHeight by
// MeasureStrokeText; 0 when there is no size to lay out at.
double StrokeTextScale(CObjectData* object, const AnsiString& text, bool fixed);

// The pen of a straight or arc stroke layout, in font units of s millimetres: a CR starts a
// new line, and a line wraps before a cell would pass the marking field's width.
struct StrokePen {
  CObjectData& object;
  AnsiString ownFont, wideFont;
  double s;
  double x = 0, y = 0;

  void NewLine();
  void WrapTest();
};

// Walks the text through a layout's Wide (two-byte codes) and Narrow (bytes), with its
// NewLine at a CR (the byte after it skipped) and its WrapTest after every character.
template <typename Layout>
void LayStrokeText(const AnsiString& text, Layout& layout) {
  ForEachTextCode(
      text, [&] { layout.NewLine(); },
      [&](std::int32_t code) {
        if (code >= 0x80)
          layout.Wide(static_cast<std::uint16_t>(code));
        else
          layout.Narrow(static_cast<std::uint8_t>(code));
        layout.WrapTest();
      });
}

// Appends the text's strokes to object; flag 1 uses the unfitted scale TextHeight * 0.004.
void MakeStrokeText(CObjectData* object, const AnsiString& text, std::uint8_t flag);
// The text's vertical extent in font units times TextHeight * 10 / 24; 0 when no glyph
// reaches above the line y = 0.
void MeasureStrokeText(CObjectData* object, const AnsiString& text, double& height);

// The font file of a one-byte character and of a two-byte one for the object's FontName:
// a name that begins with an ASCII byte takes its two-byte characters from "宋体.znf".
AnsiString StrokeFontPath(const CObjectData& object);
AnsiString StrokeWideFontPath(const CObjectData& object);
