#include "document/curve_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

struct CurveArena::Block {
  Block* next;       // the block made after this one
  std::size_t size;  // usable bytes after the header
  char* Data();
  static constexpr std::size_t Header();
};

namespace {
// The first block is just the first request: most objects hold one curve.
constexpr std::size_t kFirstBlock = 0;
constexpr std::size_t kSecondBlock = 256;
constexpr std::size_t kMaxBlock = 32u << 20;
// From here on blocks are mapped in whole huge pages. Fresh memory is paid for by the page:
// a large drawing's hundreds of megabytes of points took a fault for every 4 KB, which cost
// more than making the points. Below it a block is an ordinary allocation, so that an
// object with few curves holds no huge page.
constexpr std::size_t kHugePage = kHugePageBytes;
static_assert(CurveArena::kLargest <= kMaxBlock);

constexpr std::size_t Aligned(std::size_t n) {
  return (n + CurveArena::kAlign - 1) & ~(CurveArena::kAlign - 1);
}

// Huge blocks given back, kept for the next large object (a reimport, the undo of a large
// drawing): their pages are already the process's and need no zeroing again. The kernel may
// still take them back under memory pressure (MADV_FREE); they then come back as fresh zero
// pages.
class HugeBlockCache {
 public:
  // A kept block of at least bytes (its size into bytes), or null.
  void* Take(std::size_t& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t best = blocks_.size();
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
      const bool fits = blocks_[i].bytes >= bytes;
      if (fits && (best == blocks_.size() || blocks_[i].bytes < blocks_[best].bytes)) best = i;
    }
    if (best == blocks_.size()) return nullptr;
    const Kept kept = blocks_[best];
    blocks_[best] = blocks_.back();
    blocks_.pop_back();
    held_ -= kept.bytes;
    bytes = kept.bytes;
    return kept.place;
  }
  // False when the block is not kept (the caller unmaps it).
  bool Give(void* place, std::size_t bytes) noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    if (held_ + bytes > kHeld || blocks_.size() == blocks_.capacity()) return false;
    madvise(place, bytes, MADV_FREE);
    blocks_.push_back({place, bytes});
    held_ += bytes;
    return true;
  }

 private:
  static constexpr std::size_t kHeld = std::size_t{1} << 30;
  struct Kept {
    void* place;
    std::size_t bytes;
  };
  std::mutex mutex_;
  std::vector<Kept> blocks_ = [] {
    std::vector<Kept> v;
    v.reserve(kHeld / kHugePage);
    return v;
  }();
  std::size_t held_ = 0;
};

HugeBlockCache& KeptHugeBlocks() {
  static HugeBlockCache* cache = new HugeBlockCache;  // outlives every object's arena
  return *cache;
}

}  // namespace

void* MapHugeBlock(std::size_t bytes) {
  void* mapped = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  if (aligned > start) munmap(mapped, aligned - start);
  if (const std::size_t tail = start + kHugePage - aligned)
    munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  void* block = reinterpret_cast<void*>(aligned);
  madvise(block, bytes, MADV_HUGEPAGE);  // a hint only: without it the pages are small
  return block;
}

constexpr std::size_t CurveArena::Block::Header() { return Aligned(sizeof(Block)); }
char* CurveArena::Block::Data() { return reinterpret_cast<char*>(this) + Header(); }

CurveArena::Block* CurveArena::MakeBlock(std::size_t& size) {
  constexpr std::size_t kHeader = Block::Header();
  Block* block;
  if (kHeader + size >= kHugePage) {
    std::size_t bytes = (kHeader + size + kHugePage - 1) & ~(kHugePage - 1);
    void* place = KeptHugeBlocks().Take(bytes);
    block = static_cast<Block*>(place ? place : MapHugeBlock(bytes));
    size = bytes - kHeader;
  } else {
    block = static_cast<Block*>(::operator new(kHeader + size));
  }
  block->size = size;
  return block;
}

void CurveArena::FreeBlock(Block* block) noexcept {
  constexpr std::size_t kHeader = Block::Header();
  if (kHeader + block->size >= kHugePage) {
    if (!KeptHugeBlocks().Give(block, kHeader + block->size)) munmap(block, kHeader + block->size);
  }
  else
    ::operator delete(block);
}

void CurveArena::Enter(Block* block) noexcept {
  current_ = block;
  cursor_ = block->Data();
  limit_ = cursor_ + block->size;
}

void CurveArena::NextBlock(std::size_t bytes) {
  // Blocks kept from before a Reset are used again first.
  if (current_ && current_->next && current_->next->size >= bytes) {
    Enter(current_->next);
    return;
  }
  // Each new block doubles the last, so an object of n curves holds about log n blocks.
  std::size_t size = std::max(
      bytes, current_ ? std::clamp(2 * current_->size, kSecondBlock, kMaxBlock) : kFirstBlock);
  Block* block = MakeBlock(size);
  if (current_) {
    block->next = current_->next;
    current_->next = block;
  } else {
    block->next = first_;
    first_ = block;
  }
  Enter(block);
}

void CurveArena::Reset() noexcept {
  // Blocks are kept for a rebuild of about the same size (a serial number, a filled text),
  // but not the memory of a huge drawing the object no longer holds.
  constexpr std::size_t kKeep = 16u << 20;
  std::size_t kept = 0;
  for (Block* block = first_; block; block = block->next) {
    kept += block->size;
    if (kept < kKeep) continue;
    FreeAfter(block);
    break;
  }
  Rewind();
}

void CurveArena::Rewind() noexcept {
  if (first_)
    Enter(first_);
  else
    cursor_ = limit_ = nullptr;
}

void CurveArena::TrimUnused() noexcept {
  if (current_) FreeAfter(current_);
}

void CurveArena::FreeAfter(Block* block) noexcept {
  Block* rest = block->next;
  block->next = nullptr;
  while (rest) {
    Block* next = rest->next;
    FreeBlock(rest);
    rest = next;
  }
}

void CurveArena::Release() noexcept {
  while (first_) {
    Block* next = first_->next;
    FreeBlock(first_);
    first_ = next;
  }
  current_ = nullptr;
  cursor_ = limit_ = nullptr;
}
