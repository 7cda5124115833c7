// The values a layer's globals have when the test program starts, taken before main() and
// put back before each test, so no test inherits what an earlier one left and the start
// values are written only once, where the globals are defined.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace testsupport {

class StartValues {
 public:
  // Keeps the global's present value. Take them at static initialisation: globals of plain
  // types are constant-initialised, so they hold their start values by then. Strings and
  // lists may be initialised later: reset those by hand.
  template <typename T>
  StartValues& Keep(T& global) {
    restores_.push_back([&global, start = global] { global = start; });
    return *this;
  }
  template <typename T, std::size_t N>
  StartValues& Keep(T (&global)[N]) {
    std::vector<T> start(global, global + N);
    restores_.push_back([&global, start] { std::copy(start.begin(), start.end(), global); });
    return *this;
  }
  void Restore() const {
    for (const auto& restore : restores_) restore();
  }

 private:
  std::vector<std::function<void()>> restores_;
};

}  // namespace testsupport
