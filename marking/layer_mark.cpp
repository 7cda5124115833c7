// The engine object, its pen sets and programming the laser source for a pen.
#include "marking/layer_mark.h"

#include <cmath>
#include <cstdio>

#include "document/engine_hooks.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/parameter_array.h"
#include "marking/engine_internal.h"
#include "marking/galvo_output.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/mark_seg_vector.h"
#include "marking/system_parameters.h"

CLayerMark* LayerMarks[kPenCount] = {};
std::int32_t LayerCount = 0;
std::uint16_t CurrentLayer = 0;
std::int64_t LastMarkTime = 0;
std::int32_t MarkError = 0;

const PenKeyDefault kPenDefaults[13] = {
    {"LaserPower", 80},      {"QFrequency", 20000},  {"PulseOcuS", 20},
    {"POffStepLong", 100},   {"POffDelayMid", 30},   {"POnStepLong", 5},
    {"PLongJumpDelay", 100}, {"POnDelayBef", 400},   {"POnDelayMid", 30},
    {"POnDelayEnd", 400},    {"BigAngleDelay", 400}, {"Plaserspeed", 200},
    {"plaseroffspeed", 1500},
};

namespace {

const char* const kPenFile = "LayerPaE.ini";
int runDepth = 0;

void ProgramCo2(const CParameterArray& pens) {
  double f = pens.GetFloat("QFrequency");
  if (f < 500 || f > 20000) f = 5000;  // the set keeps its value
  const auto period = static_cast<std::int32_t>(2000000 / f);
  double d = pens.GetFloat("LaserPower");
  if (d < 1) d = 1;
  if (d > 100) d = 99;
  SetPulseTiming(0, period, static_cast<std::int32_t>(period * d * 0.01));
}

void ProgramFiber(CParameterArray& pens) {
  double p = pens.GetFloat("LaserPower");
  if (p < 1 || p > 100) {
    p = 50;
    pens.SetInt("LaserPower", 50);
  }
  double f = pens.GetFloat("QFrequency");
  if (f < 20000 || f > 100000) {
    f = 20000;
    pens.SetInt("QFrequency", 20000);
  }
  const auto period = static_cast<std::int32_t>(2000000 / f);
  double w = pens.GetFloat("PulseOcuS");
  if (w < 2 || w > 99) {
    w = 50;
    pens.SetInt("PulseOcuS", 50);
  }
  SetPulseTiming(static_cast<std::int32_t>(p * 255 * 0.01), period,
                 static_cast<std::int32_t>(period * w * 0.01));
}

void ProgramYag(CParameterArray& pens) {
  double c = pens.GetFloat("LaserPower");
  if (c > 25.5 || c < 8) {
    c = 12;
    pens.SetInt("LaserPower", 12);
  }
  const auto supply = static_cast<std::int32_t>(c * 10);
  const double f = pens.GetFloat("QFrequency");
  std::int32_t period = 0, width = 0;
  if (f < 1) {
    pens.SetInt("QFrequency", 0);
  } else {
    period = static_cast<std::int32_t>(2000000 / f);
    width = static_cast<std::int32_t>(2 * pens.GetFloat("PulseOcuS"));
    if (width < 1) {
      width = static_cast<std::int32_t>(period * 0.01);
      pens.SetInt("PulseOcuS", width);
    } else if (width >= period) {
      width = static_cast<std::int32_t>(period * 0.99);
    }
  }
  SetPulseTiming(supply, period, width);
}

void AddDefaults(CParameterArray& pens) {
  for (const PenKeyDefault& d : kPenDefaults) pens.AddInt(d.key, d.value);
}

}  // namespace

CLayerMark::CLayerMark() : Pens(new CParameterArray("Pass0")) { AddDefaults(*Pens); }

CLayerMark::CLayerMark(const CParameterArray& parameters)
    : Pens(new CParameterArray(parameters)) {}

CLayerMark::~CLayerMark() {
  ClearSegments();
  delete Pens;
}

bool CLayerMark::ResetParameters(std::int32_t source) {
  Pens->SetSectionName("Pass0");
  if (source == 1 || source == 2) return Pens->LoadFromIni(kPenFile);
  for (const PenKeyDefault& d : kPenDefaults) Pens->SetInt(d.key, d.value);
  Pens->SetFloat("POnStepLong", 5.0);
  return true;
}

bool CLayerMark::SelectPen(std::int32_t pen) {
  if (pen < 0 || pen >= kPenCount) pen = 0;
  char section[16];
  std::snprintf(section, sizeof section, "Pass%d", static_cast<int>(pen));
  Pens->SetSectionName(section);
  if (!Pens->LoadFromIni(kPenFile)) {
    Pens->SetSectionName("Pass0");
    if (!Pens->LoadFromIni(kPenFile)) return false;
  }
  switch (ActiveDeviceType) {
    case kDeviceCo2:
      ProgramCo2(*Pens);
      break;
    case kDeviceFiber:
      ProgramFiber(*Pens);
      break;
    case kDeviceYag:
      ProgramYag(*Pens);
      break;
    default:
      break;
  }
  return true;
}

double CLayerMark::ArcStepAngle(const DBOX& box) const {
  const double step = Pens->GetFloat("POnStepLong") * UmPerCodeX;
  const double r = ((box.x1 - box.x0) / 2 + (box.y1 - box.y0) / 2) / 2;
  if (6.2831853071656 * r / step >= 4) return 0.96 * step / r;
  return 1.5707963267914;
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
