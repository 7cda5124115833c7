// The engine object, its tables and the hooks through which the document reaches it; the
// pen operations are in pen_set.cpp.
#include "marking/layer_mark.h"

#include "document/engine_hooks.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/parameter_array.h"
#include "marking/engine_internal.h"
#include "marking/galvo_output.h"
#include "marking/hardware_state.h"
#include "marking/mark_seg_vector.h"
#include "marking/system_parameters.h"

CLayerMark* LayerMarks[kPenCount] = {};
std::int32_t LayerCount = 0;
std::uint16_t CurrentLayer = 0;
std::int64_t LastMarkTime = 0;
std::int32_t MarkError = 0;

namespace {
int runDepth = 0;
}  // namespace

CLayerMark::CLayerMark() : Pens(new CParameterArray(kFirstPenSection)) { AddPenDefaults(*Pens); }

CLayerMark::CLayerMark(const CParameterArray& parameters)
    : Pens(new CParameterArray(parameters)) {}

CLayerMark::~CLayerMark() {
  ClearSegments();
  delete Pens;
}

void CLayerMark::ClearSegments() {
  const bool wasEmpty = SegHead == nullptr;
  while (SegHead) {
    CMarkSegVector* next = SegHead->Next;
    delete SegHead;
    SegHead = next;
  }
  SegTail = nullptr;
  VertexCount = 0;
  if (wasEmpty) BeamX = BeamY = kEngineCentre;
}

void CLayerMark::BeamFromGalvo() {
  double x = GalvoPosX, y = GalvoPosY;
  ToGalvoSpace(x, y);
  BeamX = engine::EngineCode(x);
  BeamY = engine::EngineCode(y);
}

bool IsMarkableObject(const CObjectData& object) {
  // An object whose curves could not be built stands only as its box: nothing to mark.
  if (!object.Markable || object.PenColor == kHiddenColor || object.IsUnbuilt()) return false;
  return OnlyMarkSelectedFlag != 1 || object.Selected != 0;
}

bool FillFilterSkips(const CObjectData& object, const SSegmentVector& curve) {
  if (object.FillMode == 0) return curve.PointCount == 2;
  if (object.FillMode == 1) return curve.PointCount != 2;
  return false;
}

bool MarkingRunInProgress() { return runDepth > 0; }
MarkingRunGuard::MarkingRunGuard() { ++runDepth; }
MarkingRunGuard::~MarkingRunGuard() { --runDepth; }

namespace {

CLayerMark* EngineInUse() { return CurrentLayer < kPenCount ? LayerMarks[CurrentLayer] : nullptr; }

}  // namespace

void RegisterEngineWithDocument() {
  EngineHooks hooks;
  hooks.CurrentPenSet = [] { return EngineInUse() ? EngineInUse()->Pens : nullptr; };
  hooks.CurrentMarkType = [] { return static_cast<std::uint8_t>(MarkType); };
  hooks.BuildObjectSegments = [](CObjectData* object) {
    if (EngineInUse()) EngineInUse()->BuildObjectSegments(object);
  };
  hooks.FreeObjectSegments = &CLayerMark::FreeObjectSegments;
  RegisterEngineHooks(hooks);
}
