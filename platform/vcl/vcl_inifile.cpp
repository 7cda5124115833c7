// TIniFile: profile files rewritten whole at every write, through a temporary file;
// TIniFileUpdate: many writes to one file in one such rewrite. Lines
// the parser does not understand are kept as they are. Lines end at LF (with or without
// CR): a lone CR is a character of its line, as line breaks in names and values are blanks
// on every side, so what is written is found again and a rewrite leaves every other line as
// it was. Reads use a parsed copy of each file that is kept for the process and parsed
// again once the file is not the one read.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/vcl/vcl_classes.h"
#include "platform/vcl/vcl_inifile_update.h"
#include "platform/vcl/vcl_internal.h"
#include "platform/win/winpath.h"

namespace {

AnsiString OneLine(AnsiString text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

}  // namespace

struct IniLines {
  std::vector<AnsiString> lines;

  // The section name of a header line ("[name]"), or false.
  static bool Header(const AnsiString& line, AnsiString& name) {
    const AnsiString t = Trim(line);
    if (t.empty() || t[0] != '[') return false;
    const std::size_t close = t.find(']');
    name = OneLine(Trim(t.substr(1, close == AnsiString::npos ? AnsiString::npos : close - 1)));
    return true;
  }
  // The key and value of a key line, or false (comments, blank and other lines).
  static bool KeyLine(const AnsiString& line, AnsiString& key, AnsiString& value) {
    const AnsiString t = TrimLeft(line);
    const std::size_t eq = t.find('=');
    if (t.empty() || t[0] == ';' || t[0] == '[' || eq == AnsiString::npos) return false;
    key = OneLine(Trim(t.substr(0, eq)));
    value = Trim(t.substr(eq + 1));
    return true;
  }

  // [begin, end) of the body of the first section of that name; begin is npos when none.
  void Find(const AnsiString& section, std::size_t& begin, std::size_t& end) const {
    begin = end = AnsiString::npos;
    const AnsiString wanted = OneLine(section);
    AnsiString name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!Header(lines[i], name)) continue;
      if (begin != AnsiString::npos) {
        end = i;
        return;
      }
      if (SameText(name, wanted)) begin = i + 1;
    }
    if (begin != AnsiString::npos) end = lines.size();
  }

  // Index of the key's line in the section, npos when missing.
  std::size_t FindKey(const AnsiString& section, const AnsiString& ident) const {
    std::size_t begin, end;
    Find(section, begin, end);
    const AnsiString wanted = OneLine(ident);
    AnsiString key, value;
    for (std::size_t i = begin; begin != AnsiString::npos && i < end; ++i)
      if (KeyLine(lines[i], key, value) && SameText(key, wanted)) return i;
    return AnsiString::npos;
  }

  std::vector<std::pair<AnsiString, AnsiString>> Keys(const AnsiString& section) const {
    std::vector<std::pair<AnsiString, AnsiString>> keys;
    std::size_t begin, end;
    Find(section, begin, end);
    AnsiString key, value;
    for (std::size_t i = begin; begin != AnsiString::npos && i < end; ++i)
      if (KeyLine(lines[i], key, value)) keys.emplace_back(key, value);
    return keys;
  }
};

namespace {

IniLines Load(const AnsiString& fileName) {
  IniLines ini;
  AnsiString data;
  if (!win::ReadWholeFile(fileName, data)) return ini;
  for (std::size_t start = 0; start < data.size();) {
    std::size_t end = data.find('\n', start);
    if (end == AnsiString::npos) end = data.size();
    const std::size_t next = end + 1;
    if (end > start && data[end - 1] == '\r') --end;
    ini.lines.push_back(data.substr(start, end - start));
    start = next;
  }
  return ini;
}

void Save(const AnsiString& fileName, const IniLines& ini) {
  AnsiString data;
  for (const AnsiString& line : ini.lines) data += line + "\r\n";
  if (!win::WriteFileAtomic(fileName, data))
    throw EIniFileException("Unable to write to " + fileName);
}

AnsiString Unquoted(const AnsiString& value) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

// What tells one version of a file from the next: a rename puts another inode in its place,
// a write in place moves the modification time.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::timespec modified{};

  static FileStamp Of(const std::string& path) {
    FileStamp s;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return s;
    s.exists = true;
    s.device = info.st_dev;
    s.inode = info.st_ino;
    s.size = info.st_size;
    s.modified = info.st_mtim;
    return s;
  }
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
  // File times advance by the kernel's clock tick, so a file changed again within a tick of
  // its last change can keep its stamp; such a copy is not trusted.
  bool Recent() const {
    std::timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const double age = static_cast<double>(now.tv_sec - modified.tv_sec) +
                       static_cast<double>(now.tv_nsec - modified.tv_nsec) * 1e-9;
    return exists && age < 0.05;
  }
};

// Hashes names as SameText compares them (letters of two-byte characters are no letters).
struct NoCaseHash {
  std::size_t operator()(const AnsiString& text) const {
    std::size_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < text.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (vcl::IsGbkLead(c) && i + 1 < text.size()) {
        h = (h ^ c) * 1099511628211ull;
        c = static_cast<unsigned char>(text[++i]);
      } else if (c >= 'a' && c <= 'z') {
        c = static_cast<unsigned char>(c - 'a' + 'A');
      }
      h = (h ^ c) * 1099511628211ull;
    }
    return h;
  }
};
struct NoCaseEqual {
  bool operator()(const AnsiString& a, const AnsiString& b) const { return SameText(a, b); }
};
template <typename Value>
using NoCaseMap = std::unordered_map<AnsiString, Value, NoCaseHash, NoCaseEqual>;

}  // namespace

// A file's lines with the value of each key of the first section of each name, as
// FindKey finds it.
struct ParsedIni {
  IniLines ini;
  NoCaseMap<NoCaseMap<AnsiString>> values;

  explicit ParsedIni(IniLines lines) : ini(std::move(lines)) {
    NoCaseMap<AnsiString>* section = nullptr;
    AnsiString name, key, value;
    for (const AnsiString& line : ini.lines) {
      if (IniLines::Header(line, name)) {
        const auto [it, first] = values.try_emplace(name);
        section = first ? &it->second : nullptr;  // a repeated section is not read
      } else if (section && IniLines::KeyLine(line, key, value)) {
        section->try_emplace(key, Unquoted(value));
      }
    }
  }
  // Null when the key is missing.
  // Names are looked up as they are written: line breaks as blanks.
  const AnsiString* Value(const AnsiString& section, const AnsiString& ident) const {
    const auto s = values.find(OneLine(section));
    if (s == values.end()) return nullptr;
    const auto k = s->second.find(OneLine(ident));
    return k == s->second.end() ? nullptr : &k->second;
  }
};

namespace {

constexpr std::int64_t kTrustNs = 1000000;

class IniCache {
 public:
  // A look at the file stands for a millisecond for every reader: a pen change reads its
  // keys through a new object each time. Writes through the layer drop the copy at once.
  std::shared_ptr<const ParsedIni> Get(const AnsiString& fileName, std::int64_t nowNs) {
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[fileName];
    if (entry.parsed && !entry.recent && nowNs - entry.checkedNs < kTrustNs) return entry.parsed;
    entry.checkedNs = nowNs;
    FileStamp stamp;
    if (!entry.resolved.empty()) stamp = FileStamp::Of(entry.resolved);
    if (!stamp.exists) {  // never read, or gone: the name may resolve elsewhere now
      entry.resolved = win::ResolvePath(fileName);
      stamp = FileStamp::Of(entry.resolved);
    }
    if (entry.parsed && !entry.recent && stamp == entry.stamp) return entry.parsed;
    // Stamped before the read: a change during it shows at the next call.
    entry.parsed = std::make_shared<const ParsedIni>(Load(fileName));
    entry.stamp = stamp;
    entry.recent = stamp.Recent();
    return entry.parsed;
  }
  void Forget(const AnsiString& fileName) {
    std::lock_guard lock(mutex_);
    entries_.erase(fileName);
    ++writes;
  }
  // Writes through any object so far: a copy checked before one is checked again (other
  // spellings of the name may name the same file).
  std::atomic<std::uint64_t> writes{0};

 private:
  struct Entry {
    std::string resolved;
    FileStamp stamp;
    bool recent = false;
    std::int64_t checkedNs = 0;
    std::shared_ptr<const ParsedIni> parsed;
  };
  std::mutex mutex_;
  std::unordered_map<AnsiString, Entry> entries_;
};

IniCache& Cache() {
  static IniCache cache;
  return cache;
}

void SaveThrough(const AnsiString& fileName, const IniLines& ini) {
  Save(fileName, ini);
  Cache().Forget(fileName);
}

}  // namespace

TIniFile::TIniFile(const AnsiString& fileName) : fileName_(fileName) {}

// A file system call costs more than a look-up, so a check stands for a millisecond: the
// keys of one pen are read together.
std::shared_ptr<const ParsedIni> TIniFile::Parsed() const {
  const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
  const std::uint64_t writes = Cache().writes.load();
  if (parsed_ && writes == checkedWrites_ && now - checkedNs_ < kTrustNs) return parsed_;
  parsed_ = Cache().Get(fileName_, now);
  checkedNs_ = now;
  checkedWrites_ = writes;
  return parsed_;
}

AnsiString TIniFile::ReadString(const AnsiString& section, const AnsiString& ident,
                                const AnsiString& fallback) const {
  const auto parsed = Parsed();
  const AnsiString* value = parsed->Value(section, ident);
  return value ? *value : fallback;
}

namespace {

void SetKey(IniLines& ini, const AnsiString& section, const AnsiString& ident,
            const AnsiString& value) {
  const AnsiString s = OneLine(section), k = OneLine(ident), v = OneLine(value);
  const std::size_t keyLine = ini.FindKey(s, k);
  if (keyLine != AnsiString::npos) {
    AnsiString stored, old;
    IniLines::KeyLine(ini.lines[keyLine], stored, old);
    ini.lines[keyLine] = stored + "=" + v;
    return;
  }
  std::size_t begin, end;
  ini.Find(s, begin, end);
  if (begin == AnsiString::npos) {
    ini.lines.push_back("[" + s + "]");
    ini.lines.push_back(k + "=" + v);
  } else {
    while (end > begin && Trim(ini.lines[end - 1]).empty()) --end;  // before trailing blanks
    ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(end), k + "=" + v);
  }
}

}  // namespace

TIniFileUpdate::TIniFileUpdate(const AnsiString& fileName)
    : fileName_(fileName), lines_(std::make_unique<IniLines>(Load(fileName))) {}

TIniFileUpdate::~TIniFileUpdate() = default;

void TIniFileUpdate::WriteString(const AnsiString& section, const AnsiString& ident,
                                 const AnsiString& value) {
  SetKey(*lines_, section, ident, value);
  changed_ = true;
}

void TIniFileUpdate::Commit() {
  if (changed_) SaveThrough(fileName_, *lines_);
  changed_ = false;
}

void TIniFile::WriteString(const AnsiString& section, const AnsiString& ident,
                           const AnsiString& value) {
  IniLines ini = Parsed()->ini;
  SetKey(ini, section, ident, value);
  SaveThrough(fileName_, ini);
}

int TIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, int fallback) const {
  AnsiString text = ReadString(section, ident, "");
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text = "$" + text.substr(2);
  return StrToIntDef(text, fallback);
}

void TIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

double TIniFile::ReadFloat(const AnsiString& section, const AnsiString& ident, double fallback) const {
  const AnsiString text = ReadString(section, ident, "");
  return text.empty() ? fallback : StrToFloatDef(text, fallback);
}

void TIniFile::WriteFloat(const AnsiString& section, const AnsiString& ident, double value) {
  WriteString(section, ident, FloatToStr(value));
}

bool TIniFile::ReadBool(const AnsiString& section, const AnsiString& ident, bool fallback) const {
  return ReadInteger(section, ident, fallback ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::ReadSection(const AnsiString& section, TStringList* keys) const {
  keys->Clear();
  for (const auto& [key, value] : Parsed()->ini.Keys(section)) keys->Add(key);
}

void TIniFile::ReadSections(TStringList* sections) const {
  sections->Clear();
  AnsiString name;
  const auto parsed = Parsed();
  for (const AnsiString& line : parsed->ini.lines) {
    if (!IniLines::Header(line, name)) continue;
    bool seen = false;
    for (int i = 0; i < sections->Count() && !seen; ++i) seen = SameText(sections->Strings(i), name);
    if (!seen) sections->Add(name);
  }
}

void TIniFile::ReadSectionValues(const AnsiString& section, TStringList* values) const {
  values->Clear();
  const auto parsed = Parsed();
  const IniLines& ini = parsed->ini;
  for (const auto& [key, value] : ini.Keys(section)) {
    const std::size_t i = ini.FindKey(section, key);  // a repeated key shows its first value
    AnsiString k, v;
    IniLines::KeyLine(ini.lines[i], k, v);
    values->Add(key + "=" + Unquoted(v));
  }
}

bool TIniFile::SectionExists(const AnsiString& section) const {
  std::size_t begin, end;
  Parsed()->ini.Find(section, begin, end);
  return begin != AnsiString::npos;
}

bool TIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) const {
  return Parsed()->Value(section, ident) != nullptr;
}

void TIniFile::EraseSection(const AnsiString& section) {
  IniLines ini = Parsed()->ini;
  bool changed = false;
  for (;;) {
    std::size_t begin, end;
    ini.Find(section, begin, end);
    if (begin == AnsiString::npos) break;
    ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(begin - 1),
                    ini.lines.begin() + static_cast<std::ptrdiff_t>(end));
    changed = true;
  }
  if (changed) SaveThrough(fileName_, ini);
}

void TIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
  IniLines ini = Parsed()->ini;
  const std::size_t i = ini.FindKey(section, ident);
  if (i == AnsiString::npos) return;
  ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(i));
  SaveThrough(fileName_, ini);
}
