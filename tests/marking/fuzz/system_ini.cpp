// System.Ini at start-up: whatever the file holds, the waits, pulse times and counts the
// rotary axis and the runs take from it are within what the settings dialog lets the
// operator give, and the field and its scale stay usable.
#include <cmath>

#include "document/field_size.h"
#include "document/parameter_array.h"
#include "marking/system_parameters.h"
#include "tests/support/fuzz_support.h"

namespace {

void Check(bool condition, const char* what) {
  fuzzsupport::Check(condition, "system_ini", what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::ProgramFolder();
  fuzzsupport::WriteProgramFile("INI/System.Ini", {reinterpret_cast<const char*>(data), size});
  SystemParametersLoaded = false;
  LoadSystemParameters();
  Check(PlsWidth >= kShortestPulseWidthUs && PlsWidth <= kLongestPulseWidthUs, "PlsWidth held");
  Check(Delay >= 0 && Delay <= kLongestSettleDelayUs, "Delay held");
  Check(MarkRepeatCount >= 1 && MarkRepeatCount <= kMostPassesPerPiece, "mark_loops held");
  Check(PlsNum >= 1 && PlsNum <= kMostPulsesPerTurn, "PlsNum held");
  Check(WorkSize > 0 && WorkSize <= kLargestDiameterMm * 3.2, "WorkSize held");
  Check(qm_lspeed >= 1 && qm_lspeed <= 50, "qm_lspeed held");
  Check(GalvoSpanX >= 1 && GalvoSpanY >= 1, "a field of codes");
  Check(FieldWidthUm > 0 && FieldHeightUm > 0, "a field");
  Check(std::isfinite(MmPerCodeX) && std::isfinite(MmPerCodeY) && MmPerCodeX > 0 &&
            MmPerCodeY > 0,
        "a scale");
  Check(std::isfinite(ContPulsesPerCode) && ContStepMicros > 0, "continuous steps");
  delete SystemParameters;
  SystemParameters = nullptr;
  fuzzsupport::ClearProgramFolder();
  return 0;
}
