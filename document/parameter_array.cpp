/*
 * Keeps a set of Name=Value lines, held as the TStringList it derives from, and moves it to and
 * from one section of an INI file. SetInt and SetFloat only rewrite a line that already holds the
 * key, returning -1 otherwise, and the getters parse the stored text back. SaveToIni writes each
 * named line plus a SaveTime stamp through one update object that is committed at the end. Both
 * LoadFromIni overloads look up only the set's own names, so keys must be added before loading.
 */
#include "document/parameter_array.h"

#include "document/geometry.h"
#include "document/globals.h"
#include "document/pen_keys.h"
#include "platform/vcl/vcl_inifile_update.h"
#include "platform/win/winpath.h"

CParameterArray::CParameterArray() = default;

CParameterArray::CParameterArray(const AnsiString& section) {
  if (section == "0" || !IsValidSectionName(section))
    SectionName = "Pass0";
  else
    SectionName = section;
}

CParameterArray::CParameterArray(const CParameterArray& other)
    : TStringList(), SectionName(other.SectionName), Modified(1) {
  // Assign brings over every line; the section name came through the initialiser list, and the
  // copy starts with Modified set to 1.
  Assign(other);
}

bool CParameterArray::IsValidSectionName(const AnsiString& name) {
  // The explicit length of 4 puts the NUL into the set, so a name holding a NUL is refused along
  // with CR, LF and ']'.
  return name.find_first_of(AnsiString("\r\n]\0", 4)) == AnsiString::npos;
}

bool CParameterArray::SetSectionName(const AnsiString& name) {
  if (name.empty() || !IsValidSectionName(name)) return false;
  SectionName = name;
  return true;
}

std::int32_t CParameterArray::AddInt(const AnsiString& key, std::int32_t value) {
  // Appends without looking for the key, so adding a key twice leaves two lines, and IndexOfName
  // and Values then find only the first.
  Add(key + "=" + IntToStr(value));
  return 0;
}

std::int32_t CParameterArray::SetInt(const AnsiString& key, std::int32_t value) {
  const int index = IndexOfName(key);
  if (index < 0) return -1;
  // Rebuilds the line from the name as stored, not as passed.
  SetStrings(index, Names(index) + "=" + IntToStr(value));
  return 0;
}

std::int32_t CParameterArray::SetFloat(const AnsiString& key, double value) {
  const int index = IndexOfName(key);
  if (index < 0) return -1;
  SetStrings(index, Names(index) + "=" + FloatToStr(value));
  return 0;
}

// A hand-edited value that is not a number counts as the key's absence.
std::int32_t CParameterArray::GetInt(const AnsiString& key) const {
  double value = 0.0;
  if (!TryStrToFloat(Values(key), value)) return 0;
  // Parsing as a float lets a value written by SetFloat, such as 2.5, still read as an int,
  // rounded by RoundHalfUp.
  return RoundHalfUp(value);
}

double CParameterArray::GetFloat(const AnsiString& key) const {
  double value = 0.0;
  if (!TryStrToFloat(Values(key), value)) return 0.0;
  return value;
}

AnsiString CParameterArray::IniPath(const AnsiString& fileName) {
  // The base is joined without a separator of its own, so it must already end in one.
  const AnsiString base = ExePath.empty() ? AnsiString(win::ProgramFolder()) : ExePath;
  return base + "INI\\" + (fileName.empty() ? AnsiString(kPenFileName) : fileName);
}

bool CParameterArray::SaveToIni(const AnsiString& fileName, std::int32_t pathMode) {
  // Checked again because SectionName is a public field and can be set without SetSectionName.
  if (!IsValidSectionName(SectionName)) return false;
  // One replacement of the file for the whole set: quick, and a crash or a refused write
  // leaves the old set or the new, never part of it.
  TIniFileUpdate ini(pathMode == -1 ? fileName : IniPath(fileName));
  try {
    for (int i = 0; i < Count(); ++i) {
      const AnsiString name = Names(i);
      // Lines with no name, such as blank lines or lines without '=', are not written.
      if (name.empty()) continue;
      ini.WriteString(SectionName, name, Values(name));
    }
    const TDateTime now = Now();
    ini.WriteString(SectionName, "SaveTime", DateToStr(now) + " " + TimeToStr(now));
    ini.Commit();
  } catch (const Exception&) {
    return false;
  }
  return true;
}

bool CParameterArray::LoadFromIni(const AnsiString& fileName) {
  const TIniFile ini(IniPath(fileName));
  bool complete = true;
  int i = 0;  // line i holds the name, so it is set in place, not searched for by name
  while (i < Count()) {
    const AnsiString name = Names(i);
    if (name.empty()) {
      ++i;
      continue;
    }
    // The sentinel "None" marks a key the section lacks, so a value stored as None reads the same
    // way.
    const AnsiString text = ini.ReadString(SectionName, name, "None");
    if (text == "None") {
      // A missing key is set to 0 rather than kept at its default, and the whole load reports
      // false.
      SetStrings(i, name + "=0");
      complete = false;
    } else if (text.empty()) {
      SetValues(name, "");  // the line goes; the next one takes its index
      continue;
    } else {
      SetStrings(i, name + "=" + text);
    }
    ++i;
  }
  return complete;
}

bool CParameterArray::LoadFromIni(const AnsiString& fileName, std::vector<std::string>& lacking) {
  lacking.clear();
  const TIniFile ini(IniPath(fileName));
  bool any = false;
  for (int i = 0; i < Count() && !any; ++i)
    any = !Names(i).empty() && ini.ValueExists(SectionName, Names(i));
  if (!any) return LoadFromIni(fileName);
  for (int i = 0; i < Count(); ++i) {
    const AnsiString name = Names(i);
    if (name.empty()) continue;
    const AnsiString text = ini.ReadString(SectionName, name, "None");
    // Unlike the plain load, a missing or empty value leaves the line untouched, and only its name
    // is reported.
    if (text == "None" || text.empty())
      lacking.push_back(name);
    else
      SetStrings(i, name + "=" + text);
  }
  return true;
}

bool CParameterArray::ReadIniSections(TStringList* target, const AnsiString& fileName) const {
  if (!target) return false;
  target->Clear();
  // The caller's list was cleared first, so it ends up holding only this file's section names.
  TIniFile(IniPath(fileName)).ReadSections(target);
  return true;
}

bool CParameterArray::EraseIniSection(const AnsiString& section,
                                      const AnsiString& fileName) const {
  // A name that is empty or would break a section header is refused before the file is opened.
  if (section.empty() || !IsValidSectionName(section)) return false;
  try {
    TIniFile(IniPath(fileName)).EraseSection(section);
  } catch (const Exception&) {
    return false;
  }
  return true;
}
