// The curved-surface side of the general settings: the named parameter sets kept as
// sections of "INI\SETTINGS.INI", and how the page's values become the run-time values of
// the rotary axis and the curved-surface marking modes. The form's handlers live in
// curved_settings.cpp too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/vcl.h"

class CParameterArray;

// The correction factor of the page; only the ZScale of a close takes it.
extern double CvScaleFactor;

// The settings file of the sets; its "COM" and manual-trimming sections belong to others.
inline constexpr char kCurvedSettingsFile[] = "SETTINGS.INI";
// The sections of the settings file that are not curved-surface sets (any letter case).
bool IsReservedSettingsSection(const AnsiString& name);

// The eleven keys of a set with their defaults, added to the set (keys it has keep theirs).
void AddCurvedKeys(CParameterArray& set);
// All eleven keys back at their defaults.
void ResetCurvedKeys(CParameterArray& set);
// Loads the set's section of the settings file. In a section the file holds, each key it
// lacks or leaves empty takes its own default alone and is named in defaulted, and the load
// is whole; a section the file lacks (or one holding none of the set's keys) loads as
// CParameterArray::LoadFromIni does, not whole.
bool LoadCurvedSet(CParameterArray& set, std::vector<std::string>& defaulted);
// A diameter, pulse speed, settling delay or continuous speed of a loaded set outside what its
// field takes goes back to its default; returns the keys that did.
std::vector<std::string> HoldCurvedKeys(CParameterArray& set);

// The page's values as they apply, each held to its key's limits (the defaults and limits
// are the keys', in curved_settings.cpp and marking/system_parameters.h).
struct CurvedFields {
  double diameter = 0;  // mm
  double scale = 0;     // correction factor
  std::int32_t homeMethod = 0;
  std::int32_t pulseFreq = 0;  // pulses per second
  std::int32_t delay = 0;      // µs after each rotary move
  std::int32_t lineSpeed = 0;  // continuous speed, mm/s
  std::int32_t lineDelay = 0;
  std::int32_t homeX = 0, homeY = 0;
  BYTE motorFlags = 0;  // CvCtrlFlag bits 0x01, 0x02, 0x04
};

// The close of the dialog: the values into the set, the rotary axis and ZScale (with the
// correction factor, along the axis that bit 0x04 names).
void StoreCurvedFields(CParameterArray& set, const CurvedFields& fields);
void ApplyCurvedRunTime(const CurvedFields& fields);
// OK of the dialog, after the field size is set: the rotary axis again, the continuous
// motion, and ZScale without the factor, along the axis of the mount bit 0x02.
void ApplyCurvedOnOk(const CurvedFields& fields);
