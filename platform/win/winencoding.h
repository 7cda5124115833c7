// Conversion between the system code page (GBK) and UTF-8, for the edges of the platform
// layers only: Qt strings, file-system names, glyph look-up.
#pragma once

#include <string>
#include <string_view>


namespace win {

// GBK bytes to UTF-8; a byte sequence that is not GBK becomes U+FFFD and conversion goes on.
std::string GbkToUtf8(std::string_view gbk);
// UTF-8 to GBK; a character GBK cannot hold becomes '?'.
std::string Utf8ToGbk(std::string_view utf8);
// GBK bytes to Unicode code points (glyph look-up).
std::u32string GbkToUnicode(std::string_view gbk);
// The GBK bytes of one code point; empty when GBK has no such character.
std::string UnicodeToGbk(char32_t cp);

// Length of the longest prefix of text that is at most maxBytes long and does not cut a
// two-byte character (lead byte 0x81..0xFE followed by its trail byte).
std::size_t GbkPrefixLength(std::string_view text, std::size_t maxBytes);

}  // namespace win
