// Data a symbology refuses, through the document's generator call: the object keeps its
// box and settings and says why, in the encoder's own words.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document/object_data.h"
#include "document/regeneration.h"
#include "tests/support/program_folder.h"
#include "textgeom/barcode_t1dbarcodes.h"
#include "textgeom/textgeom.h"

namespace {

// Such objects used to be deleted on load without a word.
TEST(RefusedBarcodeData, ObjectKeepsItsBoxAndSaysWhy) {
  RegisterTextGeometry();
  // The kit itself answers for Data Matrix (another test of this program removes its link).
  const std::filesystem::path kit = testsupport::ProgramFolder() + "dmbcd.so";
  if (!std::filesystem::exists(kit))
    std::filesystem::create_symlink(testsupport::BuildBinFolder() + "/dmbcd.so", kit);
  const struct {
    const char* what;
    ObjectKind kind;
    int type;
    std::string text;
    const char* says;
  } cases[] = {
      {"lower case in Code 39", okLinearBarcode, bcCode39, "abc", "Error Data<abc>"},
      {"letters in Codabar", okLinearBarcode, bcCodeCodabar, "1X2", "Range check error"},
      {"non-ASCII in Code 128B", okLinearBarcode, bcCode128B, "\xD6\xD0", "Error Data"},
      {"Data Matrix over capacity", okDataMatrix, 0, std::string(1900, '\xFF'), "Bar2Ddmf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CObjectData o;
    o.Kind = c.kind;
    o.BarcodeType = c.type;
    o.ModuleWidth = 0.3;
    o.Box = DBOX(1000, 2000, 5000, 6000);
    EXPECT_FALSE(GenerateCurvesSafely(o, c.text));
    EXPECT_EQ(o.SegmentCount, 0);
    EXPECT_NE(o.BuildFailure.find(c.says), std::string::npos) << o.BuildFailure;
    EXPECT_TRUE(o.IsUnbuilt());
    EXPECT_DOUBLE_EQ(o.Box.x0, 1000);
    EXPECT_DOUBLE_EQ(o.Box.y1, 6000);
  }
  CObjectData good;  // data the symbology takes clears the reason again
  good.Kind = okLinearBarcode;
  good.BarcodeType = bcCode39;
  good.BuildFailure = "earlier";
  EXPECT_TRUE(GenerateCurvesSafely(good, "ABC"));
  EXPECT_GT(good.SegmentCount, 0);
  EXPECT_EQ(good.BuildFailure, "");
  // An empty Data Matrix text is no symbol and no refusal: nothing for the dialog to report.
  CObjectData empty;
  empty.Kind = okDataMatrix;
  empty.ModuleWidth = 0.3;
  empty.BuildFailure = "earlier";
  GenerateCurvesSafely(empty, "");
  EXPECT_EQ(empty.SegmentCount, 0);
  EXPECT_EQ(empty.BuildFailure, "");
  EXPECT_FALSE(empty.IsUnbuilt());
}

}  // namespace
