// Every benchmark runs with the heap settings the program makes when it starts.
#include "platform/win/winprocess.h"

namespace {
const bool kHeapAsInTheProgram = (win::KeepFreedHeapForReuse(), true);
}  // namespace
