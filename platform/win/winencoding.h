// Conversion between the system code page (GBK) and UTF-8, for the edges of the platform
// layers only: Qt strings, file-system names, glyph look-up.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>


namespace win {

// GBK bytes to UTF-8; a byte sequence that is not GBK becomes U+FFFD and conversion goes on.
// The four-byte sequences of GB18030 (what the compiler makes of a character GBK lacks)
// are decoded too.
std::string GbkToUtf8(std::string_view gbk);
// UTF-8 to GBK; a character GBK cannot hold becomes '?' (so does invalid UTF-8).
std::string Utf8ToGbk(std::string_view utf8);
// GBK bytes to Unicode code points (glyph look-up).
std::u32string GbkToUnicode(std::string_view gbk);
// The GBK bytes of one code point; empty when GBK has no such character.
std::string UnicodeToGbk(char32_t cp);

// Length of the longest prefix of text that is at most maxBytes long and does not cut a
// two-byte character (lead byte 0x81..0xFE followed by its trail byte). A GB18030
// four-byte sequence (lead, '0'..'9', lead, '0'..'9') is kept whole as well.
std::size_t GbkPrefixLength(std::string_view text, std::size_t maxBytes);

// Bytes of the character that starts at text[pos]: 1, 2 or 4 (never past the end).
std::size_t GbkCharLength(std::string_view text, std::size_t pos);

// Equality without regard to ASCII letter case; bytes of two-byte characters compare
// exactly (a trail byte may look like an ASCII letter).
bool GbkEqualsNoCase(std::string_view a, std::string_view b);

}  // namespace win
