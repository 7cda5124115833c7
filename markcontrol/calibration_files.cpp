#include "markcontrol/calibration_files.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <string>

#include "document/parameter_array.h"
#include "marking/system_parameters.h"
#include "platform/win/winpath.h"

namespace {

constexpr const char* kKeyNames[kCalibrationKeyCount] = {
    "MarkMaxXVol",     "MarkMaxYVol",     "MarkMaxX",         "MarkMaxY",
    "AberrationAdPower", "AberrationAdAX", "AberrationAdAX1", "AberrationAdAY",
    "AberrationAdAY1", "LinearAdPower",   "AberrationGrAX",   "AberrationGrAX1",
    "AberrationGrAY",  "AberrationGrAY1", "LinearAdAX",       "LinearAdAY"};

bool IsIntegerKey(int key) {
  return key == ckMarkMaxXVol || key == ckMarkMaxYVol || key == ckAberrationAdPower ||
         key == ckLinearAdPower;
}

bool ParseValue(int key, const AnsiString& text, double& value) {
  if (IsIntegerKey(key)) {
    int n = 0;
    if (!TryStrToInt(text, n)) return false;
    value = n;
    return true;
  }
  return TryStrToFloat(text, value) && std::isfinite(value);
}

}  // namespace

const char* CalibrationKeyName(int key) {
  return key >= 0 && key < kCalibrationKeyCount ? kKeyNames[key] : "";
}

CalibrationValues ReadCalibrationFile(const AnsiString& path) {
  CalibrationValues read;
  const TIniFile ini(path);
  const AnsiString section = "Pass0";
  for (int key = 0; key < kCalibrationKeyCount; ++key) {
    const char* name = kKeyNames[key];
    if (!ini.ValueExists(section, name)) {
      // Without a range there is nothing to load.
      if (key == ckMarkMaxXVol) return read;
      read.value[key] = SystemParameterDefault(name);
      read.usable = key + 1;
      continue;
    }
    const AnsiString text = ini.ReadString(section, name, "");
    if (!ParseValue(key, text, read.value[key])) {
      if (key != ckMarkMaxXVol) {
        read.badKey = name;
        read.badText = text;
      }
      return read;
    }
    read.usable = key + 1;
  }
  return read;
}

std::vector<std::string> HoldCalibrationValues(CalibrationValues& read, const CParameterArray& base) {
  CParameterArray set(base);
  for (int key = 0; key < read.usable; ++key) set.SetFloat(kKeyNames[key], read.value[key]);
  // The real sizes are read from MarkMaxX and MarkMaxY; the dialog writes them as the scan
  // sizes too, which the hold measures them by.
  if (read.Has(ckMarkMaxX)) set.SetFloat("ScanActualSizeX", read.value[ckMarkMaxX]);
  if (read.Has(ckMarkMaxY)) set.SetFloat("ScanActualSizeY", read.value[ckMarkMaxY]);
  std::vector<std::string> held;
  for (const std::string& name : HoldCalibrationLimits(set)) {
    const auto* at = std::find(std::begin(kKeyNames), std::end(kKeyNames), name);
    const int key = static_cast<int>(at - std::begin(kKeyNames));
    if (!read.Has(static_cast<CalibrationKey>(key))) continue;
    read.value[key] = set.GetFloat(name.c_str());
    held.push_back(name);
  }
  return held;
}

bool SaveWholeSet(CParameterArray& set, const AnsiString& path) {
  const AnsiString copy = path + ".~kzt";
  std::string old;
  if (FileExists(path) && !win::ReadWholeFile(path, old)) return false;
  std::string written;
  const bool ok = win::WriteFileAtomic(copy, old) && set.SaveToIni(copy, -1) &&
                  win::ReadWholeFile(copy, written) && win::WriteFileAtomic(path, written);
  std::remove(win::ResolvePath(copy).c_str());
  return ok;
}
