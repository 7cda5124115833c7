// The progress an import or a move of an object's curves reports. The window side passes
// one over its progress window's gauge; the model holds no widget.
#pragma once

#include <cstdint>

class ProgressMeter {
 public:
  ProgressMeter() = default;
  virtual ~ProgressMeter() = default;
  ProgressMeter(const ProgressMeter&) = delete;
  ProgressMeter& operator=(const ProgressMeter&) = delete;

  // The count of the whole work (the gauge may hold a larger minimum).
  virtual void SetTotal(std::int32_t total) = 0;
  // The count done so far (the gauge holds it at the total).
  virtual void SetDone(std::int32_t done) = 0;
};
