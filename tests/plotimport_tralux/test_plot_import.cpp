// Tralux as the main program uses it: loaded by name from the program folder, readall with
// a scripted file dialog, and the three hand-over files compared with goldens.
#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/mfc/afxwin.h"
#include "platform/vcl/vcl_ui_hook.h"
#include "platform/win/winlib.h"
#include "platform/win/winpath.h"
#include "plotimport/tralux/handover_files.h"
#include "tests/document/plot_pen_change_cases.h"
#include "tests/plotimport_quellon/quellon_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/ui_script.h"

namespace tralux_test {
namespace {

namespace fs = std::filesystem;
using quellon_test::ExportedFunctions;
using quellon_test::ReadText;
using quellon_test::WriteText;

constexpr const char* kFilter = "Mark model (*.plt)|*.plt";

std::string Golden(const std::string& name) {
  std::string text;
  win::ReadWholeFile(std::string(TRALUX_TEST_DATA) + "/" + name, text);
  return text;
}

class PlotImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    static HMODULE module = LoadLibrary("Tralux.dll");
    ASSERT_NE(module, nullptr) << win::LastLibraryError();
    readall = reinterpret_cast<std::int32_t (*)()>(GetProcAddress(module, "readall"));
    readplt = reinterpret_cast<std::int32_t (*)(CString)>(GetProcAddress(module, "readplt"));
    this->module = module;
  }

  // The file dialog answered by path (empty: cancelled).
  void ExpectDialog(const std::string& path) {
    script.Expect(vcl::UiKind::OpenDialog, "", kFilter, [path](vcl::UiRequest& request) {
      request.value = path;
      return path.empty() ? 0 : 1;
    });
  }
  std::int32_t ReadAll(const std::string& path) {
    ExpectDialog(path);
    return readall();
  }
  static std::string HandOver(const std::string& name) { return ReadText(name); }

  testsupport::UiScript script;
  HMODULE module = nullptr;
  std::int32_t (*readall)() = nullptr;
  std::int32_t (*readplt)(CString) = nullptr;
};

TEST_F(PlotImportTest, ExportsTheEntriesButNotTheRuntimeRead) {
  EXPECT_THAT(ExportedFunctions(win::LibraryPath("Tralux.dll")),
              ::testing::UnorderedElementsAre("readall", "readplt", "DllCanUnloadNow",
                                              "DllGetClassObject", "DllRegisterServer"));
}

// The extension is tested on a lower-cased copy; the folder's dot is not the extension's.
TEST_F(PlotImportTest, PlotFileInCapitalsGoesThroughThePlotterConverter) {
  WriteText("jobs.old/PART.PLT", "IN;SP1;PU10,20;PD30,40,50,60;PU;");
  const fs::path elsewhere = fs::path(testsupport::ProgramFolder()) / "cwd";
  fs::create_directories(elsewhere);
  const fs::path before = fs::current_path();
  fs::current_path(elsewhere);
  EXPECT_EQ(ReadAll(testsupport::ProgramFolder() + "jobs.old/PART.PLT"), 1);
  fs::current_path(before);
  EXPECT_EQ(HandOver("temp.tg"), Golden("hpgl.tg"));
  EXPECT_EQ(HandOver("temp.bin"), Golden("hpgl.bin"));
  EXPECT_EQ(HandOver("temp.get"), Golden("hpgl.get"));
  EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing goes to the current folder";
}

TEST_F(PlotImportTest, DxfAndAnyOtherExtensionGoThroughTheDxfConverter) {
  const std::string dxf = Golden("../../plotimport_quellon/data/r2000.dxf");
  for (const char* name : {"drawing.dxf", "drawing.plt.txt", "drawing.hpgl"}) {
    SCOPED_TRACE(name);
    WriteText(name, dxf);
    EXPECT_EQ(ReadAll(testsupport::ProgramFolder() + name), 1);
    EXPECT_EQ(HandOver("temp.tg"), Golden("../../plotimport_quellon/data/r2000.tg"));
    EXPECT_EQ(HandOver("temp.bin"), Golden("dxf.bin"));
    EXPECT_EQ(HandOver("temp.get"), Golden("dxf.get"));
  }
}

TEST_F(PlotImportTest, GcodeToPointFiles) {
  struct Case {
    const char* name;
    const char* hpgl;
    const char* bin;
    const char* get;
  } cases[] = {
      {"truncation towards zero, pen word", "SP3;PU-0.5,0.5;PD10,10;",
       "layer\n3\nnext\n0\t\t0\n10\t\t10\nend\n", "P   10   10   0   0   2\n"},
      {"no point: an empty box", "PU0,0;", "end\n", "P   0   0   0   0   0\n"},
      {"pen-down points after a pen change are kept", "SP1;PU0,0;PD10,10;SP2;PD20,20;",
       "layer\n1\nnext\n0\t\t0\n10\t\t10\nlayer\n2\n20\t\t20\nend\n", "P   20   20   0   0   3\n"},
      // The pen-up move after PD; was once drawn as a stroke from (0, 0) to (10, 10).
      {"a pen lifted before any pair draws no travel", "PU0,0;PD;PU100,100;PD200,200;",
       "next\n0\t\t0\nnext\n100\t\t100\n200\t\t200\nend\n", "P   200   200   0   0   3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText("in.plt", c.hpgl);
    EXPECT_EQ(ReadAll(testsupport::ProgramFolder() + "in.plt"), 1);
    EXPECT_EQ(HandOver("temp.bin"), c.bin);
    EXPECT_EQ(HandOver("temp.get"), c.get);
  }
}

// The strokes of a hand-over as the main program reads them: a "layer" or "next" ends a
// stroke, and a stroke of one point draws nothing.
std::vector<plotcases::PenStroke> StrokesOf(const std::string& bin) {
  std::vector<plotcases::PenStroke> strokes;
  plotcases::PenStroke stroke{0, {}};
  const auto flush = [&] {
    if (stroke.points.size() > 2) strokes.push_back(stroke);
    stroke.points.clear();
  };
  std::istringstream in(bin);
  std::string word;
  while (in >> word) {
    if (word == "layer" || word == "next" || word == "end") {
      flush();
      if (word == "layer") in >> stroke.pen;
    } else {
      double y = 0;
      in >> y;
      stroke.points.insert(stroke.points.end(), {std::stod(word), y});
    }
  }
  flush();
  return strokes;
}

// The direct import lost the stroke after a pen change in the ESC dialect, which the plot
// import draws; both give the same strokes.
TEST_F(PlotImportTest, AStrokeAfterAPenChangeAsTheDirectImportGivesIt) {
  for (const plotcases::PenChangeCase& c : plotcases::PenChangeCases()) {
    SCOPED_TRACE(c.name);
    WriteText("in.plt", c.file);
    ASSERT_EQ(ReadAll(testsupport::ProgramFolder() + "in.plt"), 1);
    EXPECT_EQ(StrokesOf(HandOver("temp.bin")), c.strokes);
  }
}

// G-code written before the converters held back a G01 without its point: the rapid move
// that follows it starts a polyline and is not drawn, and a pen word there still counts.
TEST(GcodeReading, AFeedWithoutItsPointDrawsNoTravel) {
  const tralux::HandOverFiles files =
      tralux::PointFilesOfGcode("G00 X0.000 Y0.000\nG01 G00 X1.000 Y1.000\nG01 X2.000 Y2.000\n"
                                "G01 T2\nX3.000 Y3.000\nG01 G00");
  EXPECT_EQ(files.bin, "next\n0\t\t0\nnext\n10\t\t10\n20\t\t20\nlayer\n2\n30\t\t30\nend\n");
  EXPECT_FALSE(files.refused);
}

// An arc gave no point, so the feed after it went on with the open polyline and a chord
// from the point before the arc was marked. The arc ends the polyline; the next feed starts
// at the arc's end.
TEST_F(PlotImportTest, ALineAfterAnArcIsNotMarkedAsAChord) {
  const std::string line = "  0\nLINE\n100\nAcDbLine\n";
  const std::string arc = "  0\nARC\n100\nAcDbCircle\n 10\n0\n 20\n0\n 30\n0\n 40\n10\n100\nAcDbArc\n 50\n0\n 51\n90\n";
  WriteText("arc.dxf", "  0\nSECTION\n  2\nENTITIES\n" + line + " 10\n20\n 20\n0\n 30\n0\n 11\n10\n 21\n0\n 31\n0\n" +
                           arc + line + " 10\n0\n 20\n10\n 30\n0\n 11\n0\n 21\n20\n 31\n0\n  0\nENDSEC\n  0\nEOF\n");
  ASSERT_EQ(ReadAll(testsupport::ProgramFolder() + "arc.dxf"), 1);
  EXPECT_EQ(HandOver("temp.bin"), "next\n200\t\t0\n100\t\t0\nnext\n0\t\t100\n0\t\t200\nend\n");
  // A circle the same way; G-code without arcs is read as before.
  EXPECT_EQ(tralux::PointFilesOfGcode("G00 X7.000 Y5.000\nG02 X7.000 Y5.000 R2.000\nG01 X9.000 Y9.000 Z0.000\n").bin,
            "next\n70\t\t50\nnext\n70\t\t50\n90\t\t90\nend\n");
}

// A bulged polyline segment was marked as its chord: the straight line under a half circle,
// and across a circle drawn as two vertices with bulges -1, there and back. It ends the
// polyline as an arc does.
TEST_F(PlotImportTest, ABulgedPolylineSegmentIsNotMarkedAsAChord) {
  const auto polyline = [](const std::string& groups) {
    return "  0\nLWPOLYLINE\n100\nAcDbEntity\n100\nAcDbPolyline\n" + groups;
  };
  WriteText("bulge.dxf", "  0\nSECTION\n  2\nENTITIES\n" +
                             polyline(" 90\n4\n 70\n0\n 10\n0\n 20\n0\n 10\n10\n 20\n0\n 42\n1\n"
                                      " 10\n20\n 20\n0\n 10\n20\n 20\n10\n") +
                             polyline(" 90\n2\n 70\n1\n 10\n30\n 20\n0\n 42\n-1\n 10\n40\n 20\n0\n 42\n-1\n") +
                             "  0\nENDSEC\n  0\nEOF\n");
  ASSERT_EQ(ReadAll(testsupport::ProgramFolder() + "bulge.dxf"), 1);
  // The half circle's ends, and the feed after it from its end; the circle's two halves.
  EXPECT_EQ(HandOver("temp.bin"), "next\n0\t\t0\n100\t\t0\nnext\n200\t\t0\n200\t\t100\n"
                                  "next\n300\t\t0\nnext\n400\t\t0\nnext\n300\t\t0\nend\n");
}

// Coordinates beyond the point lines' int range were once clamped to 2147483647, a pen
// object 54 km tall: the import fails as a failed conversion does and keeps the last files.
TEST_F(PlotImportTest, CoordinatesTheHandOverCannotHoldFailTheImport) {
  WriteText("in.plt", "PU10,20;PD30,40;");
  ASSERT_EQ(ReadAll(testsupport::ProgramFolder() + "in.plt"), 1);
  const std::string bin = HandOver("temp.bin"), get = HandOver("temp.get");
  const std::string line = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n100\nAcDbLine\n 10\n0\n 20\n0\n 30\n0\n 11\n";
  struct Case {
    const char* name;
    std::string file, text;
  } cases[] = {
      {"beyond the int range", "in.dxf", line + "3e8\n 21\n0\n 31\n0\n  0\nEOF\n"},
      {"a double's end in a DXF", "in.dxf", line + "1e308\n 21\n-1e308\n 31\n0\n  0\nEOF\n"},
      {"nan in a DXF", "in.dxf", line + "nan\n 21\n0\n 31\n0\n  0\nEOF\n"},
      {"309 digits in HPGL", "in.plt", "PU0,0;PD" + std::string(309, '9') + ",0;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(c.file, c.text);
    ExpectDialog(testsupport::ProgramFolder() + c.file);
    script.ExpectMessageBox("警告", "转换未成功！", IDOK);
    EXPECT_EQ(readall(), 0);
    EXPECT_EQ(HandOver("temp.bin"), bin);
    EXPECT_EQ(HandOver("temp.get"), get);
  }
  EXPECT_TRUE(tralux::PointFilesOfGcode("G00 X214748364.8 Y0\n").refused);
  EXPECT_FALSE(tralux::PointFilesOfGcode("G00 X214748364.7 Y-214748364.8\n").refused);
}

TEST_F(PlotImportTest, CancelWritesNothing) {
  EXPECT_EQ(ReadAll(""), 0);
  EXPECT_FALSE(fs::exists(testsupport::ProgramFolder() + "temp.tg"));
  EXPECT_FALSE(fs::exists(testsupport::ProgramFolder() + "temp.bin"));
}

TEST_F(PlotImportTest, UnopenableFileIsReportedAndKeepsTheLastHandOver) {
  WriteText("in.plt", "PU10,20;PD30,40;");
  ASSERT_EQ(ReadAll(testsupport::ProgramFolder() + "in.plt"), 1);
  const std::string bin = HandOver("temp.bin");
  ExpectDialog(testsupport::ProgramFolder() + "missing.plt");
  script.ExpectMessageBox("警告", "转换未成功！", IDOK);
  EXPECT_EQ(readall(), 0);
  EXPECT_EQ(HandOver("temp.bin"), bin);
}

// A temp.tg that could not be read, or a temp.bin or temp.get that could not be written,
// still gave 1 without a word, and the main program brought in the previous import's
// drawing. Each says so and gives 0, so the main program reads no hand-over file.
TEST_F(PlotImportTest, AConversionThatCannotReadOrWriteItsFilesSaysSo) {
  WriteText("in.plt", "PU10,20;PD30,40;");
  for (const char* blocked : {"temp.tg", "temp.bin", "temp.get"}) {
    SCOPED_TRACE(blocked);
    const fs::path folder = fs::path(testsupport::ProgramFolder()) / blocked;
    fs::remove(folder);
    fs::create_directory(folder);  // a name that cannot be read or written as a file
    ExpectDialog(testsupport::ProgramFolder() + "in.plt");
    script.ExpectMessageBox("警告", "转换未成功！", IDOK);
    EXPECT_EQ(readall(), 0);
    script.Finish();
    fs::remove(folder);
  }
  // A full disk while temp.tg is written (room for the smaller hand-over files): the text
  // broken off is not converted as if it were the whole plot.
  std::string plot = "PU0,0;PD";
  for (int i = 1; i <= 200; ++i) plot += std::to_string(i) + ",0,";
  WriteText("long.plt", plot + "0,0;");
  {
    testsupport::FileSizeLimit limit(2000);
    ASSERT_TRUE(limit.Active());
    ExpectDialog(testsupport::ProgramFolder() + "long.plt");
    script.ExpectMessageBox("警告", "转换未成功！", IDOK);
    EXPECT_EQ(readall(), 0);
    script.Finish();
  }
  // The same import with nothing in the way.
  EXPECT_EQ(ReadAll(testsupport::ProgramFolder() + "in.plt"), 1);
  EXPECT_EQ(HandOver("temp.get"), "P   30   40   10   20   2\n");
}

// The path was once held in 256 bytes.
TEST_F(PlotImportTest, LongPathsAreReadWhole) {
  std::string folder;
  for (int i = 0; i < 6; ++i) folder += std::string(50, static_cast<char>('a' + i)) + "/";
  WriteText(folder + "in.plt", "PU10,20;PD30,40;");
  const std::string path = testsupport::ProgramFolder() + folder + "in.plt";
  ASSERT_GT(path.size(), 300u);
  EXPECT_EQ(ReadAll(path), 1);
  EXPECT_EQ(HandOver("temp.get"), "P   30   40   10   20   2\n");
}

TEST_F(PlotImportTest, DecimalCommaLocaleChangesNothing) {
  WriteText("in.plt", "IN;SP1;PU10,20;PD30,40,50,60;PU;");
  if (!quellon_test::UseDecimalCommaLocale()) GTEST_SKIP() << "cannot build the de_DE locale";
  const std::int32_t result = ReadAll(testsupport::ProgramFolder() + "in.plt");
  quellon_test::RestoreCLocale();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(HandOver("temp.tg"), Golden("hpgl.tg"));
  EXPECT_EQ(HandOver("temp.bin"), Golden("hpgl.bin"));
}

TEST_F(PlotImportTest, ComEntriesOfALibraryWithoutClasses) {
  const auto canUnload = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllCanUnloadNow"));
  const auto getClass = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(
      GetProcAddress(module, "DllGetClassObject"));
  const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
  ASSERT_TRUE(canUnload && getClass && registerServer);
  EXPECT_EQ(canUnload(), S_OK);
  const GUID none{};
  int placeholder = 0;
  void* object = &placeholder;
  EXPECT_EQ(getClass(none, none, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(registerServer(), S_OK);
}

TEST_F(PlotImportTest, ReadPltShowsItsDiagnosticsAndEndsWithThePlotterConverter) {
  WriteText("part.dxf", "PU10,20;PD30,40;");
  const std::string name = testsupport::ProgramFolder() + "part.dxf";
  script.ExpectMessageBox("Tralux", "x=" + win::ResolvePath(testsupport::ProgramFolder() + "temp.tg") + ",y=" + name, IDOK);
  script.ExpectMessageBox("警告", "05！", IDOK);
  EXPECT_EQ(readplt(CString(name)), 1);
  EXPECT_EQ(HandOver("temp.get"), "P   30   40   10   20   2\n");
}

}  // namespace
}  // namespace tralux_test
