// Slots of one size carved from whole huge pages, a freed slot kept for the next: a large
// drawing's objects are made by the ten thousand at once (an undo, a load), and fresh
// memory in small pages cost a fault every third object. Safe to use from several threads.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

class SlotPool {
 public:
  // Slots for pieces of exactly bytes; other sizes go to the heap.
  explicit SlotPool(std::size_t bytes);
  SlotPool(const SlotPool&) = delete;
  SlotPool& operator=(const SlotPool&) = delete;
  // Unmaps the pages: no slot may be in use by then.
  ~SlotPool();

  // A slot when bytes is the pool's size (the last one freed, else a fresh one), else a
  // piece of the heap; bad_alloc when there is no memory.
  void* Allocate(std::size_t bytes);
  // Takes back what Allocate(bytes) gave; null is ignored.
  void Free(void* place, std::size_t bytes) noexcept;

  // Every slot starts at a multiple of this and takes a multiple of it.
  static constexpr std::size_t kSlotAlign = 64;
  std::size_t SlotBytes() const { return slotBytes_; }
  std::size_t PageBytes() const { return pageBytes_; }

 private:
  static constexpr std::size_t RoundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
  }

  const std::size_t bytes_;
  const std::size_t slotBytes_;
  const std::size_t pageBytes_;
  std::mutex mutex_;
  void* freed_ = nullptr;  // freed slots, linked through their first bytes
  char* cursor_ = nullptr;  // the fresh part of the latest page
  char* limit_ = nullptr;
  std::vector<void*> pages_;
};
