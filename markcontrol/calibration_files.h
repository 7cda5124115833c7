// Calibration files (.kzt) and the factory-default file "DefaultSystem.Ini": INI text with
// one section [Pass0] holding the whole system parameter set. Saving replaces the file in
// one step; loading reads back the sixteen calibration keys.
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/vcl.h"

class CParameterArray;

// The keys loading reads, in the order it reads them.
enum CalibrationKey {
  ckMarkMaxXVol, ckMarkMaxYVol, ckMarkMaxX, ckMarkMaxY, ckAberrationAdPower,
  ckAberrationAdAX, ckAberrationAdAX1, ckAberrationAdAY, ckAberrationAdAY1, ckLinearAdPower,
  ckAberrationGrAX, ckAberrationGrAX1, ckAberrationGrAY, ckAberrationGrAY1, ckLinearAdAX,
  ckLinearAdAY, kCalibrationKeyCount
};
const char* CalibrationKeyName(int key);

struct CalibrationValues {
  // How many keys, from the first, have a value: all of them for a sound file; none when
  // MarkMaxXVol is missing or no number (or there is no file); up to the first value that
  // is no number otherwise.
  int usable = 0;
  double value[kCalibrationKeyCount] = {};
  // The value that ended the read early (MarkMaxXVol aside): its key and text.
  AnsiString badKey, badText;
  bool Has(CalibrationKey key) const { return key < usable; }
};

// Reads [Pass0] of the file (a system path). A key the file lacks takes the value the
// system parameter set starts with. The four mode and range keys are integers, the others
// decimal numbers; a value that is not a finite number stops the read.
CalibrationValues ReadCalibrationFile(const AnsiString& path);

// Holds the values read to the limits start-up holds System.Ini's calibration keys to
// (HoldCalibrationLimits), taking base's values for the keys the read did not reach. Returns
// the keys held, each of which now has its default (a real size: the scan size).
std::vector<std::string> HoldCalibrationValues(CalibrationValues& read, const CParameterArray& base);

// Writes the whole set as its section of the file at path (a system path) plus "SaveTime",
// keeping the file's other sections: the set is written into a copy, which then replaces the
// file in one rename. False, with the file as it was, when anything could not be written.
bool SaveWholeSet(CParameterArray& set, const AnsiString& path);
