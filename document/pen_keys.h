// The names of a pen's settings: its thirteen keys, the pen file and its sections, and
// where the drawing files' pen block holds each key. The pen engine above builds its pen
// sets on these (marking/pen_set.h); the document needs them for the pen block.
#pragma once

// The pen file in the program's INI folder: one section per pen, "Pass0" to "Pass6".
inline constexpr char kPenFileName[] = "LayerPaE.INI";
inline constexpr char kPenSectionPrefix[] = "Pass";
inline constexpr char kFirstPenSection[] = "Pass0";
inline constexpr int kPenCount = 7;
inline constexpr int kPenKeyCount = 13;

namespace pen_key {
inline constexpr char kLaserPower[] = "LaserPower";
inline constexpr char kQFrequency[] = "QFrequency";
inline constexpr char kPulseOcuS[] = "PulseOcuS";
inline constexpr char kPOffStepLong[] = "POffStepLong";
inline constexpr char kPOffDelayMid[] = "POffDelayMid";
inline constexpr char kPOnStepLong[] = "POnStepLong";
inline constexpr char kPLongJumpDelay[] = "PLongJumpDelay";
inline constexpr char kPOnDelayBef[] = "POnDelayBef";
inline constexpr char kPOnDelayMid[] = "POnDelayMid";
inline constexpr char kPOnDelayEnd[] = "POnDelayEnd";
inline constexpr char kBigAngleDelay[] = "BigAngleDelay";
// The two speeds are stored with the pen (pen file, pen block, pen dialog); marking
// does not read them.
inline constexpr char kPlaserspeed[] = "Plaserspeed";
inline constexpr char kPlaseroffspeed[] = "plaseroffspeed";
}  // namespace pen_key

// A word of the drawing files' pen block: the key it holds, whether saving reads the key
// as a float (truncated toward zero) and whether reading it back sets a float. Words 12
// and 14 hold no key.
struct PenBlockWord {
  int word;
  const char* key;
  bool getFloat;
  bool setFloat;
};

// In the order a read applies them.
inline constexpr PenBlockWord kPenBlockWords[kPenKeyCount] = {
    {3, pen_key::kLaserPower, false, false},     {4, pen_key::kQFrequency, false, false},
    {5, pen_key::kPulseOcuS, false, false},      {6, pen_key::kPOnStepLong, true, true},
    {2, pen_key::kPLongJumpDelay, false, false}, {7, pen_key::kPOnDelayBef, false, false},
    {8, pen_key::kPOnDelayMid, false, false},    {9, pen_key::kPOnDelayEnd, false, false},
    {10, pen_key::kBigAngleDelay, false, false}, {11, pen_key::kPOffStepLong, true, true},
    {13, pen_key::kPOffDelayMid, false, false},  {0, pen_key::kPlaserspeed, false, false},
    {1, pen_key::kPlaseroffspeed, true, false},
};
