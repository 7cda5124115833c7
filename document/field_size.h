// The marking field in micrometres, which the alignments keep objects inside. The system
// parameter set fills these in when it is applied; until then they hold the default field.
#pragma once

#include <cstdint>

extern std::int32_t FieldWidthUm;
extern std::int32_t FieldHeightUm;
