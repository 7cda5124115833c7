// The document's selection: object indexes in the order they were selected, read like a
// vector. Deselecting leaves a gap in place that the next read closes, and each index
// remembers where it stands, so deselecting many objects one at a time costs one pass
// over the selection instead of one per object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

class SelectionOrder {
 public:
  using value_type = std::int32_t;
  using size_type = std::size_t;
  using iterator = std::vector<std::int32_t>::iterator;
  using const_iterator = std::vector<std::int32_t>::const_iterator;

  size_type size() const { return entries_.size() - gaps_; }
  bool empty() const { return size() == 0; }

  // Reads close the gaps first; what they return is the plain order of selection.
  const_iterator begin() const { return Entries().begin(); }
  const_iterator end() const { return Entries().end(); }
  iterator begin() { return Entries().begin(); }
  iterator end() { return Entries().end(); }
  const std::int32_t& operator[](size_type i) const { return Entries()[i]; }
  std::int32_t& operator[](size_type i) { return Entries()[i]; }
  const std::int32_t& front() const { return Entries().front(); }
  const std::int32_t& back() const { return Entries().back(); }
  operator const std::vector<std::int32_t>&() const { return Entries(); }
  friend bool operator==(const SelectionOrder& a, const std::vector<std::int32_t>& b) {
    return a.Entries() == b;
  }

  void push_back(std::int32_t index) {
    entries_.push_back(index);
    Remember(index, entries_.size() - 1);
  }
  void clear() {  // the capacity stays for the next selection
    entries_.clear();
    gaps_ = 0;
  }
  iterator erase(const_iterator first, const_iterator last) {
    return Entries().erase(first, last);
  }

  // Takes index out of the order, the others keeping theirs; false when it is not in it.
  bool Remove(std::int32_t index) {
    std::size_t at = Where(index);
    if (at == kNowhere) {
      // Writes through the iterators move entries behind the positions' back: relearn them.
      Close();
      for (std::size_t i = 0; i < entries_.size(); ++i) {
        Remember(entries_[i], i);
        if (entries_[i] == index) at = i;
      }
      if (at == kNowhere) return false;
    }
    entries_[at] = kGap;
    ++gaps_;
    return true;
  }

 private:
  static constexpr std::int32_t kGap = std::numeric_limits<std::int32_t>::min();
  static constexpr std::size_t kNowhere = std::numeric_limits<std::size_t>::max();
  // Object indexes are 16-bit; another value is found by looking.
  static constexpr std::size_t kRemembered = std::size_t{1} << 16;

  std::vector<std::int32_t>& Entries() const {
    Close();
    return entries_;
  }
  void Close() const {
    if (gaps_ == 0) return;
    std::size_t kept = 0;
    for (const std::int32_t entry : entries_) {
      if (entry == kGap) continue;
      Remember(entry, kept);
      entries_[kept++] = entry;
    }
    entries_.resize(kept);
    gaps_ = 0;
  }
  // A position is only a hint: it counts where the entry there still holds the index.
  void Remember(std::int32_t index, std::size_t at) const {
    if (index < 0 || static_cast<std::size_t>(index) >= kRemembered) return;
    if (positions_.empty()) {
      try {
        positions_.assign(kRemembered, std::numeric_limits<std::uint32_t>::max());
      } catch (const std::bad_alloc&) {
        return;  // without positions, removing looks the index up
      }
    }
    positions_[static_cast<std::size_t>(index)] = static_cast<std::uint32_t>(at);
  }
  std::size_t Where(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= positions_.size()) return kNowhere;
    const std::size_t at = positions_[static_cast<std::size_t>(index)];
    return at < entries_.size() && entries_[at] == index ? at : kNowhere;  // unset: past the end
  }

  mutable std::vector<std::int32_t> entries_;
  mutable std::size_t gaps_ = 0;
  mutable std::vector<std::uint32_t> positions_;
};
