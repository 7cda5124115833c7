#include "editing/import_commands.h"

#include <cmath>
#include <numbers>

#include "document/dxf_import.h"
#include "document/field_size.h"
#include "editing/progress_form.h"
#include "editing/reimport_command.h"
#include "marking/hardware_libraries.h"
#include "platform/win/winlib.h"
#include "platform/win/winpath.h"
#include "tests/document/wmf_writer.h"
#include "tests/editing/editing_fixture.h"

namespace {

using vcl::UiKind;
using vcl::UiScript;

class ImportCommands : public editing_test::EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    AttachImportCommands(*MainForm);
  }
  void TearDown() override {
    TraluxReadAll = nullptr;
    EditingTest::TearDown();
  }
  AnsiString Write(const std::string& name, const std::string& bytes) {
    const AnsiString path = ExePath + name;
    EXPECT_TRUE(win::WriteFileAtomic(path, bytes));
    return path;
  }
  static void Choose(testsupport::UiScript& ui, const AnsiString& path) {
    ui.Expect(UiKind::OpenDialog, "导入", UiScript::kAny, [path](vcl::UiRequest& r) {
      r.value = path;
      return 1;
    });
  }
  void Import(const AnsiString& path) {
    testsupport::UiScript ui;
    Choose(ui, path);
    MainForm->MenuItem("mnuFileImport")->Click();
  }
  static DPOINT Centre(const DBOX& b) { return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}; }
};

std::string Wmf(std::initializer_list<std::int16_t> xy) {
  return wmftest::WmfWriter().Points(0x0325, xy).End();
}

TEST_F(ImportCommands, MetafileIsScaledIntoTheFieldAndCentred) {
  const int before = Doc().HistoryTop;
  Import(Write("plan.wmf", Wmf({0, 0, 20000, 10000})));
  ASSERT_EQ(Doc().ObjectCount, 1);
  const CObjectData& o = *Doc().ObjectAt(0);
  EXPECT_NEAR(o.Box.x1 - o.Box.x0, 55000, 1e-6);  // 20 mm × 2.75
  EXPECT_NEAR(o.Box.y1 - o.Box.y0, 27500, 1e-6);
  EXPECT_NEAR(Centre(o.Box).x, 55000, ViewScale);
  EXPECT_NEAR(Centre(o.Box).y, 55000, ViewScale);
  EXPECT_EQ(Selection(), (std::vector<int>{0}));
  EXPECT_EQ(Doc().HistoryTop, before + 1);
  EXPECT_EQ(frmProgress, nullptr);
  EXPECT_EQ(o.CreationBox().x0, o.Box.x0 - (Centre(o.Box).x - Centre(o.CreationBox()).x));

  Import(Write("line.wmf", Wmf({0, 0, 0, 10000})));  // no width: not scaled
  const CObjectData& line = *Doc().ObjectAt(1);
  EXPECT_NEAR(line.Box.y1 - line.Box.y0, 10000, 1e-6);
}

// The readers see the progress window's gauge through the model's gauge: a total below
// the gauge's minimum must not raise, and the count done is held at the total.
TEST_F(ImportCommands, ProgressWindowGaugeTakesTheReadersCounts) {
  ProgressWindow progress(MainForm);
  TCGauge& gauge = *progress->cgaugProgress;
  gauge.SetMinValue(10);
  progress->Gauge()->SetTotal(4);
  EXPECT_EQ(gauge.MaxValue(), 10);
  progress->Gauge()->SetTotal(70000);
  progress->Gauge()->SetDone(80000);
  EXPECT_EQ(gauge.MaxValue(), 70000);
  EXPECT_EQ(gauge.Progress(), 70000);
}

TEST_F(ImportCommands, OtherExtensionsAndRefusedDrawingsLeaveNoUndoStep) {
  const int before = Doc().HistoryTop;
  Import(Write("notes.txt", "0\nLINE\n"));
  EXPECT_EQ(Doc().ObjectCount, 0);
  EXPECT_EQ(Doc().HistoryTop, before);
  {
    testsupport::UiScript ui;
    Choose(ui, Write("big.DXF", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n500\n21\n0\n0\nEOF\n"));
    ui.ExpectMessageBox("Read Dxf file warning", UiScript::kAny, IDYES);
    ui.ExpectModal("DXF图形大小调整", [](vcl::UiRequest&) { return mrCancel; });
    MainForm->MenuItem("mnuFileImport")->Click();
  }
  EXPECT_EQ(Doc().ObjectCount, 0);
  EXPECT_EQ(Doc().HistoryTop, before);
  {
    testsupport::UiScript ui;  // capitals are a DXF too; the dialog's ratio applies
    Choose(ui, ExePath + "big.DXF");
    ui.ExpectMessageBox("Read Dxf file warning", UiScript::kAny, IDYES);
    ui.ExpectModal("DXF图形大小调整", [](vcl::UiRequest&) { return mrOk; });
    MainForm->MenuItem("mnuFileImport")->Click();
  }
  ASSERT_EQ(Doc().ObjectCount, 1);
  EXPECT_NEAR(Doc().ObjectAt(0)->Box.x1 - Doc().ObjectAt(0)->Box.x0, 110000, 1e-6);
  EXPECT_EQ(Doc().HistoryTop, before + 1);
  EXPECT_TRUE(Doc().ObjectAt(0)->Selected);
}

// The read drawing goes into the document itself, not a copy of it (a large one cost more
// to copy than to read): it must look as the copy did.
TEST_F(ImportCommands, ImportedDxfIsTheReadDrawingAsACopyOfItWouldBe) {
  const AnsiString path = Write("arcs.dxf",
                                "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n70\n1\n0\nVERTEX\n10\n0\n20\n0\n"
                                "42\n0.4\n0\nVERTEX\n10\n20\n20\n5\n0\nSEQEND\n0\nLINE\n10\n0\n20\n0\n"
                                "11\n30\n21\n10\n0\nENDSEC\n0\nEOF\n");
  CObjectData read;
  ASSERT_GT(ReadDxfFile(&read, path), 0);
  const CObjectData copy(read);
  Import(path);
  ASSERT_EQ(Doc().ObjectCount, 1);
  const CObjectData& o = *Doc().ObjectAt(0);
  ASSERT_EQ(o.SegmentCount, copy.SegmentCount);
  for (const SSegmentVector *a = o.FirstSegment, *b = copy.FirstSegment; a && b; a = a->Next, b = b->Next) {
    EXPECT_EQ(a->Code, b->Code);
    ASSERT_EQ(a->PointCount, b->PointCount);
    for (std::int32_t i = 0; i < 2 * a->PointCount; ++i)  // moved by the centring alike
      EXPECT_NEAR(a->Points[i] - (i % 2 ? o.Box.y0 : o.Box.x0),
                  b->Points[i] - (i % 2 ? copy.Box.y0 : copy.Box.x0), 1e-6);
  }
  EXPECT_EQ(o.PenColor, copy.PenColor);
  EXPECT_EQ(o.BrushColor, copy.BrushColor);
  EXPECT_EQ(o.BrushStyle, copy.BrushStyle);
  EXPECT_EQ(o.Changed, copy.Changed);
  EXPECT_EQ(o.FirstRun, nullptr);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(o.OperandMatrix[r][c], r == c ? 1.0 : 0.0);
}

TEST_F(ImportCommands, PlotFiles) {
  Import(Write("pens.plt", "\x1b.SP1;PU0,0;PD100,0;SP3;PU500,500;PD600,600;SP0;"));
  ASSERT_EQ(Doc().ObjectCount, 2);
  EXPECT_EQ(Selection(), (std::vector<int>{0, 1}));
  EXPECT_EQ(Doc().ObjectAt(0)->PenIndex, 1);
  EXPECT_EQ(Doc().ObjectAt(1)->PenIndex, 3);
  DBOX both = Doc().ObjectAt(0)->Box;
  both.x1 = std::max(both.x1, Doc().ObjectAt(1)->Box.x1);
  both.y0 = std::min(both.y0, Doc().ObjectAt(1)->Box.y0);
  EXPECT_NEAR(Centre(both).x, FieldWidthUm / 2, ViewScale);

  Import(Write("in.plt", "IN;PU0 0;PD100 0;"));
  ASSERT_EQ(Doc().ObjectCount, 3);
  EXPECT_FALSE(Doc().ObjectAt(2)->Selected);
  EXPECT_EQ(Doc().ObjectAt(2)->Box.x0, 0);  // where the reader put it
}

TEST_F(ImportCommands, PlotLibraryImport) {
  TraluxReadAll = nullptr;  // as when Tralux.so or its readall could not be bound
  {
    testsupport::UiScript ui;
    ui.ExpectMessageBox("错误", UiScript::kAny, IDOK);
    MainForm->MenuItem("plt1")->Click();
  }
  HMODULE standIn = LoadLibrary("StandInTralux.dll");
  ASSERT_NE(standIn, nullptr);
  TraluxReadAll = reinterpret_cast<TraluxProc>(GetProcAddress(standIn, "readall"));
  ASSERT_NE(TraluxReadAll, nullptr);
  const int before = Doc().HistoryTop;
  MainForm->MenuItem("plt1")->Click();
  ASSERT_EQ(Doc().ObjectCount, 1);
  EXPECT_EQ(Doc().ObjectAt(0)->PenIndex, 2);
  EXPECT_EQ(Selection(), (std::vector<int>{0}));
  EXPECT_NEAR(Centre(Doc().ObjectAt(0)->Box).x, FieldWidthUm / 2, ViewScale);
  EXPECT_EQ(Doc().HistoryTop, before + 1);
  TraluxReadAll = nullptr;
  FreeLibrary(standIn);
}

// A plot file of two pens into a drawing with one place left: refused whole, with the
// object limit's box and no undo step; with two places both pens come in. Every import
// needs one place at least, so a full drawing is refused before the file is chosen.
TEST_F(ImportCommands, PenObjectsComeInWholeOrNotAtAllAtTheObjectLimit) {
  const char* const kLimit = "阵列的对象数超出了图形对象的上限，请减少行数或列数！";
  const AnsiString pens = Write("pens.plt", "\x1b.SP1;PU0,0;PD100,0;SP3;PU500,500;PD600,600;SP0;");
  const double line[] = {0, 0, 10, 10};  // the import's refresh drops objects without curves
  while (Doc().ObjectCount < kMaxObjects - 1) Doc().AddObject(META_POLYLINE, 2, 1, line);
  {
    testsupport::UiScript ui;
    Choose(ui, pens);
    ui.ExpectMessageBox("Warning", kLimit, IDOK);
    MainForm->MenuItem("mnuFileImport")->Click();
    ui.Finish();
  }
  EXPECT_EQ(Doc().ObjectCount, kMaxObjects - 1);
  EXPECT_EQ(Doc().SelectedCount, 0);
  EXPECT_FALSE(Doc().CanUndo());

  Doc().DeleteObject(0);
  Import(pens);
  ASSERT_EQ(Doc().ObjectCount, kMaxObjects);
  EXPECT_EQ(Selection(), (std::vector<int>{kMaxObjects - 2, kMaxObjects - 1}));
  EXPECT_TRUE(Doc().CanUndo());

  for (const char* item : {"mnuFileImport", "plt1"}) {
    testsupport::UiScript ui;
    ui.ExpectMessageBox("Warning", kLimit, IDOK);
    MainForm->MenuItem(item)->Click();
    ui.Finish();
  }
  EXPECT_EQ(Doc().ObjectCount, kMaxObjects);
}

// An import that yielded nothing deleted its empty object without a word (a DXF of
// LWPOLYLINEs alone, a plot without strokes). It says that nothing importable was found,
// once, and only where the reader has not said why itself.
TEST_F(ImportCommands, ImportOfNothingSaysSo) {
  const char* const kNothing = "文件中没有找到可导入的图形！";
  const std::string lwpolyline =
      "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n2\n10\n0\n20\n0\n10\n5\n20\n0\n0\nEOF\n";
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"only.dxf", lwpolyline},
      {"strokeless.plt", "\x1b.SP1;PU0,0;PU5,5;SP0;"},
      {"strokeless_in.plt", "IN;PU0 0;PU5 5;"},
      {"text.wmf", wmftest::WmfWriter().Record(0x0521, {1, 0x41, 0, 0}).End()},
      {"damaged.wmf", wmftest::WmfWriter().Record(0x0325, {-2, 0, 0, 1, 1}).End()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testsupport::UiScript ui;
    Choose(ui, Write(row.name, row.bytes));
    ui.ExpectMessageBox("警告", kNothing, IDOK);
    MainForm->MenuItem("mnuFileImport")->Click();
    ui.Finish();
    EXPECT_EQ(Doc().ObjectCount, 0);
    EXPECT_EQ(Doc().SelectedCount, 0);
  }
  // A reader that says why: its box alone. A drawing that ends inside an entity said that
  // it held nothing, before as well as after the curves it had read.
  const struct {
    const char* name;
    const char* bytes;
  } failing[] = {
      {"coordinates beyond the range", "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n10\n0\n20\n0\n40\n1e308\n0\nEOF\n"},
      {"EOF in the first LINE", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n0\nEOF\n"},
      {"EOF before SEQEND after a LINE", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n5\n21\n0\n"
                                         "0\nPOLYLINE\n0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n5\n20\n5\n0\nEOF\n"},
  };
  for (const auto& row : failing) {
    SCOPED_TRACE(row.name);
    testsupport::UiScript ui;
    Choose(ui, Write("d.dxf", row.bytes));
    ui.ExpectMessageBox("Error", "Read Dxf file Error!", IDOK);
    MainForm->MenuItem("mnuFileImport")->Click();
  }
  {
    testsupport::UiScript ui;  // the plot library's hand-over without a stroke
    TraluxReadAll = [] {
      const std::string folder = win::ProgramFolder();
      win::WriteFileAtomic(folder + "temp.get", "P   0   0   0   0   1\n");
      win::WriteFileAtomic(folder + "temp.bin", "next\n0\t\t0\nend\n");
      return std::int32_t{1};
    };
    ui.ExpectMessageBox("警告", kNothing, IDOK);
    MainForm->MenuItem("plt1")->Click();
  }
  EXPECT_EQ(Doc().ObjectCount, 0);
}

}  // namespace

namespace {

class Reimport : public ImportCommands {
 protected:
  void Run(const AnsiString& path, std::initializer_list<int> select) {
    Select(select);
    testsupport::UiScript ui;
    if (!path.empty()) Choose(ui, path);
    popUpdateClick(*MainForm, MainForm);
    EXPECT_EQ(frmProgress, nullptr);
  }
  // A horizontal line 20 mm long and a vertical one 10 mm high, 5 mm apart.
  AnsiString Drawing() {
    return Write("lines.dxf",
                 "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n20\n21\n0\n"
                 "0\nLINE\n10\n0\n20\n-5\n11\n0\n21\n-15\n0\nEOF\n");
  }
};

TEST_F(Reimport, EachObjectGetsTheDrawingInItsOldBox) {
  AddRect(1000, 1000, 11000, 11000);   // 10 mm square
  AddRect(30000, 30000, 34000, 32000);  // 4 by 2 mm
  const int before = Doc().HistoryTop;
  Run(Drawing(), {0, 1});
  EXPECT_EQ(Doc().HistoryTop, before + 2);
  const CObjectData& a = *Doc().ObjectAt(0);
  const CObjectData& b = *Doc().ObjectAt(1);
  EXPECT_EQ(a.SegmentCount, 2);
  EXPECT_EQ(b.SegmentCount, 2);
  // The drawing is 20 by 15 mm: factor 0.5 into the square, 0.133 into the 4 by 2 box.
  EXPECT_NEAR(a.Box.x1 - a.Box.x0, 10000, 1e-6);
  EXPECT_NEAR(a.Box.y1 - a.Box.y0, 7500, 1e-6);
  EXPECT_NEAR(a.Box.x0, 1000, 1e-6);
  EXPECT_NEAR(a.Box.y0, 1000, 1e-6);
  EXPECT_NEAR(b.Box.y1 - b.Box.y0, 2000, 1e-6);
  EXPECT_NEAR(b.Box.x0, 30000, 1e-6);
  EXPECT_EQ(a.Name, ExePath + "lines.dxf");
  EXPECT_EQ(Selection(), (std::vector<int>{0, 1}));
}

TEST_F(Reimport, RotationIsAppliedAgain) {
  CObjectData* o = AddRect(1000, 1000, 11000, 11000);
  o->Angle = 30;
  o->Centre = {6000, 6000};
  Run(Write("h.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n20\n21\n0\n0\nEOF\n"), {0});
  const SSegmentVector& line = *o->FirstSegment;
  const DPOINT p = line.Point(0), q = line.Point(1);
  EXPECT_NEAR(std::atan2(q.y - p.y, q.x - p.x) * 180 / std::numbers::pi, 30, 1e-6);
}

TEST_F(Reimport, TextObjectsOnlyAndFailedReads) {
  CObjectData* text = AddRect(0, 0, 1000, 1000);
  text->Kind = okText;
  const int before = Doc().HistoryTop;
  Run("", {0});  // no dialog, no snapshot
  EXPECT_EQ(Doc().HistoryTop, before);

  // A refused drawing counts as no file: the second object keeps its curves.
  Doc().DeleteObject(0);
  Doc().ClearSelection();
  AddRect(1000, 1000, 2000, 2000);
  AddRect(3000, 3000, 4000, 4000);
  Write("big.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n500\n21\n0\n0\nEOF\n");
  Select({0, 1});
  {
    testsupport::UiScript ui;
    Choose(ui, ExePath + "big.dxf");
    ui.ExpectMessageBox("Read Dxf file warning", UiScript::kAny, IDNO);
    popUpdateClick(*MainForm, MainForm);
  }
  EXPECT_EQ(Doc().ObjectAt(1)->SegmentCount, 1);
  EXPECT_EQ(Doc().HistoryTop, before + 1);
}

// The re-import's dialog keeps its own filter text; a file of an extension no format names
// is read as a plot file.
TEST_F(Reimport, OwnFilterAndOtherExtensionsReadAsPlotFiles) {
  CObjectData* o = AddRect(1000, 1000, 11000, 11000);
  Run(Write("line.hpgl", "IN;PU0 0;PD100 0;"), {0});
  EXPECT_EQ(MainForm->OpenDialog->Filter(),
            "Windows metal files(*.wmf)|*.wmf|AutoCAD DXF files(*.dxf)|*.dxf|Plot files(*.plt)|*.plt");
  EXPECT_EQ(MainForm->OpenDialog->DefaultExt(), ".wmf");
  EXPECT_EQ(o->Name, ExePath + "line.hpgl");
  EXPECT_GT(o->SegmentCount, 0);
  EXPECT_NEAR(o->Box.x1 - o->Box.x0, 10000, 1e-6);  // fitted into the old box
}

TEST_F(Reimport, NewBoxWithoutWidth) {
  CObjectData* o = AddRect(1000, 1000, 11000, 11000);
  Run(Write("v.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n0\n21\n20\n0\nEOF\n"), {0});
  EXPECT_NEAR(o->Box.y1 - o->Box.y0, 10000, 1e-6);
  EXPECT_TRUE(std::isfinite(o->Box.x0));
  EXPECT_NEAR(o->Box.x0, 1000, 1e-6);
}

}  // namespace
