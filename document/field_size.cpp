#include "document/field_size.h"

// 110 mm by 110 mm, the default field.
std::int32_t FieldWidthUm = 110000;
std::int32_t FieldHeightUm = 110000;
