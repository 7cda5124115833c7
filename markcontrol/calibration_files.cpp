/*
 * Reads and writes calibration INI files whose one section [Pass0] holds the system parameter set.
 * ReadCalibrationFile walks the sixteen keys in enum order, filling defaults for keys that are
 * missing and stopping at the first value that is not a number. HoldCalibrationValues then applies
 * those values over a base set, runs HoldCalibrationLimits and copies held values back, returning
 * the keys to report. SaveWholeSet writes the set into a temporary copy of the file and replaces
 * the original with the copy's contents.
 */
#include "markcontrol/calibration_files.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <string>

#include "platform/win/winpath.h"

namespace {

bool IsIntegerKey(int key) {
  // These four keys are parsed as integers, so "1.5" is refused for them.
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
  // Non-finite results are refused, so no infinity or NaN enters a value.
  return TryStrToFloat(text, value) && std::isfinite(value);
}

}  // namespace

const char* CalibrationKeyName(int key) {
  // A key outside the enum gives "".
  return key >= 0 && key < kCalibrationKeyCount ? kCalibrationKeys[key].Name() : "";
}

CalibrationValues ReadCalibrationFile(const AnsiString& path) {
  CalibrationValues read;
  const TIniFile ini(path);
  const AnsiString section = "Pass0";
  // A file that holds none of the keys (no factory default stored yet) has nothing to load.
  if (std::none_of(std::begin(kCalibrationKeys), std::end(kCalibrationKeys),
                   [&](SystemIniKey key) { return ini.ValueExists(section, key.Name()); }))
    return read;
  for (int key = 0; key < kCalibrationKeyCount; ++key) {
    const char* name = kCalibrationKeys[key].Name();
    const AnsiString text = ini.ReadString(section, name, "");
    // A missing or empty key takes its default, is listed as lacking, and still counts as usable.
    if (text.empty()) {
      read.value[key] = SystemParameterDefault(kCalibrationKeys[key]);
      read.lacking.push_back(name);
      read.usable = key + 1;
      continue;
    }
    if (!ParseValue(key, text, read.value[key])) {
      // A bad MarkMaxXVol leaves usable 0 and no bad key. Otherwise, for example, keys 0 to 4 good
      // and key 5 "abc" give usable 5 and badKey "AberrationAdAX".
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

std::vector<std::string> HoldCalibrationValues(CalibrationValues& read,
                                               const SystemParameterArray& base) {
  SystemParameterArray set(base);
  // Only keys the read reached overwrite base; the rest keep base's values.
  for (int key = 0; key < read.usable; ++key) set.SetFloat(kCalibrationKeys[key], read.value[key]);
  // The real sizes are read from MarkMaxX and MarkMaxY; the dialog writes them as the scan
  // sizes too, which the hold measures them by.
  if (read.Has(ckMarkMaxX)) set.SetFloat("ScanActualSizeX", read.value[ckMarkMaxX]);
  if (read.Has(ckMarkMaxY)) set.SetFloat("ScanActualSizeY", read.value[ckMarkMaxY]);
  std::vector<std::string> named = read.lacking;
  for (const std::string& name : HoldCalibrationLimits(set)) {
    const auto* at = std::find_if(std::begin(kCalibrationKeys), std::end(kCalibrationKeys),
                                  [&](SystemIniKey key) { return name == key.Name(); });
    // A held name that is not a calibration key yields kCalibrationKeyCount, which Has never
    // accepts, so it is skipped.
    const int key = static_cast<int>(at - std::begin(kCalibrationKeys));
    if (!read.Has(static_cast<CalibrationKey>(key))) continue;
    read.value[key] = set.GetFloat(kCalibrationKeys[key]);
    // Lacking keys come first, and each name is listed once.
    if (std::find(named.begin(), named.end(), name) == named.end()) named.push_back(name);
  }
  return named;
}

bool SaveWholeSet(SystemParameterArray& set, const AnsiString& path) {
  const AnsiString copy = path + ".~kzt";
  std::string old;
  // An existing file that cannot be read ends the save before anything is written. A missing file
  // starts from empty text.
  if (FileExists(path) && !win::ReadWholeFile(path, old)) return false;
  std::string written;
  const bool ok = win::WriteFileAtomic(copy, old) && set.SaveToIni(copy, -1) &&
                  win::ReadWholeFile(copy, written) && win::WriteFileAtomic(path, written);
  // The temporary copy is removed whether or not the save succeeded.
  std::remove(win::ResolvePath(copy).c_str());
  return ok;
}
