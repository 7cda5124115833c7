// Little-endian, byte-packed fields of the system's binary files: fixed-width numbers put
// into and read from byte buffers at explicit offsets, and a bounded reader of a file image
// or of a file read in pieces that checks every length against what remains before it
// hands out any bytes.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

static_assert(std::endian::native == std::endian::little,
              "the file codecs copy little-endian fields as they stand in memory");

template <typename T>
inline void PutField(std::uint8_t* bytes, std::size_t offset, T value) {
  static_assert(std::is_arithmetic_v<T>);
  std::memcpy(bytes + offset, &value, sizeof value);
}

template <typename T>
inline T GetField(const std::uint8_t* bytes, std::size_t offset) {
  static_assert(std::is_arithmetic_v<T>);
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

template <typename T>
inline void AppendField(std::string& out, T value) {
  static_assert(std::is_arithmetic_v<T>);
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Where a reader's bytes come from when they are not all in memory: up to n bytes at
// offset into out, and the count given (fewer only where the file ends).
using ByteSource = std::function<std::size_t(std::uint64_t offset, void* out, std::size_t n)>;

// Reads forward through a file image, or through a file in pieces of a window's size; a
// read that does not fit what remains fails and leaves the position where it was.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // size bytes from source, held window bytes at a time (more only for a longer Take).
  ByteReader(ByteSource source, std::size_t size, std::size_t window)
      : source_(std::move(source)), size_(size), windowSize_(window > 0 ? window : 1) {}

  std::size_t Remaining() const { return size_ - pos_; }
  std::size_t Position() const { return pos_; }
  bool Seek(std::size_t pos) {
    if (pos > size_) return false;
    pos_ = pos;
    return true;
  }
  bool Read(void* out, std::size_t n) {
    if (n > Remaining()) return false;
    if (source_) return ReadFromSource(static_cast<std::uint8_t*>(out), n);
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  template <typename T>
  bool Get(T& value) {
    return Read(&value, sizeof value);
  }
  // The next n bytes without copying (from a source: valid until the next read); null when
  // fewer remain.
  const std::uint8_t* Take(std::size_t n) {
    if (n > Remaining()) return nullptr;
    if (source_ && !Holds(pos_, n) && !Fill(pos_, n)) return nullptr;
    const std::uint8_t* p = source_ ? window_.data() + (pos_ - base_) : data_ + pos_;
    pos_ += n;
    return p;
  }

 private:
  bool Holds(std::size_t pos, std::size_t n) const {
    return pos >= base_ && pos - base_ + n <= window_.size();
  }
  // The window from pos on, at least n bytes; a file found shorter than its size ends
  // where it ended.
  bool Fill(std::size_t pos, std::size_t n) {
    const std::size_t want = std::min(std::max(n, windowSize_), size_ - pos);
    window_.resize(want);
    const std::size_t got = source_(pos, window_.data(), want);
    window_.resize(std::min(got, want));
    base_ = pos;
    if (window_.size() < want) size_ = pos + window_.size();
    return window_.size() >= n;
  }
  bool ReadFromSource(std::uint8_t* out, std::size_t n) {
    std::size_t pos = pos_;
    while (n > 0) {
      if (Holds(pos, 1)) {
        const std::size_t k = std::min(n, window_.size() - (pos - base_));
        std::memcpy(out, window_.data() + (pos - base_), k);
        out += k, pos += k, n -= k;
      } else if (n >= windowSize_) {  // long runs of points go straight to their place
        const std::size_t got = source_(pos, out, n);
        if (got < n) return Shrunk(pos + got);
        pos += n, n = 0;
      } else if (!Fill(pos, 1)) {
        return false;
      }
    }
    pos_ = pos;
    return true;
  }
  bool Shrunk(std::size_t end) {
    size_ = std::max(end, pos_);
    window_.clear();
    return false;
  }

  const std::uint8_t* data_ = nullptr;
  ByteSource source_;
  std::size_t size_;
  std::size_t pos_ = 0;
  std::size_t windowSize_ = 0;
  std::vector<std::uint8_t> window_;
  std::size_t base_ = 0;  // file position of window_[0]
};
