// Shared set-up of the geometry tests: the document globals reset, ExePath at the test's
// program folder, the system settings the generators read at their defaults, and readers
// of an object's curves.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "document/field_size.h"
#include "document/globals.h"
#include "document/object_data.h"
#include "document/text_fill_flags.h"
#include "platform/win/winpath.h"
#include "tests/support/document_globals.h"

struct CurveCopy {
  std::int16_t code;
  std::vector<double> xy;
  double X(std::size_t i) const { return xy[2 * i]; }
  double Y(std::size_t i) const { return xy[2 * i + 1]; }
  std::size_t Count() const { return xy.size() / 2; }
};

inline std::vector<CurveCopy> CurvesOf(const CObjectData& object) {
  std::vector<CurveCopy> curves;
  for (const SSegmentVector* c = object.FirstSegment; c; c = c->Next) {
    curves.push_back({c->Code, std::vector<double>(c->Points.begin(),
                                                   c->Points.begin() + 2 * c->PointCount)});
  }
  return curves;
}

class TextGeomTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetDocumentGlobals();
    ExePath = win::ProgramFolder();
    // The two marking settings the text generators read, at their start values.
    FillTypeFlag = 1;
    MonoSpaceFlag = 1;
  }
};
