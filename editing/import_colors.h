// The class library's sky blue, the colour of the import dialogs.
#pragma once

#include "platform/vcl/vcl_graphics.h"

inline constexpr TColor clSkyBlue = 0xF0CAA6;
