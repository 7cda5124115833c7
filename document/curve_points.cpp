/*
 * Out-of-line members of CurvePoints. The three assignment operators copy through assign, and
 * insert and erase shift the tail with memmove inside data_. Grow is the only place that takes
 * heap storage, and it counts each such growth in one process-wide counter that HeapGrowths reads.
 * LendStorage hands lent storage over only while the points are empty.
 */
#include "document/curve_points.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {
// Relaxed ordering is enough because the counter is only a tally and orders no other memory.
std::atomic<std::uint64_t> heapGrowths{0};
}  // namespace

std::uint64_t CurvePoints::HeapGrowths() noexcept {
  return heapGrowths.load(std::memory_order_relaxed);
}

CurvePoints& CurvePoints::operator=(const CurvePoints& source) {
  if (this != &source) assign(source.begin(), source.end());
  return *this;
}

CurvePoints& CurvePoints::operator=(std::initializer_list<double> values) {
  assign(values.begin(), values.end());
  return *this;
}

CurvePoints& CurvePoints::operator=(const std::vector<double>& values) {
  assign(values.data(), values.data() + values.size());
  return *this;
}

void CurvePoints::LendStorage(double* storage, std::size_t capacity) noexcept {
  // A lend is ignored on non-empty points, on an offer no larger than the present capacity (so
  // four inline doubles are never swapped for four lent ones), or above kMaxSize.
  if (size_ != 0 || capacity <= capacity_ || capacity > kMaxSize) return;
  // ReleaseHeap clears heap_, so the lent storage is never deleted here.
  ReleaseHeap();
  data_ = storage;
  capacity_ = static_cast<std::uint32_t>(capacity) & kMaxSize;
}

void CurvePoints::resize(std::size_t n, double value) {
  reserve(n);
  // Only the new tail is written; shrinking just lowers size_.
  if (n > size_) std::fill(data_ + size_, data_ + n, value);
  size_ = static_cast<std::uint32_t>(n);
}

void CurvePoints::assign(std::size_t n, double value) {
  size_ = 0;
  resize(n, value);
}

CurvePoints::iterator CurvePoints::insert(const_iterator pos, const double* first,
                                          const double* last) {
  const auto at = static_cast<std::size_t>(pos - data_);
  const auto n = static_cast<std::size_t>(last - first);
  // Size 4 at capacity 4 inserting 1 calls Grow(8).
  if (size_ + n > capacity_) Grow(std::max(size_ + n, 2 * std::size_t{capacity_}));
  std::memmove(data_ + at + n, data_ + at, (size_ - at) * sizeof(double));
  if (n) std::memcpy(data_ + at, first, n * sizeof(double));
  size_ += static_cast<std::uint32_t>(n);
  return data_ + at;
}

CurvePoints::iterator CurvePoints::erase(const_iterator first, const_iterator last) noexcept {
  const auto at = static_cast<std::size_t>(first - data_);
  const auto n = static_cast<std::size_t>(last - first);
  std::memmove(data_ + at, data_ + at + n, (size_ - at - n) * sizeof(double));
  size_ -= static_cast<std::uint32_t>(n);
  return data_ + at;
}

bool CurvePoints::Equal(const CurvePoints& a, const double* b, std::size_t n) noexcept {
  return a.size_ == n && std::equal(a.data_, a.data_ + n, b);
}

void CurvePoints::Grow(std::size_t n) {
  if (n > kMaxSize) throw std::length_error("curve points");
  // Pushing one point at a time doubles, as a vector does.
  const std::size_t capacity =
      std::min(kMaxSize, std::max(n, size_ + 1 == n ? 2 * std::size_t{capacity_} : n));
  auto* storage = static_cast<double*>(::operator new(capacity * sizeof(double)));
  heapGrowths.fetch_add(1, std::memory_order_relaxed);
  // The copy must precede ReleaseHeap, since data_ may be the old heap block.
  if (size_) std::memcpy(storage, data_, std::size_t{size_} * sizeof(double));
  ReleaseHeap();
  data_ = storage;
  capacity_ = static_cast<std::uint32_t>(capacity) & kMaxSize;
  heap_ = 1;
}
