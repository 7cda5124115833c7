// Little-endian, byte-packed fields of the system's binary files: fixed-width numbers put
// into and read from byte buffers at explicit offsets, and a bounded reader of a file image
// that checks every length against what remains before it hands out any bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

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

// Reads forward through a file image; a read that does not fit what remains fails and
// leaves the position where it was.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t Remaining() const { return size_ - pos_; }
  std::size_t Position() const { return pos_; }
  bool Seek(std::size_t pos) {
    if (pos > size_) return false;
    pos_ = pos;
    return true;
  }
  bool Read(void* out, std::size_t n) {
    if (n > Remaining()) return false;
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  template <typename T>
  bool Get(T& value) {
    return Read(&value, sizeof value);
  }
  // The next n bytes without copying; null when fewer remain.
  const std::uint8_t* Take(std::size_t n) {
    if (n > Remaining()) return nullptr;
    const std::uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};
