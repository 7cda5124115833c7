// Shared pieces of the importer tests: a 110 mm field behind the import hooks, a scripted
// DXF size dialog, and the geometry of what an import added.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "document/import_hooks.h"
#include "tests/document/file_fixture.h"

namespace importtest {

// What the size dialog answers: false cancels; otherwise these units per millimetre.
inline bool DialogConfirms = true;
inline double DialogUnitsPerMm = 1.0;
inline std::vector<std::pair<double, double>> DialogSizes;

class ImportTest : public filetest::FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    DialogConfirms = true;
    DialogUnitsPerMm = 1.0;
    DialogSizes.clear();
    ImportHooks hooks;
    hooks.FieldLimitsMm = [](double& x, double& y) { x = 110.0, y = 110.0; };
    hooks.DxfUnitsPerMm = [] { return 1.0; };
    hooks.PenColor = [](std::int32_t pen) { return 0x100 + pen; };
    hooks.AskDxfScale = [](double w, double h, double& u) {
      DialogSizes.emplace_back(w, h);
      u = DialogUnitsPerMm;
      return DialogConfirms;
    };
    RegisterImportHooks(hooks);
  }
  std::string Write(const std::string& name, const std::string& data) {
    WriteBytes(name, data);
    return PathOf(name);
  }
};

inline std::vector<SSegmentVector*> Curves(const CObjectData& o) {
  std::vector<SSegmentVector*> all;
  for (SSegmentVector* c = o.FirstSegment; c; c = c->Next) all.push_back(c);
  return all;
}

inline bool AllFinite(const CObjectData& o) {
  for (const SSegmentVector* c : Curves(o))
    for (double v : c->Points)
      if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace importtest
