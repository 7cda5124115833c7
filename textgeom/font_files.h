// The font files of the Fonts folder as the geometry reads them. Each read opens, reads and
// closes its file, so a font copied in while the program runs is used at once; while a
// FontFileScope lives on the thread, every file is read only once (one text, one read).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/win/wintypes.h"

// The program folder's "Fonts\" followed by fileName (a system path, GBK, backslashes).
AnsiString FontPath(std::string_view fileName);

class FontFileScope {
 public:
  FontFileScope();
  ~FontFileScope();
  FontFileScope(const FontFileScope&) = delete;
  FontFileScope& operator=(const FontFileScope&) = delete;
};

// The whole content of the file at a system path; null when it cannot be opened.
std::shared_ptr<const std::string> ReadFontFile(const AnsiString& path);

// Font file names compare without case (ASCII letters; GBK trail bytes are left alone).
AnsiString LowerFontName(std::string_view name);
// True when text contains part, case ignored as above.
bool ContainsNoCase(std::string_view text, std::string_view part);
