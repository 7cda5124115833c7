// What the document needs of the pen engine, which lives above it: the pen set in use (the
// pen block of drawing files), the marking type and the rebuilding of an object's step
// lists. The marking folder registers these at start-up; until then there is no pen set,
// the flat path is assumed and no step lists are built.
#pragma once

#include <cstdint>

class CObjectData;
class CParameterArray;

struct EngineHooks {
  // The pen parameter set of LayerMarks[CurrentLayer]; null when there is none.
  CParameterArray* (*CurrentPenSet)() = nullptr;
  // MarkType: 2, 3 and 4 are the curved-surface paths, everything else the flat path.
  std::uint8_t (*CurrentMarkType)() = nullptr;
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
