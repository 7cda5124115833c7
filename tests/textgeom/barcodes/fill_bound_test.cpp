// Tiny and denormal fill spacings: a symbol or hatch fill whose lines would pass the bound
// is drawn as outlines only, at once, and the object survives a drawing file and an undo
// snapshot with its settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/generators.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "marking/system_parameters.h"
#include "platform/win/winpath.h"
#include "tests/support/program_folder.h"
#include "textgeom/barcode_t1dbarcodes.h"
#include "textgeom/textgeom.h"

namespace {

struct Kind {
  const char* name;
  ObjectKind kind;
  int mode;  // BarcodeTextMode of linear barcodes
};
const Kind kKinds[] = {
    {"linear, mode 0", okLinearBarcode, 0}, {"linear, mode 1", okLinearBarcode, 1},
    {"linear, mode 2", okLinearBarcode, 2}, {"linear, mode 3", okLinearBarcode, 3},
    {"PDF417", okPdf417, 0},                {"Data Matrix", okDataMatrix, 0},
    {"text hatch", okText, 0},
};

void ApplyKind(CObjectData& o, const Kind& k, double spacing) {
  o.Kind = k.kind;
  o.BarcodeType = k.kind == okLinearBarcode ? bcCode128B : 0;
  o.BarcodeTextMode = k.mode;
  o.BarcodeColumns = 2;
  o.ModuleWidth = 0.3;
  o.BarHeight = k.kind == okPdf417 ? 0.9 : 10.0;
  o.BarFillSpacing = spacing;
  o.SerialNumberText = "123456";
  o.SerialWidth = 6;
  o.Text = "Brevix";
  o.TextHeight = 5;
  o.Fill1Spacing = k.kind == okText ? spacing : 0;
  o.FontName = k.kind == okText ? "DejaVu Sans" : "";
}

AnsiString ContentOf(const CObjectData& o) { return o.Kind == okText ? o.Text.str() : "123456"; }

int FillLines(const CObjectData& o) {
  int lines = 0;
  for (const SSegmentVector* c = o.FirstSegment; c; c = c->Next) lines += c->PointCount == 2;
  return lines;
}

class FillBoundTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProgramFolder();
    ExePath = win::ProgramFolder();
    FillTypeFlag = 1;
    RegisterTextGenerators(TextGenerators{});
    RegisterTextGeometry();
  }
  void TearDown() override { RegisterTextGenerators(TextGenerators{}); }
};

TEST_F(FillBoundTest, TinySpacingGivesOutlinesOnlyOnEverySymbology) {
  for (const Kind& k : kKinds) {
    // Denormal; small enough to pass any cap of one run's lines but not the symbol's; and
    // for a text, small enough that no character's fill fits.
    for (const double spacing : {1e-310, k.kind == okText ? 1e-7 : 2e-6}) {
      SCOPED_TRACE(std::string(k.name) + " " + std::to_string(spacing));
      CObjectData o;
      ApplyKind(o, k, spacing);
      ASSERT_TRUE(GenerateObjectCurves(o, ContentOf(o)));
      EXPECT_GT(o.SegmentCount, 0);
      EXPECT_LT(o.SegmentCount, 2000);
      EXPECT_EQ(FillLines(o), 0);
      // At a working spacing the same object is filled.
      CObjectData filled;
      ApplyKind(filled, k, 0.05);
      GenerateObjectCurves(filled, ContentOf(filled));
      EXPECT_GT(FillLines(filled), 100);
    }
  }
}

TEST_F(FillBoundTest, DenormalSpacingObjectsSurviveDrawingAndSnapshot) {
  CLayData doc;
  for (const Kind& k : kKinds) {
    CObjectData& o = *doc.ObjectAt(doc.AddObject(0, 0, 0, nullptr));
    ApplyKind(o, k, 0.05);
    GenerateObjectCurves(o, ContentOf(o));
    o.BarFillSpacing = 1e-310;
    if (k.kind == okText) o.Fill1Spacing = 1e-310;
  }
  const AnsiString drawing = ExePath + "tiny.vq", snapshot = ExePath + "tiny.tmp";
  ASSERT_EQ(doc.Save(drawing), 0);
  ASSERT_EQ(doc.WriteSnapshot(snapshot), 0);
  CLayData loaded, restored;
  ASSERT_EQ(loaded.Load(drawing, 0), 0);
  ASSERT_EQ(restored.ReadSnapshot(snapshot), 0);
  const int count = static_cast<int>(std::size(kKinds));
  for (CLayData* back : {&loaded, &restored}) {
    ASSERT_EQ(back->ObjectCount, count);
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(kKinds[i].name);
      const CObjectData& o = *back->ObjectAt(i);
      EXPECT_EQ(o.Kind, kKinds[i].kind);
      EXPECT_EQ(o.BarFillSpacing, 1e-310);
      EXPECT_GT(o.SegmentCount, 0);
      EXPECT_EQ(FillLines(o), 0);
    }
  }
}

}  // namespace
