// Calibration files: the sixteen keys read back and held to the dialog's limits, then what
// the dialog derives from them (range codes, test squares, up-down limits) and the sketch
// drawn from them, all of which must stay defined for any value a file can hold.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/parameter_array.h"
#include "markcontrol/calibration_files.h"
#include "markcontrol/calibration_preview.h"
#include "markcontrol/scale_form.h"
#include "marking/system_parameters.h"
#include "tests/support/fuzz_support.h"

namespace {

void Check(bool condition, const char* what) {
  fuzzsupport::Check(condition, "calibration_file", what);
}

int AsPosition(double v) { return std::clamp(static_cast<int>(std::clamp(v, -1e6, 1e6)), -32768, 32767); }

// The keys at their defaults, as a freshly loaded system parameter set has them.
const SystemParameterArray& DefaultSet() {
  static const SystemParameterArray set;
  return set;
}

bool Within(const CalibrationValues& read, CalibrationKey key, double low, double high) {
  return !read.Has(key) || (read.value[key] >= low && read.value[key] <= high);
}

// A key the file lacks or leaves empty is read as its default and named once; what the hold
// leaves is what the dialog lets the operator set.
void CheckHeld(CalibrationValues read) {
  for (int key = 0; key < kCalibrationKeyCount; ++key) {
    const auto named = std::count(read.lacking.begin(), read.lacking.end(), CalibrationKeyName(key));
    Check(named <= 1, "a lacking key named once");
    Check(!named || (read.Has(static_cast<CalibrationKey>(key)) &&
                     read.value[key] == SystemParameterDefault(kCalibrationKeys[key])),
          "a lacking key read as its default");
  }
  Check(read.usable > 0 || read.lacking.empty(), "nothing lacking when nothing is read");
  const std::vector<std::string> named = HoldCalibrationValues(read, DefaultSet());
  for (const std::string& name : named)
    Check(std::count(named.begin(), named.end(), name) == 1, "each key named once in the box");
  Check(Within(read, ckMarkMaxXVol, 60000, 200000) && Within(read, ckMarkMaxYVol, 60000, 200000),
        "held ranges of 3 to 10 V");
  Check(Within(read, ckMarkMaxX, 1, 1000) && Within(read, ckMarkMaxY, 1, 1000), "held real sizes");
  Check(Within(read, ckAberrationAdPower, 2, 3) && Within(read, ckLinearAdPower, 1, 2), "held modes");
  for (CalibrationKey key : {ckAberrationAdAX, ckAberrationAdAX1, ckAberrationAdAY, ckAberrationAdAY1})
    Check(Within(read, key, -32767, 32767), "a held distortion within the range codes");
  for (CalibrationKey key : {ckLinearAdAX, ckLinearAdAY}) Check(Within(read, key, -3276, 3276), "a held linear term");
  for (CalibrationKey key : {ckAberrationGrAX, ckAberrationGrAX1, ckAberrationGrAY, ckAberrationGrAY1})
    Check(Within(read, key, -400, 400), "a held gradient");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = fuzzsupport::ProgramFolder();
  fuzzsupport::WriteProgramFile("fuzz.kzt", {reinterpret_cast<const char*>(data), size});
  const CalibrationValues read = ReadCalibrationFile(folder + "fuzz.kzt");
  Check(read.usable >= 0 && read.usable <= kCalibrationKeyCount, "usable within the keys");
  Check(read.badKey.empty() || read.usable < kCalibrationKeyCount, "a bad key ends the read");
  CheckHeld(read);
  if (!read.Has(ckMarkMaxYVol)) return 0;
  const double xVolt = read.value[ckMarkMaxXVol] * kVoltsPerRangeUnit;
  const double yVolt = read.value[ckMarkMaxYVol] * kVoltsPerRangeUnit;
  for (double volts : {xVolt, yVolt}) {
    const int code = RangeCodeRounded(volts);
    const std::int16_t limit = UpDownLimit(code);
    Check(limit != -32768, "a limit that negates within 16 bits");
    RangeCodeTruncated(volts);
    Check(TestSquareHalf(1, 1, volts) < kGalvoCodeMax, "a square stays inside the code space");
    RangeVoltsText(volts);
  }
  CalibrationSketch sketch;
  sketch.width = sketch.height = 297;  // the dialog's paint box
  sketch.xVolt = xVolt;
  sketch.yVolt = yVolt;
  if (read.Has(ckAberrationAdPower)) sketch.aberrationPower = static_cast<int>(read.value[ckAberrationAdPower]);
  if (read.Has(ckAberrationAdAX)) sketch.abAX = AsPosition(read.value[ckAberrationAdAX]);
  if (read.Has(ckAberrationAdAY)) sketch.abAY = AsPosition(read.value[ckAberrationAdAY]);
  if (read.Has(ckLinearAdPower)) sketch.linearPower = static_cast<int>(read.value[ckLinearAdPower]);
  if (read.Has(ckLinearAdAX)) sketch.liAX = AsPosition(read.value[ckLinearAdAX]);
  if (read.Has(ckLinearAdAY)) sketch.liAY = AsPosition(read.value[ckLinearAdAY]);
  TBitmap bitmap;
  bitmap.SetSize(sketch.width, sketch.height);
  PaintCalibrationSketch(*bitmap.Canvas, sketch, LayoutCalibrationFrame(sketch));
  return 0;
}
