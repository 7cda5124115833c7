// Blocks of memory one object's curves are carved from: adding a hatch line is a pointer
// bump, and freeing an object's curves frees a few blocks instead of one piece per curve.
#pragma once

#include <cstddef>

class CurveArena {
 public:
  CurveArena() = default;
  CurveArena(const CurveArena&) = delete;
  CurveArena& operator=(const CurveArena&) = delete;
  ~CurveArena() { Release(); }

  // bytes of storage aligned for doubles and pointers, valid until Reset or Release.
  void* Allocate(std::size_t bytes) {
    bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
    if (static_cast<std::size_t>(limit_ - cursor_) < bytes) NextBlock(bytes);
    void* p = cursor_;
    cursor_ += bytes;
    return p;
  }
  // Room for 1 to most pieces of bytes each (a multiple of kAlign) side by side, taken as
  // Allocate(bytes) called for each would take them: all that fit the current block, or
  // else from the next block on. got is how many.
  void* AllocateRun(std::size_t bytes, std::size_t most, std::size_t& got) {
    std::size_t fit = static_cast<std::size_t>(limit_ - cursor_) / bytes;
    if (fit == 0) {
      NextBlock(bytes);
      fit = static_cast<std::size_t>(limit_ - cursor_) / bytes;
    }
    got = fit < most ? fit : most;
    void* p = cursor_;
    cursor_ += got * bytes;
    return p;
  }
  // Gives back the last bytes of the latest allocation, which must hold at least that many.
  void GiveBack(std::size_t bytes) noexcept { cursor_ -= bytes; }
  // Forgets every allocation, keeping the first 16 MB of blocks for the next ones.
  void Reset() noexcept;
  // Forgets every allocation and keeps every block, for a rebuild of about the same size;
  // TrimUnused afterwards gives back the blocks it did not reach.
  void Rewind() noexcept;
  void TrimUnused() noexcept;
  void Release() noexcept;

  // Requests above this go to the heap: a block should not grow for one huge curve. A
  // circle of a point per degree still fits.
  static constexpr std::size_t kLargest = 8192;
  // Curves hold doubles and pointers; nothing in them needs more.
  static constexpr std::size_t kAlign = alignof(double);
  static_assert(alignof(void*) <= kAlign);

 private:
  struct Block;
  // A block of at least size usable bytes (size becomes what it holds), and its release.
  static Block* MakeBlock(std::size_t& size);
  static void FreeBlock(Block* block) noexcept;
  // Frees the blocks after block.
  static void FreeAfter(Block* block) noexcept;
  void NextBlock(std::size_t bytes);
  void Enter(Block* block) noexcept;

  Block* first_ = nullptr;
  Block* current_ = nullptr;  // allocations come from here; blocks after it are unused
  char* cursor_ = nullptr;    // the free part of the current block
  char* limit_ = nullptr;
};

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// bytes (a multiple of kHugePageBytes) of fresh memory aligned to a huge page and advised to
// be backed by them; bad_alloc when there is none.
void* MapHugeBlock(std::size_t bytes);
