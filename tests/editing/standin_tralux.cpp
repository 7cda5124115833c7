// A stand-in for the plot library: its readall writes hand-over files of one pen-2 stroke
// into the program folder, as the real library does after a conversion.
#include <cstdint>
#include <string>

#include "platform/win/winpath.h"

extern "C" __attribute__((visibility("default"))) std::int32_t readall() {
  const std::string folder = win::ProgramFolder();
  const bool written =
      win::WriteFileAtomic(folder + "temp.get", "P 100 100 0 0 3\n") &&
      win::WriteFileAtomic(folder + "temp.bin", "layer 2\nnext\n0 0\n100 100\nnext\n0 0\nend\n");
  return written ? 1 : 0;
}
