// iconv descriptors are opened once per thread and reset before each use, so conversion
// needs no lock; pure ASCII text skips iconv altogether.
#include "platform/win/winencoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace win {
namespace {

// GB18030 decodes every GBK sequence alike and also what -fexec-charset=GB18030 emits for a
// character outside GBK; encoding stays GBK so the result is two-byte text.
constexpr const char* kDecodeFrom = "GB18030";
// Encoding targets GBK rather than GB18030, so a character GBK lacks makes iconv fail and is
// replaced, instead of becoming a four-byte sequence.
constexpr const char* kEncodeTo = "GBK";

// Owns one iconv descriptor, and copying is deleted so that one object closes it. A failed
// iconv_open leaves the (iconv_t)-1 marker, which Valid reports and the destructor skips.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as possible; returns the bytes of in that were not consumed (0 on
  // success), and sets incomplete when the rest is an incomplete sequence.
  std::size_t Run(std::string_view in, std::string& out, bool& incomplete) {
    // Resets the shift state, because each thread reuses its descriptor and an earlier run may
    // have stopped inside a sequence.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    incomplete = false;
    char buffer[1024];
    // E2BIG only means the 1 KiB buffer filled, so its bytes are appended and the loop goes on.
    // Any other error ends the run: EINVAL means the input ends inside a sequence and is reported
    // as incomplete, while EILSEQ leaves it false.
    while (srcLeft > 0) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (rc != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      incomplete = errno == EINVAL;
      return srcLeft;
    }
    return 0;
  }

 private:
  iconv_t cd_;
};

Converter& GbkToUtf8Converter() {
  // The descriptor is built on the thread's first use and closed when that thread ends.
  thread_local Converter converter("UTF-8", kDecodeFrom);
  return converter;
}
Converter& Utf8ToGbkConverter() {
  thread_local Converter converter(kEncodeTo, "UTF-8");
  return converter;
}
Converter& GbkToUtf32Converter() {
  thread_local Converter converter("UTF-32LE", kDecodeFrom);
  return converter;
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsDigit(unsigned char c) { return c >= 0x30 && c <= 0x39; }
bool IsTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Bytes of the UTF-8 sequence that starts with lead (1 for a stray byte).
std::size_t Utf8Length(unsigned char lead) {
  // Continuation bytes, 0xC0, 0xC1 and 0xF5 upward count as one stray byte; 0xF8, for example, is
  // past 0xEF and gives 1.
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// Converts text, replacing each unconvertible unit by replacement; skip tells how many bytes
// make up the unit at the point of failure.
template <typename Skip>
std::string ConvertLenient(Converter& converter, std::string_view text,
                           std::string_view replacement, Skip skip) {
  std::string out;
  out.reserve(text.size() * 3 / 2);
  // Without a descriptor, the text comes back unconverted.
  if (!converter.Valid()) return std::string(text);
  // Each pass converts up to the first failure, appends one replacement and drops the failed unit.
  // For example, a 10-byte text that stops with left 4 has at 6; with a skip of 1, the next pass
  // starts on the last 3 bytes. An incomplete tail gets one replacement and ends the loop.
  // std::min keeps a skip from going past the end.
  while (!text.empty()) {
    bool incomplete = false;
    const std::size_t left = converter.Run(text, out, incomplete);
    if (left == 0) break;
    out.append(replacement);
    if (incomplete) break;
    const std::size_t at = text.size() - left;
    text.remove_prefix(at + std::min(left, skip(text, at)));
  }
  return out;
}

}  // namespace

std::size_t GbkCharLength(std::string_view text, std::size_t pos) {
  const std::size_t left = text.size() - pos;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  // 0x81 0x30 0x81 0x30 is one character of 4 bytes. 0x81 0x30 alone, a lead before 0x7F, or a
  // lead in the last byte each give 1, so a bad byte is stepped over singly. An empty rest gives
  // 0.
  if (left < 2 || !IsLead(byte(0))) return left == 0 ? 0 : 1;
  if (IsDigit(byte(1))) {
    if (left >= 4 && IsLead(byte(2)) && IsDigit(byte(3))) return 4;
    return 1;
  }
  return IsTrail(byte(1)) ? 2 : 1;
}

std::string GbkToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  return ConvertLenient(GbkToUtf8Converter(), gbk, "\xEF\xBF\xBD",
                        [](std::string_view, std::size_t) { return std::size_t{1}; });
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return ConvertLenient(Utf8ToGbkConverter(), utf8, "?", [](std::string_view text, std::size_t at) {
    // Skip the whole character when it is well formed, else the one bad byte.
    const std::size_t length = Utf8Length(static_cast<unsigned char>(text[at]));
    // 0xE4 followed by 'A' fails the continuation check, so only 0xE4 is skipped and the 'A' is
    // converted on the next pass.
    if (at + length > text.size()) return std::size_t{1};
    for (std::size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return std::size_t{1};
    }
    return length;
  });
}

std::u32string GbkToUnicode(std::string_view gbk) {
  std::u32string out;
  if (IsAscii(gbk)) {
    out.reserve(gbk.size());
    for (const char c : gbk) out.push_back(static_cast<char32_t>(c));
    return out;
  }
  // The replacement is four bytes, so the output stays in whole four-byte units. These are
  // assembled little-endian, so bytes 41 00 00 00 give 0x41.
  const std::string bytes = ConvertLenient(GbkToUtf32Converter(), gbk,
                                           std::string_view("\xFD\xFF\x00\x00", 4),
                                           [](std::string_view, std::size_t) { return std::size_t{1}; });
  out.reserve(bytes.size() / 4);
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    const auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + k])); };
    out.push_back(static_cast<char32_t>(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24));
  }
  return out;
}

std::string UnicodeToGbk(char32_t cp) {
  if (cp < 0x80) return std::string(1, static_cast<char>(cp));
  // Surrogates and values past 0x10FFFF have no UTF-8 form.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  std::string utf8;
  // For example, 0x4E2D gives E4 B8 AD (0xE0|0x4, 0x80|0x38, 0x80|0x2D).
  if (cp < 0x800) {
    utf8 = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
  } else if (cp < 0x10000) {
    utf8 = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))};
  } else {
    utf8 = {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
  }
  Converter& converter = Utf8ToGbkConverter();
  std::string out;
  bool incomplete = false;
  // Any unconverted byte, including a character GBK lacks, makes the result empty rather than a
  // replacement.
  if (!converter.Valid() || converter.Run(utf8, out, incomplete) != 0) return {};
  return out;
}

std::size_t GbkPrefixLength(std::string_view text, std::size_t maxBytes) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t length = GbkCharLength(text, pos);
    // Stops before a character that would cross maxBytes: "a" followed by a two-byte character,
    // with maxBytes 2, gives 1.
    if (pos + length > maxBytes) break;
    pos += length;
  }
  return std::min(pos, maxBytes);
}

bool GbkEqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  std::size_t pos = 0;
  while (pos < a.size()) {
    const std::size_t length = GbkCharLength(a, pos);
    // Character boundaries come from a alone, and b is compared over the same span. Only 'A'..'Z'
    // fold, by adding 32.
    if (length == 1) {
      if (lower(static_cast<unsigned char>(a[pos])) != lower(static_cast<unsigned char>(b[pos])))
        return false;
    } else if (a.substr(pos, length) != b.substr(pos, length)) {
      return false;
    }
    pos += length;
  }
  return true;
}

}  // namespace win
