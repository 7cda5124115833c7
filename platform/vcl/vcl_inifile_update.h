// Writes to one INI file gathered and put in the file in a single replacement, so a set of
// keys lands whole or not at all and the file is rewritten once, not once per key. Keys,
// sections and the rest of the file follow the rules of TIniFile (vcl_classes.h).
#pragma once

#include <memory>

#include "platform/vcl/vcl_system.h"

struct IniLines;

class TIniFileUpdate {
 public:
  // Starts from the file as it is now (empty when missing). The name is a system path.
  explicit TIniFileUpdate(const AnsiString& fileName);
  ~TIniFileUpdate();
  TIniFileUpdate(const TIniFileUpdate&) = delete;
  TIniFileUpdate& operator=(const TIniFileUpdate&) = delete;

  // As TIniFile::WriteString, held until Commit.
  void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value);
  // Replaces the file with every write so far; EIniFileException when it cannot be written
  // (the file then stays as it was). An update destroyed without Commit changes nothing.
  void Commit();

 private:
  AnsiString fileName_;
  std::unique_ptr<IniLines> lines_;
  bool changed_ = false;
};
