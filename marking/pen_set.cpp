// The engine's pen operations (ResetParameters, SelectPen, ArcStepAngle) and every reading of
// a pen's values by the marking paths, side by side so that their differences stay visible.
#include "marking/pen_set.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "document/geometry.h"
#include "document/parameter_array.h"
#include "marking/engine_internal.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/marking_ui.h"
#include "marking/pen_limits.h"
#include "marking/system_parameters.h"

using namespace pen_key;

const PenKeyDefault kPenDefaults[kPenKeyCount] = {
    {kLaserPower, 80},      {kQFrequency, 20000},  {kPulseOcuS, 20},
    {kPOffStepLong, 100},   {kPOffDelayMid, 30},   {kPOnStepLong, 5},
    {kPLongJumpDelay, 100}, {kPOnDelayBef, 400},   {kPOnDelayMid, 30},
    {kPOnDelayEnd, 400},    {kBigAngleDelay, 400}, {kPlaserspeed, 200},
    {kPlaseroffspeed, 1500},
};

void AddPenDefaults(CParameterArray& pens) {
  for (const PenKeyDefault& d : kPenDefaults) pens.AddInt(d.key, d.value);
}

void PutBackPenDefaults(CParameterArray& pens) {
  for (const PenKeyDefault& d : kPenDefaults) pens.SetInt(d.key, d.value);
  pens.SetFloat(kPOnStepLong, 5.0);
}

std::int32_t PenOrFirst(std::int32_t pen) { return pen < 0 || pen >= kPenCount ? 0 : pen; }

// The bitmap mode's defaults of a new set; keys a pen set does not hold are among them.
constexpr PenKeyDefault kBitmapDefaults[] = {
    {"LaserPower", 13762},   {"QFrequency", 5000},    {"PulseOcuS", 20},
    {"GraphXMax", 100},      {"GraphYMax", 100},      {"GraphOriginX", 0},
    {"GraphOriginY", 0},     {"POffStepLong", 3},     {"POffDelayBef", 10000},
    {"POffDelayMid", 10000}, {"POffDelayEnd", 10000}, {"MultStepsFlag", 1},
    {"POnStepLong", 3},      {"POnDelayBef", 800},    {"PLaserOnDelay", 0},
    {"POnDelayMid", 600},    {"POnDelayEnd", 500},    {"BigAngleDelay", 500}};

void PutBackBitmapDefaults(CParameterArray& pens) {
  for (const PenKeyDefault& d : kBitmapDefaults) pens.SetInt(d.key, d.value);
}

namespace {

std::set<std::string> toldPenValues;

bool AtNewSetDefault(const PenValueHeld& h) {
  double was = 0;
  if (!TryStrToFloat(h.was, was)) return false;
  for (const PenKeyDefault& d : kPenDefaults)
    if (h.key == d.key) return was == d.value;
  return false;
}

void TellHeld(const std::vector<PenValueHeld>& held) {
  AnsiString lines;
  for (const PenValueHeld& h : held) {
    if (h.was == "0" || AtNewSetDefault(h)) continue;
    const std::string line = h.section + " " + h.key + "=" + h.was + " -> " + FloatToStr(h.now);
    if (!toldPenValues.insert(line).second) continue;
    lines += "\n" + line;
  }
  if (!lines.empty())
    marking_ui::ShowMessageBox(("参数文件中的值缺失、为空或超出允许范围，已自动复位：" + lines).c_str(),
                               "参数");
}

// What a key takes alone when its section lacks it: a bitmap set's from the bitmap defaults
// first. Null for a key neither table names.
const PenKeyDefault* OwnDefault(const std::string& key, bool bitmap) {
  if (bitmap)
    for (const PenKeyDefault& d : kBitmapDefaults)
      if (key == d.key) return &d;
  for (const PenKeyDefault& d : kPenDefaults)
    if (key == d.key) return &d;
  return nullptr;
}

}  // namespace

void ForgetToldPenValues() { toldPenValues.clear(); }

bool LoadPenFileSection(CParameterArray& pens, const char* file, const char* section, bool bitmap) {
  pens.SetSectionName(section);
  std::vector<std::string> lacking;
  const bool whole = pens.LoadFromIni(file, lacking);
  // A key the section lacks or leaves empty, and one whose text is no number (which every
  // reader would take as 0), takes its own default; a key without one keeps what it holds.
  std::vector<PenValueHeld> defaulted;
  const auto putDefault = [&](const std::string& key, const std::string& was) {
    const PenKeyDefault* d = OwnDefault(key, bitmap);
    if (!d) return;
    pens.SetInt(key, d->value);
    defaulted.push_back({pens.GetSectionName(), key, was, 0});
  };
  for (const std::string& key : lacking) putDefault(key, "");
  // Each line read once, not looked up again by its name: this runs at every pen change.
  for (int i = 0; i < pens.GetCount(); ++i) {
    const AnsiString& line = pens.Strings(i);
    const std::size_t eq = line.find('=');
    if (eq == AnsiString::npos || eq + 1 == line.size()) continue;
    const std::string text = line.substr(eq + 1);
    double v = 0;
    if (!TryStrToFloat(text, v)) putDefault(line.substr(0, eq), text);
  }
  // A bitmap set's laser values are the bitmap mode's own: no device kind holds them.
  const std::vector<PenValueHeld> held =
      HoldPenToLimits(pens, bitmap ? 0 : ActiveDeviceType, !whole && !bitmap);
  // Each told with the value it ends at, a default the kind then held (a YAG power) included.
  std::vector<PenValueHeld> told = defaulted;
  for (PenValueHeld& d : told) d.now = pens.GetFloat(d.key.c_str());
  told.insert(told.end(), held.begin(), held.end());
  TellHeld(told);
  return whole;
}

bool LoadPenSection(CParameterArray& pens, const char* section) {
  return LoadPenFileSection(pens, kPenFileName, section, false);
}

bool LoadPen(CParameterArray& pens, std::int32_t pen) {
  const std::string section = kPenSectionPrefix + std::to_string(PenOrFirst(pen));
  return LoadPenSection(pens, section.c_str()) || LoadPenSection(pens, kFirstPenSection);
}

void ProgramSourceForPen(CParameterArray& pens) { ActiveLaserSource().ProgramPen(pens); }

double PenArcStepAngle(const CParameterArray& pens, const DBOX& box) {
  const double step = pens.GetFloat(kPOnStepLong) * UmPerCodeX;
  const double r = ((box.x1 - box.x0) / 2 + (box.y1 - box.y0) / 2) / 2;
  if (6.2831853071656 * r / step >= 4) return 0.96 * step / r;
  return 1.5707963267914;
}

// ---- The engine's pen operations ----------------------------------------------------------

bool CLayerMark::ResetParameters(std::int32_t source) {
  if (source == 1 || source == 2) return LoadPenSection(*Pens, kFirstPenSection);
  Pens->SetSectionName(kFirstPenSection);
  PutBackPenDefaults(*Pens);
  return true;
}

bool CLayerMark::SelectPen(std::int32_t pen) {
  if (!LoadPen(*Pens, pen)) return false;
  ProgramSourceForPen(*Pens);
  return true;
}

double CLayerMark::ArcStepAngle(const DBOX& box) const { return PenArcStepAngle(*Pens, box); }

// ---- How each path reads the pen ----------------------------------------------------------

namespace engine {

std::int32_t StepOf(const CParameterArray& pens, const char* key) {
  const double v = std::trunc(pens.GetFloat(key));
  if (!(v >= 1)) return 1;
  return v > 65535 ? 65535 : static_cast<std::int32_t>(v);
}

namespace {
std::int64_t WaitOf(const CParameterArray& pens, const char* key) {
  return MicrosToTicks(pens.GetInt(key));
}
}  // namespace

PenTiming ReadPenTiming(const CParameterArray& pens) {
  PenTiming t;
  t.markStep = StepOf(pens, kPOnStepLong);
  t.jumpStep = StepOf(pens, kPOffStepLong);
  t.markWait = WaitOf(pens, kPOnDelayMid);
  t.jumpWait = WaitOf(pens, kPOffDelayMid);
  t.endWait = WaitOf(pens, kPOnDelayEnd);
  t.onWait = WaitOf(pens, kPOnDelayBef);
  t.longJumpWait = WaitOf(pens, kPLongJumpDelay);
  t.bigAngleWait = WaitOf(pens, kBigAngleDelay);
  return t;
}

PenSteps LoadPenSteps(const CParameterArray& current, std::int32_t pen) {
  CParameterArray pens(current);
  LoadPen(pens, pen);  // a partial load stays, as it does for SelectPen
  return {StepOf(pens, kPOnStepLong), StepOf(pens, kPOffStepLong)};
}

std::int64_t FirstPulseWait(const CParameterArray& pens) {
  std::int64_t f = pens.GetInt(kQFrequency);
  if (f < 1) f = 200;
  return f < 5000 ? MicrosToTicks(1000000 / f - 200) : 0;
}

RedLightJump ReadRedLightJump(const CParameterArray& pens) {
  RedLightJump j;
  j.waitUs = pens.GetInt(kPOffDelayMid);
  if (j.waitUs < 0) j.waitUs = 0;
  j.step = pens.GetInt(kPOffStepLong);
  if (j.step < 1) j.step = 1;
  return j;
}

}  // namespace engine
