// The slot pool the document's objects live in, driven directly: release builds put every
// object there, while the sanitizer builds give objects to the heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "document/object_data.h"
#include "document/slot_pool.h"

namespace {

constexpr std::size_t kObjectBytes = sizeof(CObjectData);

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Fills a slot's bytes with a mark of n, and tells whether they still hold it.
void Stamp(void* slot, std::size_t bytes, std::uint32_t n) {
  auto* words = static_cast<std::uint32_t*>(slot);
  for (std::size_t i = 0; i < bytes / sizeof(std::uint32_t); ++i) words[i] = n * 2654435761u + i;
}
bool HoldsStamp(const void* slot, std::size_t bytes, std::uint32_t n) {
  const auto* words = static_cast<const std::uint32_t*>(slot);
  for (std::size_t i = 0; i < bytes / sizeof(std::uint32_t); ++i)
    if (words[i] != n * 2654435761u + i) return false;
  return true;
}

TEST(SlotPool, FreshSlotsLieSideBySideAlignedAndTheLastFreedComesBackFirst) {
  SlotPool pool(kObjectBytes);
  ASSERT_GE(pool.SlotBytes(), kObjectBytes);
  void* a = pool.Allocate(kObjectBytes);
  void* b = pool.Allocate(kObjectBytes);
  void* c = pool.Allocate(kObjectBytes);
  for (void* p : {a, b, c}) EXPECT_EQ(Address(p) % SlotPool::kSlotAlign, 0u);
  EXPECT_EQ(Address(b) - Address(a), pool.SlotBytes());
  EXPECT_EQ(Address(c) - Address(b), pool.SlotBytes());
  Stamp(a, kObjectBytes, 1), Stamp(b, kObjectBytes, 2), Stamp(c, kObjectBytes, 3);
  EXPECT_TRUE(HoldsStamp(a, kObjectBytes, 1) && HoldsStamp(c, kObjectBytes, 3));

  pool.Free(b, kObjectBytes);
  pool.Free(a, kObjectBytes);
  EXPECT_TRUE(HoldsStamp(c, kObjectBytes, 3)) << "a free wrote outside its slot";
  EXPECT_EQ(pool.Allocate(kObjectBytes), a);
  EXPECT_EQ(pool.Allocate(kObjectBytes), b);
  EXPECT_EQ(Address(pool.Allocate(kObjectBytes)), Address(c) + pool.SlotBytes());
}

// Past the first page: every slot distinct, none overlapping another, each keeping what
// was written into it; freed all, the same slots serve again without a new page.
TEST(SlotPool, GrowsOntoFreshPagesAndReusesEverySlotFreed) {
  SlotPool pool(kObjectBytes);
  const std::size_t count = 2 * (pool.PageBytes() / pool.SlotBytes()) + 3;
  std::vector<void*> slots;
  for (std::size_t i = 0; i < count; ++i) {
    slots.push_back(pool.Allocate(kObjectBytes));
    ASSERT_EQ(Address(slots.back()) % SlotPool::kSlotAlign, 0u) << "slot " << i;
    Stamp(slots.back(), kObjectBytes, static_cast<std::uint32_t>(i));
  }
  for (std::size_t i = 0; i < count; ++i)
    ASSERT_TRUE(HoldsStamp(slots[i], kObjectBytes, static_cast<std::uint32_t>(i))) << "slot " << i;
  std::vector<std::uintptr_t> sorted;
  for (void* p : slots) sorted.push_back(Address(p));
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 1; i < count; ++i)
    ASSERT_GE(sorted[i] - sorted[i - 1], pool.SlotBytes()) << "slots overlap";

  for (void* p : slots) pool.Free(p, kObjectBytes);
  std::set<void*> again;
  for (std::size_t i = 0; i < count; ++i) again.insert(pool.Allocate(kObjectBytes));
  EXPECT_EQ(again, std::set<void*>(slots.begin(), slots.end()));
}

// Pieces of another size live on the heap and go back to it, never into the free slots;
// the sanitizer sees one given to the wrong place.
TEST(SlotPool, OtherSizesGoToTheHeapAndNullIsIgnored) {
  SlotPool pool(kObjectBytes);
  void* slot = pool.Allocate(kObjectBytes);
  pool.Free(slot, kObjectBytes);  // the one free slot
  const std::size_t others[] = {1, kObjectBytes - 8, kObjectBytes + 8, 4 * kObjectBytes};
  for (const std::size_t bytes : others) {
    void* piece = pool.Allocate(bytes);
    ASSERT_NE(piece, nullptr);
    std::memset(piece, 0x5a, bytes);
    pool.Free(piece, bytes);
    void* next = pool.Allocate(kObjectBytes);
    EXPECT_EQ(next, slot) << bytes << " bytes went into the free slots";
    pool.Free(next, kObjectBytes);
  }
  pool.Free(nullptr, kObjectBytes);
  EXPECT_EQ(pool.Allocate(kObjectBytes), slot);
}

// Several threads taking and freeing slots at once: none is handed out twice.
TEST(SlotPool, ThreadsNeverShareASlot) {
  SlotPool pool(kObjectBytes);
  std::atomic<int> clashes{0};
  std::vector<std::thread> threads;
  for (std::uint32_t t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      void* held[8];
      for (std::uint32_t round = 0; round < 500; ++round) {
        for (std::uint32_t k = 0; k < 8; ++k) {
          held[k] = pool.Allocate(kObjectBytes);
          Stamp(held[k], kObjectBytes, (t << 24) | (round << 4) | k);
        }
        std::this_thread::yield();
        for (std::uint32_t k = 0; k < 8; ++k) {
          if (!HoldsStamp(held[k], kObjectBytes, (t << 24) | (round << 4) | k)) ++clashes;
          pool.Free(held[k], kObjectBytes);
        }
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(clashes.load(), 0);
}

}  // namespace
