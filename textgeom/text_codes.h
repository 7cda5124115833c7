// Reading a GBK text byte by byte: a byte past the end reads as 0, and a lead byte of 0x80
// or more takes the byte after it into one two-byte character code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/wintypes.h"

inline std::uint8_t TextByteAt(const AnsiString& text, std::size_t i) {
  return i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
}

// The character code at i; i moves to its last byte.
inline std::int32_t TextCodeAt(const AnsiString& text, std::size_t& i) {
  const std::uint8_t b = TextByteAt(text, i);
  if (b < 0x80) return b;
  return b * 256 + TextByteAt(text, ++i);
}

// Calls lineBreak() at every CR (the byte after it skipped) and character(code) for every
// other character, in text order.
template <typename LineBreak, typename Character>
void ForEachTextCode(const AnsiString& text, LineBreak lineBreak, Character character) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (TextByteAt(text, i) == '\r') {
      ++i;
      lineBreak();
      continue;
    }
    character(TextCodeAt(text, i));
  }
}
