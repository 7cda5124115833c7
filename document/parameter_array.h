// A named set of numeric settings held as Name=Value lines, loaded from and saved to one
// section of an INI file in the program's "INI" folder. The owner adds the keys with their
// defaults; the set never adds a key on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/vcl_classes.h"

class CParameterArray : public TStringList {
 public:
  CParameterArray();
  // "0" names "Pass0"; a name with a line break or ']' is refused and gives "Pass0" too.
  explicit CParameterArray(const AnsiString& section);
  CParameterArray(const CParameterArray& other);
  CParameterArray& operator=(const CParameterArray&) = delete;
  AnsiString ClassName() const override { return "CParameterArray"; }

  AnsiString GetSectionName() const { return SectionName; }
  // An empty name, or one that could not stand in a section header, is refused (false).
  bool SetSectionName(const AnsiString& name);
  std::int32_t GetCount() const { return Count(); }

  std::int32_t AddInt(const AnsiString& key, std::int32_t value);
  std::int32_t SetInt(const AnsiString& key, std::int32_t value);
  std::int32_t SetFloat(const AnsiString& key, double value);
  // A missing key, an empty value or one that is not a number reads as 0.
  std::int32_t GetInt(const AnsiString& key) const;
  double GetFloat(const AnsiString& key) const;

  // pathMode -1: fileName is a complete path. False when the file could not be written.
  bool SaveToIni(const AnsiString& fileName, std::int32_t pathMode);
  // True when every key of the set was found in the file.
  bool LoadFromIni(const AnsiString& fileName);
  // A section that holds any key of the set is read key by key: a key it lacks or leaves
  // empty keeps what the set holds and is named in lacking, for its owner to put its default
  // there; the result is true. One that holds none of them (no file: a fresh install) loads
  // as LoadFromIni above.
  bool LoadFromIni(const AnsiString& fileName, std::vector<std::string>& lacking);
  bool ReadIniSections(TStringList* target, const AnsiString& fileName) const;
  bool EraseIniSection(const AnsiString& section, const AnsiString& fileName) const;
  std::uint8_t SetModified(std::uint8_t flag) { return Modified = flag; }

  // Whether name can stand between '[' and ']' of a section header.
  static bool IsValidSectionName(const AnsiString& name);
  // The file a name stands for: empty the pen file, else a file in the "INI" folder.
  static AnsiString IniPath(const AnsiString& fileName);

  AnsiString SectionName = "Pass0";
  std::uint8_t Modified = 0;
};
