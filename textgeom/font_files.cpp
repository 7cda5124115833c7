/*
 * Reads font files whole, through a per-thread cache that holds entries only while at least one
 * FontFileScope lives on that thread; outside a scope every call goes to disk. Scopes nest by a
 * depth count, and the outermost scope's end empties the cache, so nested scopes share one read
 * per path.
 */
#include "textgeom/font_files.h"

#include <fstream>
#include <map>

#include "document/globals.h"
#include "platform/win/winpath.h"

namespace {

struct ScopeCache {
  int depth = 0;
  std::map<AnsiString, std::shared_ptr<const std::string>> files;  // null: cannot open
};

thread_local ScopeCache cache;

std::shared_ptr<const std::string> ReadFromDisk(const AnsiString& path) {
  // Opening at the end lets tellg give the size; tellg returns -1 on failure, which the next check
  // turns into null.
  std::ifstream in(win::ResolvePath(path), std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  const std::streamoff size = in.tellg();
  if (size < 0) return nullptr;
  auto data = std::make_shared<std::string>(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(data->data(), size)) return nullptr;
  return data;
}

}  // namespace

AnsiString FontPath(std::string_view fileName) {
  return ExePath + "Fonts\\" + AnsiString(fileName);
}

FontFileScope::FontFileScope() { ++cache.depth; }

FontFileScope::~FontFileScope() {
  if (--cache.depth == 0) cache.files.clear();
}

std::shared_ptr<const std::string> ReadFontFile(const AnsiString& path) {
  if (cache.depth == 0) return ReadFromDisk(path);
  auto found = cache.files.find(path);
  if (found != cache.files.end()) return found->second;
  auto data = ReadFromDisk(path);
  // A failed open is stored as null too, so inside a scope a missing file is not tried again.
  cache.files.emplace(path, data);
  return data;
}

AnsiString LowerFontName(std::string_view name) {
  AnsiString lower(name);
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const auto c = static_cast<unsigned char>(lower[i]);
    if (c >= 0x81 && c <= 0xFE) {
      ++i;  // a two-byte character: its trail byte may look like a letter
    } else if (c >= 'A' && c <= 'Z') {
      lower[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
  return LowerFontName(text).find(LowerFontName(part)) != AnsiString::npos;
}
