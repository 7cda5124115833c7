// A zero-terminated text of a fixed-width field (N bytes with the terminator). Assignment
// cuts a longer text on a GBK character boundary, so the field can never overflow.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// Length of the longest prefix of text of at most maxBytes that does not split a
// two-byte GBK character.
inline std::size_t GbkCutLength(std::string_view text, std::size_t maxBytes) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t width = (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) ? 2 : 1;
    if (i + width > maxBytes) break;
    i += width;
  }
  return i;
}

template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t kCapacity = N - 1;

  FixedText() { std::memset(data_, 0, N); }
  FixedText(std::string_view text) : FixedText() { Assign(text); }
  FixedText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  FixedText& operator=(const char* text) { return *this = std::string_view(text ? text : ""); }
  FixedText& operator=(const std::string& text) { return *this = std::string_view(text); }

  const char* c_str() const { return data_; }
  std::string str() const { return std::string(data_, size()); }
  std::size_t size() const { return ::strnlen(data_, N); }
  bool empty() const { return data_[0] == '\0'; }
  operator std::string_view() const { return std::string_view(data_, size()); }
  char operator[](std::size_t i) const { return data_[i]; }
  // The raw field, N bytes, zero after the text (for the record codec).
  const char* data() const { return data_; }
  static constexpr std::size_t capacity() { return kCapacity; }

  friend bool operator==(const FixedText& a, std::string_view b) {
    return std::string_view(a) == b;
  }

 private:
  void Assign(std::string_view text) {
    const std::size_t n = GbkCutLength(text, kCapacity);
    // The source may alias this field; copy before clearing.
    std::string copy(text.substr(0, n));
    std::memset(data_, 0, N);
    std::memcpy(data_, copy.data(), n);
  }
  char data_[N];
};
