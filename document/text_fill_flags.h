// Two system settings the text and fill geometry reads. The system parameter set fills them
// in when it is applied; until then they hold their defaults.
#pragma once

#include "platform/win/wintypes.h"

// 1: every second hatch line of a fill runs the other way (a zigzag).
extern WORD FillTypeFlag;
// Non-zero: label texts and character-by-character axis marking space characters equally.
extern WORD MonoSpaceFlag;
