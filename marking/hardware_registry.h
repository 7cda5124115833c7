// The installation's hardware description, kept as text values under
// HKEY_LOCAL_MACHINE\Software\KVL\Hardware: read once at start-up into run-time globals,
// every missing value created with "0". The service panel changes them through the two
// general operations.
#pragma once

#include <cstdint>

#include "platform/win/wintypes.h"

// Values of LoadHardwareRegistry.
extern std::int32_t DeviceType;
extern std::int32_t YagSubType;
extern BYTE AdjustPlsWidth;
extern double CurrChangeStep;
extern double CurrWaitTime;
extern std::int32_t MinimumStepDelay;
extern std::int32_t AnglePartStep;
extern BYTE MenuPrjInit;
extern BYTE MenuMoniHardware;
extern BYTE bMenuPreview;
extern BYTE HardwareShortInfo;

// Stepper outputs of LoadRegistrySettings(1) (PlsNum and PlsWidth are system parameters).
extern std::int32_t MotorPls;
extern std::int32_t MotorDir;
extern WORD MotorAdd;

// The port used when MotorAdd names no port of the board.
inline constexpr WORD kDefaultMotorPort = 0x2A9;

// Reads "Software\KVL\<subKey>" <valueName>; a missing or empty value is written with
// defaultText, which is returned. Empty when the key can neither be opened nor created.
AnsiString ReadRegistryDefault(const AnsiString& subKey, const AnsiString& valueName,
                               const AnsiString& defaultText);
// Writes the value (creating the key); a key that cannot be opened is skipped silently.
void WriteRegistryValue(const AnsiString& subKey, const AnsiString& valueName,
                        const AnsiString& text);

void LoadHardwareRegistry();
// 0: LoadHardwareRegistry; 1: the stepper outputs; anything else does nothing.
void LoadRegistrySettings(int which);
