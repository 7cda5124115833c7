#include "document/curve_arena.h"

#include <algorithm>
#include <new>

struct CurveArena::Block {
  Block* next;       // the block made after this one
  std::size_t size;  // usable bytes after the header
  char* Data();
};

namespace {
// The first block is just the first request: most objects hold one curve.
constexpr std::size_t kFirstBlock = 0;
constexpr std::size_t kSecondBlock = 256;
constexpr std::size_t kMaxBlock = 64 * 1024;
static_assert(CurveArena::kLargest <= kMaxBlock);

constexpr std::size_t Aligned(std::size_t n) {
  return (n + CurveArena::kAlign - 1) & ~(CurveArena::kAlign - 1);
}
}  // namespace

char* CurveArena::Block::Data() { return reinterpret_cast<char*>(this) + Aligned(sizeof(Block)); }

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
  const std::size_t size = std::max(
      bytes, current_ ? std::clamp(2 * current_->size, kSecondBlock, kMaxBlock) : kFirstBlock);
  auto* block = static_cast<Block*>(::operator new(Aligned(sizeof(Block)) + size));
  block->size = size;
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
    Block* rest = block->next;
    block->next = nullptr;
    while (rest) {
      Block* next = rest->next;
      ::operator delete(rest);
      rest = next;
    }
    break;
  }
  if (first_)
    Enter(first_);
  else
    cursor_ = limit_ = nullptr;
}

void CurveArena::Release() noexcept {
  while (first_) {
    Block* next = first_->next;
    ::operator delete(first_);
    first_ = next;
  }
  current_ = nullptr;
  cursor_ = limit_ = nullptr;
}
