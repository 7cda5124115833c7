// Profile files: every section and value read back, then one value written into the file
// read and one new section added; both must read back as written.
#include <cstdlib>

#include "platform/vcl/vcl_classes.h"
#include "tests/support/fuzz_support.h"

namespace {

// Reports a failed condition under the "inifile" label, with the text naming what was expected.
void Check(bool condition, const char* what) {
  fuzzsupport::Check(condition, "inifile", what);
}

}  // namespace

// Writes the fuzz input as fuzz.ini, reads every section and value through an integer and a float
// parse, then checks that a replaced value and a new section read back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = fuzzsupport::ProgramFolder();
  fuzzsupport::WriteProgramFile("fuzz.ini", {reinterpret_cast<const char*>(data), size});
  TIniFile ini(folder + "fuzz.ini");
  TStringList sections, values;
  ini.ReadSections(&sections);
  for (int i = 0; i < sections.Count(); ++i) {
    ini.ReadSectionValues(sections.Strings(i), &values);
    for (int v = 0; v < values.Count(); ++v) {
      const AnsiString line = values.Strings(v);
      // The key is the text before the first '='; a line without '=' gives npos, and substr then
      // keeps the whole line.
      const AnsiString key = line.substr(0, line.find('='));
      ini.ReadInteger(sections.Strings(i), key, 0);
      ini.ReadFloat(sections.Strings(i), key, 0);
    }
  }
  if (sections.Count() > 0 && values.Count() > 0) {
    // Takes the last section name and the last value line left by the loop, so the write aims at a
    // key the parser reported.
    const AnsiString section = sections.Strings(sections.Count() - 1);
    const AnsiString line = values.Strings(values.Count() - 1);
    const AnsiString key = line.substr(0, line.find('='));
    ini.WriteString(section, key, "written");
    Check(ini.ReadString(section, key, "") == "written", "a written value reads back");
  }
  ini.WriteInteger("Fuzz Added", "Key", 7);
  Check(ini.ReadInteger("Fuzz Added", "Key", 0) == 7, "a new section reads back");
  // Empties the program folder so the next input starts without this run's file.
  fuzzsupport::ClearProgramFolder();
  return 0;
}
