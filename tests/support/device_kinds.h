// The device kinds as the tests take them: from the table of sources, so a new kind's row
// puts it into every suite that runs on each kind.
#pragma once

#include <vector>

#include "marking/laser_source.h"

namespace testsupport {

// Every device type with a source, as ints (the type of the suites' parameters).
inline std::vector<int> EveryDeviceType() {
  const std::vector<BYTE> types = DeviceTypesWithSource();
  return {types.begin(), types.end()};
}

}  // namespace testsupport
