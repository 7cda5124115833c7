// The one-object-per-pen collection of the plot importers: a pen's object is made when the
// pen is first used and kept outside the document while the file is read; at the end those
// that got curves go into the active document in the order they were made, selected, or,
// when the document cannot take them all, none does.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CObjectData;

class PenObjects {
 public:
  PenObjects();
  ~PenObjects();
  PenObjects(const PenObjects&) = delete;
  PenObjects& operator=(const PenObjects&) = delete;

  // The pen's object, made on first use (PenIndex and the pen's colour); null when it
  // cannot be made (no document, or no memory).
  CObjectData* Get(std::int32_t pen);
  // Appends and selects each pen object with curves. False, with the document unchanged,
  // when it would pass the object limit (the limit's box says so) or there is no document.
  bool Finish();

 private:
  std::array<CObjectData*, 7> objects_{};  // by pen
  std::vector<std::unique_ptr<CObjectData>> made_;  // in the order made
};

// A pen number as the importers take it: outside 0 to 6 it is pen 0.
inline std::int32_t ImportPen(long long pen) { return pen >= 0 && pen <= 6 ? static_cast<std::int32_t>(pen) : 0; }
