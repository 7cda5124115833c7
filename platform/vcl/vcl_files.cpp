// File-name helpers of the class library. Names are GBK: a trail byte may equal '\', so
// separators are looked for character by character.
#include <sys/stat.h>

#include <filesystem>

#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_system.h"
#include "platform/win/winpath.h"

namespace vcl {
namespace {

// Index of the last character of text that is one of delimiters, npos when none.
std::size_t LastDelimiter(const AnsiString& text, std::string_view delimiters) {
  // found moves to each later match, so it ends on the last one; a string with no delimiter keeps
  // npos.
  std::size_t found = AnsiString::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lead byte takes the byte after it along, so a trail byte equal to '\' is never taken for a
    // separator; a lead byte as the last byte just ends the loop.
    if (IsGbkLead(static_cast<unsigned char>(text[i]))) {
      ++i;
    } else if (delimiters.find(text[i]) != std::string_view::npos) {
      found = i;
    }
  }
  return found;
}

// One past the last '\', '/' or ':', or 0 when there is none: "a/b.txt" gives 2 and "C:x" gives 2.
std::size_t NameStart(const AnsiString& name) {
  const std::size_t i = LastDelimiter(name, "\\/:");
  return i == AnsiString::npos ? 0 : i + 1;
}

std::filesystem::path Resolved(const AnsiString& name) {
  return std::filesystem::path(win::ResolvePath(name));
}

}  // namespace
}  // namespace vcl

AnsiString ExtractFilePath(const AnsiString& name) { return name.substr(0, vcl::NameStart(name)); }

AnsiString ExtractFileDir(const AnsiString& name) {
  std::size_t n = vcl::NameStart(name);
  // A separator that is itself the root is kept. That is one at index 0, or one right after a
  // drive colon. Any other trailing one is dropped: "/a/b" gives "/a", "/b" gives "/" and "C:\x"
  // gives "C:\".
  const bool root = n == 1 || (n >= 2 && name[n - 2] == ':');
  if (n > 0 && !root && (name[n - 1] == '\\' || name[n - 1] == '/')) --n;
  return name.substr(0, n);
}

AnsiString ExtractFileName(const AnsiString& name) { return name.substr(vcl::NameStart(name)); }

AnsiString ExtractFileExt(const AnsiString& name) {
  // Separators count as delimiters too, so a dot inside a folder name is no extension: "a.d/b"
  // gives an empty result.
  const std::size_t i = vcl::LastDelimiter(name, ".\\/:");
  return i != AnsiString::npos && name[i] == '.' ? name.substr(i) : AnsiString();
}

AnsiString ChangeFileExt(const AnsiString& name, const AnsiString& ext) {
  const std::size_t i = vcl::LastDelimiter(name, ".\\/:");
  const std::size_t end = i != AnsiString::npos && name[i] == '.' ? i : name.size();
  return name.substr(0, end) + ext;
}

bool FileExists(const AnsiString& name) {
  std::error_code ec;
  // The error_code overload turns a missing or unreadable path into false instead of an exception.
  return !name.empty() && std::filesystem::is_regular_file(vcl::Resolved(name), ec);
}

bool DirectoryExists(const AnsiString& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_directory(vcl::Resolved(name), ec);
}

bool CreateDir(const AnsiString& name) {
  // Makes one level only: an existing folder or a missing parent makes mkdir fail and the result
  // false.
  return !name.empty() && ::mkdir(vcl::Resolved(name).c_str(), 0777) == 0;
}
