#include "document/rtf_text.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/win/winencoding.h"

namespace {

// Groups opened by these words hold no visible text.
bool IsHiddenDestination(std::string_view word) {
  static constexpr std::string_view kHidden[] = {
      "fonttbl", "colortbl",  "stylesheet", "info",     "pict",         "object",
      "header",  "footer",    "headerl",    "headerr",  "footerl",      "footerr",
      "fldinst", "themedata", "datastore",  "listtable", "listoverridetable",
      "rsidtbl", "generator", "latentstyles", "xmlnsdecls", "colorschememapping",
      "mmathPr", "pgdsctbl",  "filetbl",    "revtbl",   "userprops",    "nonshppict"};
  for (std::string_view h : kHidden)
    if (word == h) return true;
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class RtfReader {
 public:
  explicit RtfReader(std::string_view rtf) : in_(rtf) {}

  // The trailing CR LF is dropped only when a paragraph mark wrote it last: "a\par b\par" gives
  // "a\r\nb", while a final CR LF that came from escaped bytes stays.
  std::string Run() {
    while (pos_ < in_.size()) Step();
    // A final paragraph mark closes the last paragraph; it opens no empty one.
    if (out_.size() >= 2 && out_.compare(out_.size() - 2, 2, "\r\n") == 0 && endedWithPar_)
      out_.resize(out_.size() - 2);
    return out_;
  }

 private:
  bool Hidden() const { return !skip_.empty() && skip_.back(); }
  // A character of the fallback that follows a \u already taken is not text.
  bool SkippedAsFallback() {
    if (fallbackLeft_ <= 0) return false;
    --fallbackLeft_;
    return true;
  }
  void Emit(char c) {
    if (Hidden() || SkippedAsFallback()) return;
    out_.push_back(c);
    endedWithPar_ = false;
  }
  void Paragraph() {
    if (Hidden()) return;
    out_ += "\r\n";
    endedWithPar_ = true;
  }

  void Step() {
    const char c = in_[pos_++];
    switch (c) {
      case '{':
        skip_.push_back(Hidden());
        fallbackWidths_.push_back(FallbackWidth());
        fallbackLeft_ = 0;
        break;
      case '}':
        if (!skip_.empty()) skip_.pop_back();
        if (!fallbackWidths_.empty()) fallbackWidths_.pop_back();
        fallbackLeft_ = 0;
        break;
      case '\\':
        Control();
        break;
      // Raw line breaks are not text in RTF; only \par, \line or an escaped line break make a
      // paragraph.
      case '\r':
      case '\n':
        break;
      default:
        Emit(c);
    }
  }

  void Control() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (std::isalpha(static_cast<unsigned char>(c))) return Word();
    ++pos_;
    switch (c) {
      case '\'':
        return HexByte();
      case '*':
        // \* marks the current group as an ignorable destination; outside any group it has no
        // effect.
        if (!skip_.empty()) skip_.back() = true;
        return;
      case '~':
        return Emit(' ');
      case '_':
        return Emit('-');
      case '\r':
      case '\n':
        return Paragraph();
      case '-':
        return;
      default:
        return Emit(c);  // \\ \{ \} and any other escaped symbol
    }
  }

  void HexByte() {
    // A \' cut short ends the reading. One whose two characters are not both hex digits emits
    // nothing and leaves them to be read as ordinary text.
    if (pos_ + 2 > in_.size()) {
      pos_ = in_.size();  // an escape cut off by the end of the text
      return;
    }
    const int hi = HexValue(in_[pos_]), lo = HexValue(in_[pos_ + 1]);
    if (hi < 0 || lo < 0) return;
    pos_ += 2;
    Emit(static_cast<char>(hi * 16 + lo));
  }

  void Word() {
    const std::size_t start = pos_;
    while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;
    const std::string_view word = in_.substr(start, pos_ - start);
    long parameter = 0;
    bool negative = false, hasParameter = false;
    if (pos_ < in_.size() && in_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
      if (parameter < 100000000) parameter = parameter * 10 + (in_[pos_] - '0');
      hasParameter = true;
      ++pos_;
    }
    if (negative) parameter = -parameter;
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    Act(word, hasParameter ? parameter : 0);
  }

  int FallbackWidth() const { return fallbackWidths_.empty() ? 1 : fallbackWidths_.back(); }

  // \uN: its GBK bytes when GBK has the character, then its fallback is passed over;
  // otherwise the fallback is the text. N is a signed 16-bit number; a character beyond
  // the basic plane comes as two surrogates.
  void Unicode(long parameter) {
    const char32_t unit = static_cast<char32_t>(parameter < 0 ? parameter + 65536 : parameter);
    char32_t cp = unit;
    // A high surrogate is held, and its fallback skipped, until the low one arrives.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      highSurrogate_ = unit;
      fallbackLeft_ = FallbackWidth();
      return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF && highSurrogate_ != 0)
      cp = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
    highSurrogate_ = 0;
    const std::string gbk = win::UnicodeToGbk(cp);
    // Cleared first so that the character's own bytes are not eaten as fallback. The fallback is
    // then skipped only when GBK gave bytes; otherwise it reaches the output as the text.
    fallbackLeft_ = 0;
    for (char b : gbk) Emit(b);
    if (!gbk.empty()) fallbackLeft_ = FallbackWidth();
  }

  void Act(std::string_view word, long parameter) {
    if (word == "u")
      return Unicode(parameter);
    if (word == "uc") {
      const int width = static_cast<int>(std::clamp(parameter, 0L, 16L));
      if (fallbackWidths_.empty())
        fallbackWidths_.push_back(width);
      else
        fallbackWidths_.back() = width;
      return;
    }
    if (SkippedAsFallback()) return;  // a control word stands for one fallback character
    // \bin skips its binary payload of parameter bytes, clamped so the position never passes the
    // end. A hidden destination word hides the group it opens and does nothing outside any group.
    if (word == "par" || word == "line")
      Paragraph();
    else if (word == "tab")
      Emit('\t');
    else if (word == "bin")
      pos_ += std::min<std::size_t>(parameter > 0 ? parameter : 0, in_.size() - pos_);
    else if (IsHiddenDestination(word) && !skip_.empty())
      skip_.back() = true;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::vector<bool> skip_;
  std::vector<int> fallbackWidths_;  // \uc of each open group
  int fallbackLeft_ = 0;
  char32_t highSurrogate_ = 0;
  std::string out_;
  bool endedWithPar_ = false;
};

}  // namespace

std::string RtfPlainText(std::string_view rtf) {
  if (rtf.substr(0, 5) != "{\\rtf") return std::string(rtf);
  return RtfReader(rtf).Run();
}
