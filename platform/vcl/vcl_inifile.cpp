// TIniFile: profile files parsed at every call and rewritten whole at every write, through
// a temporary file. Lines the parser does not understand are kept as they are. Lines end at
// LF (with or without CR): a lone CR is a character of its line, as line breaks in names
// and values are blanks on every side, so what is written is found again and a rewrite
// leaves every other line as it was.
#include "platform/vcl/vcl_classes.h"
#include "platform/win/winpath.h"

namespace {

AnsiString OneLine(AnsiString text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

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

}  // namespace

TIniFile::TIniFile(const AnsiString& fileName) : fileName_(fileName) {}

AnsiString TIniFile::ReadString(const AnsiString& section, const AnsiString& ident,
                                const AnsiString& fallback) const {
  const IniLines ini = Load(fileName_);
  const std::size_t i = ini.FindKey(section, ident);
  if (i == AnsiString::npos) return fallback;
  AnsiString key, value;
  IniLines::KeyLine(ini.lines[i], key, value);
  return Unquoted(value);
}

void TIniFile::WriteString(const AnsiString& section, const AnsiString& ident,
                           const AnsiString& value) {
  IniLines ini = Load(fileName_);
  const AnsiString s = OneLine(section), k = OneLine(ident), v = OneLine(value);
  const std::size_t keyLine = ini.FindKey(s, k);
  if (keyLine != AnsiString::npos) {
    AnsiString stored, old;
    IniLines::KeyLine(ini.lines[keyLine], stored, old);
    ini.lines[keyLine] = stored + "=" + v;
  } else {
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
  Save(fileName_, ini);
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
  for (const auto& [key, value] : Load(fileName_).Keys(section)) keys->Add(key);
}

void TIniFile::ReadSections(TStringList* sections) const {
  sections->Clear();
  AnsiString name;
  for (const AnsiString& line : Load(fileName_).lines) {
    if (!IniLines::Header(line, name)) continue;
    bool seen = false;
    for (int i = 0; i < sections->Count() && !seen; ++i) seen = SameText(sections->Strings(i), name);
    if (!seen) sections->Add(name);
  }
}

void TIniFile::ReadSectionValues(const AnsiString& section, TStringList* values) const {
  values->Clear();
  const IniLines ini = Load(fileName_);
  for (const auto& [key, value] : ini.Keys(section)) {
    const std::size_t i = ini.FindKey(section, key);  // a repeated key shows its first value
    AnsiString k, v;
    IniLines::KeyLine(ini.lines[i], k, v);
    values->Add(key + "=" + Unquoted(v));
  }
}

bool TIniFile::SectionExists(const AnsiString& section) const {
  std::size_t begin, end;
  Load(fileName_).Find(section, begin, end);
  return begin != AnsiString::npos;
}

bool TIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) const {
  return Load(fileName_).FindKey(section, ident) != AnsiString::npos;
}

void TIniFile::EraseSection(const AnsiString& section) {
  IniLines ini = Load(fileName_);
  bool changed = false;
  for (;;) {
    std::size_t begin, end;
    ini.Find(section, begin, end);
    if (begin == AnsiString::npos) break;
    ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(begin - 1),
                    ini.lines.begin() + static_cast<std::ptrdiff_t>(end));
    changed = true;
  }
  if (changed) Save(fileName_, ini);
}

void TIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
  IniLines ini = Load(fileName_);
  const std::size_t i = ini.FindKey(section, ident);
  if (i == AnsiString::npos) return;
  ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(i));
  Save(fileName_, ini);
}
