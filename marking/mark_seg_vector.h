// The precompiled step list of flat work: runs of output codes, already stepped and
// field-corrected, hung on each object in build order; marking a piece only writes them.
#pragma once

#include <cstdint>
#include <vector>

// What a run is: a jump with the laser off, or a mark run of a polyline segment.
inline constexpr std::int32_t kRunJump = 0;
inline constexpr std::int32_t kRunMark = 1;
inline constexpr std::int32_t kRunMarkLast = 3;  // last segment of a polyline, or a line

// A curve's runs and their codes share one piece of their object's step-list arena, so
// building a curve allocates once and the runs are never freed one by one.
class CMarkSegVector {
 public:
  CMarkSegVector() = default;
  CMarkSegVector(const CMarkSegVector&) = delete;
  CMarkSegVector& operator=(const CMarkSegVector&) = delete;

  // 32-bit: a run never drops points, however long its segment.
  std::uint32_t Count = 0;
  std::int32_t RunKind = kRunJump;
  // Count codes each, inside the run's block.
  const std::int32_t* X = nullptr;
  const std::int32_t* Y = nullptr;
  CMarkSegVector* Next = nullptr;
};

// Test seam: the next n runs are stored, the one after fails once as if memory ran out
// (negative: none fails).
void FailRunAllocationAfter(std::int32_t n);
