// What the document needs of the pen engine, which lives above it: the pen set in use (the
// pen block of drawing files), whether the mark type is flat and the rebuilding of an
// object's step lists. The marking folder registers these at start-up; until then there is
// no pen set, the flat path is assumed and no step lists are built.
#pragma once

#include <cstdint>

class CObjectData;
class CParameterArray;

struct EngineHooks {
  // The pen parameter set of LayerMarks[CurrentLayer]; null when there is none.
  CParameterArray* (*CurrentPenSet)() = nullptr;
  // True when the mark type in use takes the flat path (the curved-surface paths mark from
  // the curves and build no step lists).
  bool (*MarksFlat)() = nullptr;
  // Frees the object's step lists and builds them anew from its curves.
  void (*BuildObjectSegments)(CObjectData* object) = nullptr;
  // Frees the object's step lists (before the document destroys the object).
  void (*FreeObjectSegments)(CObjectData* object) = nullptr;
};

// Installs the hooks (replacing any registered before).
void RegisterEngineHooks(const EngineHooks& hooks);
const EngineHooks& RegisteredEngineHooks();

// The hooks' answers, with the fallbacks above.
CParameterArray* CurrentPenSet();
bool FlatMarkingPath();
void RebuildObjectStepLists(CObjectData& object);
void ReleaseObjectStepLists(CObjectData& object);
