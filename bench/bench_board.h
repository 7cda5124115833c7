// The simulated port board of the benchmarks: bound once from the program folder the
// benchmark lies in, with the function that empties its record.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "marking/hardware_libraries.h"
#include "marking/hardware_state.h"
#include "platform/win/winlib.h"
#include "platform/win/winpath.h"
#include "platform/winio/winio_api.h"

namespace bench {

inline winio::SimClearRecordFn BindBoard() {
  static const winio::SimClearRecordFn clear = [] {
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    setenv("BREVIX_PROGRAM_DIR", (folder.string() + "/").c_str(), 1);
    win::ResetProgramFolder();
    ActiveDeviceType = kDeviceYag;
    if (BindHardwareLibraries(1) != 0) std::abort();
    return reinterpret_cast<winio::SimClearRecordFn>(
        GetProcAddress(WinIoModule, "SimWinIo_ClearRecord"));
  }();
  return clear;
}

}  // namespace bench
