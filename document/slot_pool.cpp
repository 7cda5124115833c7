/*
 * Hands out fixed-size slots carved from pages got through MapHugeBlock, reusing freed ones from a
 * list threaded through their first bytes; other sizes go to the global operator new and delete.
 */
#include "document/slot_pool.h"

#include <sys/mman.h>

#include <new>

#include "document/curve_arena.h"

// A slot holds at least the free-list link and is rounded up to 64: 40 bytes gives 64, and 3
// bytes, raised to a pointer's size, also gives 64.
SlotPool::SlotPool(std::size_t bytes)
    : bytes_(bytes),
      slotBytes_(RoundUp(bytes < sizeof(void*) ? sizeof(void*) : bytes, kSlotAlign)),
      pageBytes_(RoundUp(slotBytes_, kHugePageBytes)) {}

SlotPool::~SlotPool() {
  for (void* page : pages_) munmap(page, pageBytes_);
}

void* SlotPool::Allocate(std::size_t bytes) {
  if (bytes != bytes_) return ::operator new(bytes);
  std::lock_guard<std::mutex> lock(mutex_);
  if (void* slot = freed_) {
    freed_ = *static_cast<void**>(slot);
    return slot;
  }
  // Null cursor and limit make the very first call map a page.
  if (static_cast<std::size_t>(limit_ - cursor_) < slotBytes_) {
    pages_.reserve(pages_.size() + 1);  // a failure here leaves no page unrecorded
    cursor_ = static_cast<char*>(MapHugeBlock(pageBytes_));
    limit_ = cursor_ + pageBytes_;
    pages_.push_back(cursor_);
  }
  void* slot = cursor_;
  cursor_ += slotBytes_;
  return slot;
}

void SlotPool::Free(void* place, std::size_t bytes) noexcept {
  if (!place) return;
  if (bytes != bytes_) {
    ::operator delete(place);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  *static_cast<void**>(place) = freed_;
  freed_ = place;
}
