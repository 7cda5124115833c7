/*
 * Keeps one table of engine hooks and answers each query through it, using the fallback when a
 * hook is missing, so callers never test the hooks for null themselves.
 */
#include "document/engine_hooks.h"

#include "document/object_data.h"

namespace {

EngineHooks& Table() {
  static EngineHooks hooks;
  return hooks;
}

}  // namespace

void RegisterEngineHooks(const EngineHooks& hooks) { Table() = hooks; }

const EngineHooks& RegisteredEngineHooks() { return Table(); }

CParameterArray* CurrentPenSet() {
  return Table().CurrentPenSet ? Table().CurrentPenSet() : nullptr;
}

bool FlatMarkingPath() { return !Table().MarksFlat || Table().MarksFlat(); }

void RebuildObjectStepLists(CObjectData& object) {
  if (Table().BuildObjectSegments) Table().BuildObjectSegments(&object);
}

void ReleaseObjectStepLists(CObjectData& object) {
  // The free hook is asked only when the object's FirstRun is set; otherwise nothing is called.
  if (object.FirstRun && Table().FreeObjectSegments) Table().FreeObjectSegments(&object);
}
