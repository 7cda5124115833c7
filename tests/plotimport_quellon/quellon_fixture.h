// Shared by the Quellon tests: a conversion context that records every item and progress
// call, and files in the test's program folder.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "plotimport/quellon/quellon.h"
#include "tests/support/program_folder.h"

namespace quellon_test {

// A context with the recorder's own fields behind Quellon's, as callers may append them.
struct Recorder {
  ConversionContext context{};
  std::vector<MotionItem> items;
  std::vector<int> phases;
  std::vector<int> positions;
  // The item callback writes 0 to the state word on this item (0-based); -1: never.
  int stopAtItem = -1;

  Recorder() {
    context.state = 7;  // every entry sets its own state
    context.itemCallback = &OnItem;
    context.progressCallback = &OnProgress;
    context.xScale = 0.1;
    context.yScale = 0.1;
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ConversionContext* operator&() { return &context; }

  static std::int32_t OnItem(MotionItem* item, ConversionContext* context) {
    auto* self = reinterpret_cast<Recorder*>(context);
    if (static_cast<int>(self->items.size()) == self->stopAtItem) context->state = 0;
    self->items.push_back(*item);
    return context->state;
  }
  static std::int32_t OnProgress(std::int32_t* phase) {
    auto* self = reinterpret_cast<Recorder*>(reinterpret_cast<char*>(phase) -
                                             offsetof(ConversionContext, phase));
    self->phases.push_back(*phase);
    self->positions.push_back(self->context.position);
    return 1;
  }
};

// The names of the functions a shared library exports, in nm's order.
inline std::vector<std::string> ExportedFunctions(const std::string& library) {
  const std::string command = "nm -D --defined-only '" + library + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<std::string> names;
  char line[512];
  while (pipe && std::fgets(line, sizeof line, pipe.get())) {
    std::string s(line);
    if (s.find(" T ") == std::string::npos) continue;
    s = s.substr(s.rfind(' ') + 1);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    names.push_back(s);
  }
  return names;
}

inline std::string InFolder(const std::string& name) { return testsupport::ProgramFolder() + name; }

inline std::string ReadText(const std::string& name) { return testsupport::ReadProgramFile(name); }

inline void WriteText(const std::string& name, const std::string& text) {
  testsupport::WriteProgramFile(name, text);
}

}  // namespace quellon_test

namespace quellon_test {

class QuellonTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::ResetProgramFolder(); }
};

}  // namespace quellon_test

namespace quellon_test {

// Switches the process to a German (decimal-comma) locale built in the program folder;
// false when glibc's locale sources are missing. RestoreCLocale undoes it.
inline bool UseDecimalCommaLocale() {
  const std::string dir = testsupport::ProgramFolder() + "locale";
  const std::string cmd = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir +
                          "/de_DE.UTF-8' >/dev/null 2>&1";
  setenv("LOCPATH", dir.c_str(), 1);
  return std::system(cmd.c_str()) == 0 && std::setlocale(LC_ALL, "de_DE.UTF-8");
}

inline void RestoreCLocale() { std::setlocale(LC_ALL, "C"); }

}  // namespace quellon_test
