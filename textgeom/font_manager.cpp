#include "textgeom/font_manager.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "document/globals.h"
#include "platform/gdi/wingdi.h"
#include "platform/vcl/vcl_ui_hook.h"
#include "platform/win/winpath.h"
#include "textgeom/font_files.h"
#include "textgeom/shape_font.h"

namespace {

constexpr std::size_t kMaxHeaderLine = 37;
constexpr const char* kCaption = "添加新字体";

// Reads little-endian fields and stops at the end of the data.
class Reader {
 public:
  Reader(const std::string& data, std::size_t at) : data_(data), at_(at) {}
  std::size_t At() const { return at_; }
  bool Skip(std::size_t n) {
    if (data_.size() - at_ < n) return false;
    at_ += n;
    return true;
  }
  bool U16(std::uint32_t& v) {
    if (data_.size() - at_ < 2) return false;
    v = Byte(at_) | Byte(at_ + 1) << 8;
    at_ += 2;
    return true;
  }
  bool U32(std::uint32_t& v) {
    std::uint32_t low = 0, high = 0;
    if (data_.size() - at_ < 4) return false;
    U16(low);
    U16(high);
    v = low | high << 16;
    return true;
  }

 private:
  std::uint32_t Byte(std::size_t at) const { return static_cast<std::uint8_t>(data_[at]); }
  const std::string& data_;
  std::size_t at_;
};

struct IndexTables {
  std::array<std::uint16_t, kShapeIndexEntries> lengths{};
  std::array<std::uint32_t, kShapeIndexEntries> offsets{};
  void Store(std::uint32_t code, std::uint32_t length, std::uint32_t offset) {
    if (code >= static_cast<std::uint32_t>(kShapeIndexEntries)) return;
    lengths[code] = static_cast<std::uint16_t>(length);
    offsets[code] = offset;
  }
  std::string Encode() const {
    std::string out(kShapeIndexFileSize, '\0');
    for (std::size_t code = 0; code < lengths.size(); ++code) {
      char* entry = out.data() + code * kShapeIndexEntrySize;
      entry[0] = static_cast<char>(lengths[code] & 0xFF);
      entry[1] = static_cast<char>(lengths[code] >> 8);
      for (int b = 0; b < 4; ++b) entry[2 + b] = static_cast<char>(offsets[code] >> (8 * b));
    }
    return out;
  }
};

// Big fonts: a table of 8-byte entries (code, length, offset) up to the first definition.
void IndexBigFont(Reader r, IndexTables& t) {
  std::uint32_t unused = 0, ranges = 0, end = 0;
  if (!r.Skip(1) || !r.U16(unused) || !r.U16(ranges) || !r.Skip(4 * std::size_t{ranges} + 2) ||
      !r.U16(unused) || !r.U32(end))
    return;
  std::uint32_t code = 0, length = 0, offset = 0;
  while (r.At() < end && r.U16(code) && r.U16(length) && r.U32(offset))
    t.Store(code, length, offset);
}

// Unicode fonts: the font's own description, then each shape as code, length, definition.
void IndexUnicodeFont(Reader r, IndexTables& t) {
  std::uint32_t skip = 0, code = 0, length = 0;
  if (!r.Skip(3) || !r.U16(skip) || !r.Skip(skip)) return;
  while (r.U16(code) && code <= 127 && r.U16(length)) {
    t.Store(code, length, static_cast<std::uint32_t>(r.At()));
    if (!r.Skip(length)) return;
  }
}

// The ordinary form: first and last number and the count, a table of (number, length),
// then the definitions in table order. Each definition starts with its name; the entry
// points at the name's terminator, which the reader skips.
void IndexShapeFont(Reader r, IndexTables& t, const std::string& shx) {
  std::uint32_t first = 0, last = 0, count = 0;
  if (!r.U16(first) || !r.U16(last) || !r.U16(count)) return;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> table;
  std::uint32_t code = 0, length = 0;
  for (std::uint32_t i = 0; i < count && r.U16(code) && r.U16(length); ++i)
    table.emplace_back(code, length);
  std::size_t at = r.At();
  for (const auto& [number, size] : table) {
    if (shx.size() - at < size) return;  // the definitions end with the file
    std::size_t name = 0;
    while (name < size && shx[at + name] != '\0') ++name;
    if (name < size) t.Store(number, size - name, static_cast<std::uint32_t>(at + name));
    at += size;
  }
}

bool Contains(const std::string& text, const char* part) {
  return ContainsNoCase(text, part);
}

}  // namespace

bool ShapeIndexOf(const std::string& shx, std::string& index) {
  index.clear();
  const std::size_t lineEnd = shx.find('\n');
  if (lineEnd == std::string::npos || lineEnd + 1 > kMaxHeaderLine) return false;
  const std::string header = shx.substr(0, lineEnd + 1);
  Reader r(shx, lineEnd + 1);
  std::uint32_t h = 0;
  auto tables = std::make_unique<IndexTables>();
  if (r.U16(h)) {
    if (Contains(header, "bigfont"))
      IndexBigFont(r, *tables);
    else if (Contains(header, "unifont"))
      IndexUnicodeFont(r, *tables);
    else if (Contains(header, "shapes"))
      IndexShapeFont(Reader(shx, lineEnd + 2), *tables, shx);
    else if (h == 0x081A)
      IndexBigFont(r, *tables);
    else
      IndexUnicodeFont(r, *tables);
  }
  index = tables->Encode();
  return true;
}

bool BuildShapeIndex(const AnsiString& path) {
  std::string shx, index;
  if (!win::ReadWholeFile(path, shx) || !ShapeIndexOf(shx, index)) return false;
  return win::WriteFileAtomic(ShapeIndexPath(path), index);
}

namespace {

// Copies into the Fonts folder unless a file of that name is there; says why not.
bool CopyIntoFonts(const AnsiString& source, const AnsiString& name) {
  namespace fs = std::filesystem;
  const std::string target = win::ResolvePath(FontPath(name));
  std::error_code ec;
  fs::create_directories(fs::path(target).parent_path(), ec);
  // The copy goes to a temporary name and is linked in only where no file of that name
  // (in any letter case) is: a font already there stays as it is.
  bool exists = fs::exists(target, ec);
  if (!exists) {
    const std::string temporary = target + ".copying";
    fs::remove(temporary, ec);
    bool linked = false;
    if (fs::copy_file(win::ResolvePath(source), temporary, ec)) {
      linked = ::link(temporary.c_str(), target.c_str()) == 0;
      exists = !linked && errno == EEXIST;
    }
    fs::remove(temporary, ec);
    if (linked) return true;
  }
  vcl::MessageBox((exists ? "字体文件已存在，未复制：" : "无法复制字体文件：") + name,
                          kCaption, MB_OK | MB_ICONWARNING);
  return false;
}

}  // namespace

void InstallFontFile(const AnsiString& fileName) {
  const AnsiString name = LowerFontName(ExtractFileName(fileName));
  if (Contains(name, ".znf")) {
    if (CopyIntoFonts(fileName, name) && StrokeFontList) StrokeFontList->Add(name);
  } else if (Contains(name, ".shx")) {
    std::string shx, index;
    if (!win::ReadWholeFile(fileName, shx) || !ShapeIndexOf(shx, index)) {
      vcl::MessageBox("不是可用的 SHX 字体文件：" + name, kCaption,
                              MB_OK | MB_ICONWARNING);
      return;
    }
    if (!CopyIntoFonts(fileName, name)) return;
    if (!BuildShapeIndex(FontPath(name))) {
      std::error_code ec;
      std::filesystem::remove(win::ResolvePath(FontPath(name)), ec);
      vcl::MessageBox("无法写入字体索引文件：" + ShapeIndexPath(name), kCaption,
                              MB_OK | MB_ICONWARNING);
      return;
    }
    if (StrokeFontList) StrokeFontList->Add(name);
  } else if (Contains(name, ".ttf")) {
    AddFontResourceA(fileName.c_str());
  }
}
