// The one-object-per-pen collection of the plot importers: pen objects are created in the
// active document when a pen is first used and, at the end, those that got curves are
// selected and the others deleted, each found by identity (deleting renumbers the rest).
#pragma once

#include <array>
#include <cstdint>

class CObjectData;

class PenObjects {
 public:
  // The pen's object, created on first use (PenIndex and the pen's colour); null when it
  // cannot be created (no document, or the list is full: the limit's box says so).
  CObjectData* Get(std::int32_t pen);
  // Selects each pen object with curves and deletes the others.
  void Finish();

 private:
  std::array<CObjectData*, 7> objects_{};
};

// A pen number as the importers take it: outside 0 to 6 it is pen 0.
inline std::int32_t ImportPen(long long pen) { return pen >= 0 && pen <= 6 ? static_cast<std::int32_t>(pen) : 0; }
