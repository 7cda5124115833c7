// Curved-surface marking entries; the rotary-axis marking they stand for is still to come,
// so a curved-surface run marks nothing yet.
#include "marking/layer_mark.h"

std::int64_t CLayerMark::MarkDocumentIndexed(CLayData*) { return 0; }

std::int64_t CLayerMark::MarkDocumentSmart(CLayData*) { return 0; }
