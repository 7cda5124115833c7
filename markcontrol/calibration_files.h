// Calibration files (.kzt) and the factory-default file "DefaultSystem.Ini": INI text with
// one section [Pass0] holding the whole system parameter set. Saving replaces the file in
// one step; loading reads back the sixteen calibration keys.
#pragma once

#include <string>
#include <vector>

#include "marking/system_parameters.h"
#include "platform/vcl/vcl.h"

// The keys loading reads, in the order it reads them.
enum CalibrationKey {
  ckMarkMaxXVol, ckMarkMaxYVol, ckMarkMaxX, ckMarkMaxY, ckAberrationAdPower,
  ckAberrationAdAX, ckAberrationAdAX1, ckAberrationAdAY, ckAberrationAdAY1, ckLinearAdPower,
  ckAberrationGrAX, ckAberrationGrAX1, ckAberrationGrAY, ckAberrationGrAY1, ckLinearAdAX,
  ckLinearAdAY, kCalibrationKeyCount
};
inline constexpr SystemIniKey kCalibrationKeys[kCalibrationKeyCount] = {
    "MarkMaxXVol",     "MarkMaxYVol",     "MarkMaxX",        "MarkMaxY",
    "AberrationAdPower", "AberrationAdAX", "AberrationAdAX1", "AberrationAdAY",
    "AberrationAdAY1", "LinearAdPower",   "AberrationGrAX",  "AberrationGrAX1",
    "AberrationGrAY",  "AberrationGrAY1", "LinearAdAX",      "LinearAdAY"};
const char* CalibrationKeyName(int key);

struct CalibrationValues {
  // How many keys, from the first, have a value: all of them for a sound file; none when
  // the file holds none of the keys (or there is no file) or MarkMaxXVol is no number; up to
  // the first value that is no number otherwise.
  int usable = 0;
  double value[kCalibrationKeyCount] = {};
  // The keys the file lacks or leaves empty, in the order read; each has its default.
  std::vector<std::string> lacking;
  // The value that ended the read early (MarkMaxXVol aside): its key and text.
  AnsiString badKey, badText;
  bool Has(CalibrationKey key) const { return key < usable; }
};

// Reads [Pass0] of the file (a system path). A key the file lacks or leaves empty takes the
// value the system parameter set starts with, as at start-up, and is named in lacking. The
// four mode and range keys are integers, the others decimal numbers; a value that is not a
// finite number stops the read.
CalibrationValues ReadCalibrationFile(const AnsiString& path);

// Holds the values read to the limits start-up holds System.Ini's calibration keys to
// (HoldCalibrationLimits), taking base's values for the keys the read did not reach. Returns
// the keys to name in the load's box: those lacking, then those held, each of which now has
// its default (a real size: the scan size).
std::vector<std::string> HoldCalibrationValues(CalibrationValues& read,
                                               const SystemParameterArray& base);

// Writes the whole set as its section of the file at path (a system path) plus "SaveTime",
// keeping the file's other sections: the set is written into a copy, which then replaces the
// file in one rename. False, with the file as it was, when anything could not be written.
bool SaveWholeSet(SystemParameterArray& set, const AnsiString& path);
