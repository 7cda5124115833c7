// The generators that turn text-like objects into curves live above the document; they
// register here at start-up. A kind whose generator is not registered gets no curves.
#pragma once

#include <cstdint>

#include "platform/win/wintypes.h"

class CObjectData;

struct TextGenerators {
  // Append the curves of text (flag 1: the unfitted stroke-font scale).
  void (*MakeText)(CObjectData* object, const AnsiString& text, std::uint8_t flag) = nullptr;
  void (*MakeArcText)(CObjectData* object, const AnsiString& text) = nullptr;
  void (*MakeLinearBarcode)(CObjectData* object, const AnsiString& text) = nullptr;
  void (*MakePdf417)(CObjectData* object, const AnsiString& text) = nullptr;
  void (*MakeDataMatrix)(CObjectData* object, const AnsiString& text) = nullptr;
  // Rebuilds a graduation scale from its settings; returns 1.
  int (*MakeGraduation)(CObjectData* object) = nullptr;
  // The font file that text in the object's font needs and this machine lacks; empty
  // when none is missing (TrueType faces are substituted, never missing).
  AnsiString (*MissingFont)(const CObjectData& object, const AnsiString& text) = nullptr;
  // The characters of text that the object's face holds no glyph for; empty when none.
  AnsiString (*MissingCharacters)(const CObjectData& object, const AnsiString& text) = nullptr;
};

// Installs the generators (replacing any registered before).
void RegisterTextGenerators(const TextGenerators& generators);
const TextGenerators& RegisteredTextGenerators();

// Runs the generator of the object's kind with text (graduations ignore it); false when the
// kind has none (okVector) or none is registered, and nothing is added then.
bool GenerateObjectCurves(CObjectData& object, const AnsiString& text);
