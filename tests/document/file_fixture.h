// Shared pieces of the drawing-file tests: the document globals reset and ExePath at the
// test's program folder, fake text generators that record what they were asked to draw, a
// pen set behind the engine hook, and small helpers to build and read files.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/byte_codec.h"
#include "document/engine_hooks.h"
#include "document/generators.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/object_record.h"
#include "document/parameter_array.h"
#include "platform/vcl/vcl_system.h"
#include "platform/win/winpath.h"
#include "tests/support/document_globals.h"
#include "tests/support/program_folder.h"
#include "tests/support/ui_script.h"

namespace filetest {

// Every fake generator draws one closed box of 1000 µm per character by 1000 µm.
inline std::vector<std::string> GeneratedTexts;

inline void AddBlock(CObjectData* o, const AnsiString& text) {
  GeneratedTexts.push_back(text);
  if (text.empty()) return;
  const double w = 1000.0 * static_cast<double>(text.size());
  const double p[] = {0, 0, w, 0, w, 1000, 0, 1000, 0, 0};
  o->AddSegment(META_POLYLINE, 5, p, 1);
}
inline void FakeText(CObjectData* o, const AnsiString& t, std::uint8_t) { AddBlock(o, t); }
inline void FakeOneText(CObjectData* o, const AnsiString& t) { AddBlock(o, t); }
inline int FakeGraduation(CObjectData* o) {
  AddBlock(o, "GRAD");
  return 1;
}
inline void ThrowingBarcode(CObjectData* o, const AnsiString& t) {
  AddBlock(o, t);  // a half-built symbol that must not survive
  throw Exception("the symbology cannot encode these data");
}

inline void RegisterFakeGenerators() {
  TextGenerators g;
  g.MakeText = &FakeText;
  g.MakeArcText = &FakeOneText;
  g.MakeLinearBarcode = &FakeOneText;
  g.MakePdf417 = &FakeOneText;
  g.MakeDataMatrix = &FakeOneText;
  g.MakeGraduation = &FakeGraduation;
  RegisterTextGenerators(g);
}

inline CParameterArray* PenSet = nullptr;
inline bool FlatPathNow = true;
inline std::vector<CObjectData*> RebuiltObjects;

inline void RegisterFakeEngine() {
  EngineHooks hooks;
  hooks.CurrentPenSet = [] { return PenSet; };
  hooks.MarksFlat = [] { return FlatPathNow; };
  hooks.BuildObjectSegments = [](CObjectData* o) { RebuiltObjects.push_back(o); };
  RegisterEngineHooks(hooks);
}

class FileTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetDocumentGlobals();
    ExePath = win::ProgramFolder();
    GeneratedTexts.clear();
    RebuiltObjects.clear();
    PenSet = nullptr;  // a test that failed early may have left its own set here
    FlatPathNow = true;
  }
  AnsiString PathOf(const std::string& name) const { return ExePath + name; }
  std::string ReadBytes(const std::string& name) const {
    std::string data;
    win::ReadWholeFile(PathOf(name), data);
    return data;
  }
  void WriteBytes(const std::string& name, const std::string& data) const {
    ASSERT_TRUE(win::WriteFileAtomic(PathOf(name), data));
  }
};

inline std::vector<double> Square(double x, double y, double size) {
  return {x, y, x + size, y, x + size, y + size, x, y + size, x, y};
}

template <typename T>
T At(const std::string& bytes, std::size_t offset) {
  EXPECT_LE(offset + sizeof(T), bytes.size());
  if (offset + sizeof(T) > bytes.size()) return T{};
  return GetField<T>(reinterpret_cast<const std::uint8_t*>(bytes.data()), offset);
}

inline std::string TextAt(const std::string& bytes, std::size_t offset) {
  return std::string(bytes.c_str() + offset);
}

}  // namespace filetest
