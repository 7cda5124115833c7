// The document model's globals back at their start values before a test.
#pragma once

namespace testsupport {

// Frees the active document and the stroke-font list, puts ExePath, the view scale, the
// counter frequency, the field size and the current attributes back, and empties the
// generator and engine hook tables (each layer registers its own again).
void ResetDocumentGlobals();

}  // namespace testsupport
