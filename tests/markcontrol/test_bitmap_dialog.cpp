// The bitmap marking dialogs through their controls and the UI hook: the parameter set they
// open, the picture lists, conversion in each mode, the offsets, the run with its stop, the
// viewer and the main window's command.
#include <filesystem>

#include "markcontrol/bitmap_dialog.h"
#include "marking/marking_run.h"
#include "marking/pen_set.h"
#include "tests/marking/bmp_files.h"
#include "tests/support/engine_globals.h"
#include "tests/markcontrol/mark_fixture.h"

namespace markcontrol_test {
namespace {

class BitmapDialogTest : public MarkTest {
 protected:
  void SetUp() override {
    MarkTest::SetUp();
    StartOn(kDeviceYag);
    folder_ = testsupport::ProgramFolder() + "pics";
    std::filesystem::create_directories(folder_ + "/sub");
  }
  void TearDown() override {
    dialog_.reset();
    MarkTest::TearDown();
  }
  void Write(const std::string& name, const std::string& data) {
    testsupport::WriteProgramFile("pics/" + name, data);
  }
  TdlgTestB& Dialog() {
    if (!dialog_) dialog_ = std::make_unique<TdlgTestB>(MainForm);
    return *dialog_;
  }
  // Chooses a file of the list as a double-click does.
  void Choose(const std::string& name) {
    TdlgTestB& d = Dialog();
    d.dirlstboxBmpFiles->SetDirectory(folder_);
    const int i = d.flstboxBmpFiles->Items->IndexOf(name);
    ASSERT_GE(i, 0) << name;
    d.flstboxBmpFiles->SetItemIndex(i);
    d.flstboxBmpFiles->OnDblClick(d.flstboxBmpFiles);
  }
  // A 6 x 4 picture, dark on the left half.
  static std::string HalfDark() {
    std::vector<int> greys;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 6; ++c) greys.push_back(c < 3 ? 20 : 230);
    return bmp_test::GreyBmp(6, 4, greys);
  }
  static int DotCount() {
    int n = 0;
    for (const HwEvent& e : Events()) n += e.kind == HwKind::LaserOn;
    return n;
  }
  // A click as the user makes it: a toggle button changes its state first.
  static void Press(TSpeedButton* button) {
    button->MouseDown(mbLeft, TShiftState(), 2, 2);
    button->MouseUp(mbLeft, TShiftState(), 2, 2);
  }
  std::string folder_;
  std::unique_ptr<TdlgTestB> dialog_;
};

TEST_F(BitmapDialogTest, OpensTheFirstBitmapSetTheFileHoldsElseWritesNoName) {
  auto fresh = OpenBitmapParameters(nullptr);
  EXPECT_EQ(fresh->GetSectionName(), "NoName");
  EXPECT_EQ(fresh->GetInt("POnDelayBef"), 800);
  EXPECT_EQ(fresh->GetInt("POnStepLong"), 3);
  const std::string file = testsupport::ReadProgramFile("INI/LayerPaBmpE.ini");
  EXPECT_NE(file.find("[NoName]"), std::string::npos);
  EXPECT_NE(file.find("POnDelayMid=600"), std::string::npos);

  CParameterArray b("BmpDefaultB");
  AddPenDefaults(b);
  b.SetInt("POnStepLong", 7);
  ASSERT_TRUE(b.SaveToIni(kBitmapParameterFile, 0));
  auto loaded = OpenBitmapParameters(nullptr);
  EXPECT_EQ(loaded->GetSectionName(), "BmpDefaultB");
  EXPECT_EQ(loaded->GetInt("POnStepLong"), 7);
}

// POnDelayMid=1e308 in LayerPaBmpE.INI kept the laser on one dot for 2147 s: the bitmap
// set's waits are held as a pen's, and told; its own laser values stay.
TEST_F(BitmapDialogTest, BitmapSetWaitsBeyondTheLimitsAreHeld) {
  CParameterArray a("BmpDefaultA");
  AddPenDefaults(a);
  a.SetFloat("POnDelayMid", 1e308);
  a.SetInt("LaserPower", 13762);
  ASSERT_TRUE(a.SaveToIni(kBitmapParameterFile, 0));
  testsupport::UiScript ui;
  ui.ExpectMessageBox("参数", "参数文件中的值缺失、为空或超出允许范围，已自动复位：\nBmpDefaultA POnDelayMid=" +
                                  FloatToStr(1e308) + " -> 100000",
                      IDOK);
  auto loaded = OpenBitmapParameters(nullptr);
  EXPECT_EQ(loaded->GetInt("POnDelayMid"), 100000);
  EXPECT_EQ(loaded->GetInt("LaserPower"), 13762);
}

// BmpDefaultA with one key left empty, or one not written, was passed over for a "NoName"
// set of the defaults: the key takes the bitmap mode's default alone, told, and the set
// keeps every value it has. A text that is no number was kept and read as 0: it takes the
// default too.
TEST_F(BitmapDialogTest, BitmapSetWithAMissingOrEmptyKeyKeepsItsValues) {
  for (const char* stored : {"", "<deleted>", "abc"}) {
    SCOPED_TRACE(stored);
    const bool deleted = std::string(stored) == "<deleted>";
    ForgetToldPenValues();
    std::filesystem::remove(testsupport::ProgramFolder() + "INI/LayerPaBmpE.ini");
    CParameterArray a("BmpDefaultA");
    AddPenDefaults(a);
    a.SetInt("LaserPower", 9000);
    a.SetInt("POnStepLong", 7);
    a.Delete(a.IndexOfName("POnDelayBef"));
    ASSERT_TRUE(a.SaveToIni(kBitmapParameterFile, 0));
    if (!deleted) TIniFile(ExePath + "INI\\LayerPaBmpE.ini").WriteString("BmpDefaultA", "POnDelayBef", stored);
    testsupport::UiScript ui;
    ui.ExpectMessageBox("参数", std::string("参数文件中的值缺失、为空或超出允许范围，已自动复位：\nBmpDefaultA POnDelayBef=") +
                                    (deleted ? "" : stored) + " -> 800",
                        IDOK);
    auto loaded = OpenBitmapParameters(nullptr);
    EXPECT_EQ(loaded->GetSectionName(), "BmpDefaultA");
    EXPECT_EQ(loaded->GetInt("LaserPower"), 9000);
    EXPECT_EQ(loaded->GetInt("POnStepLong"), 7);
    EXPECT_EQ(loaded->GetInt("POnDelayBef"), 800);
    EXPECT_EQ(testsupport::ReadProgramFile("INI/LayerPaBmpE.ini").find("[NoName]"), std::string::npos);
  }
}

TEST_F(BitmapDialogTest, ListsShowThePicturesOfAFolderAndNothingOfOneThatCannotBeRead) {
  Write("a.bmp", HalfDark());
  Write("B.BMP", HalfDark());
  Write("c.txt", "text");
  testsupport::UiScript ui;  // no box at all
  TdlgTestB& d = Dialog();
  d.dirlstboxBmpFiles->SetDirectory(folder_);
  ASSERT_EQ(d.flstboxBmpFiles->Items->Count(), 2);
  EXPECT_EQ(d.flstboxBmpFiles->Items->Strings(0), "B.BMP");
  EXPECT_EQ(d.flstboxBmpFiles->Items->Strings(1), "a.bmp");
  const int sub = d.dirlstboxBmpFiles->Items->Count() - 1;
  EXPECT_EQ(d.dirlstboxBmpFiles->LineDirectory(sub), folder_ + "/sub");
  d.dirlstboxBmpFiles->OpenLine(sub);
  EXPECT_EQ(d.flstboxBmpFiles->Items->Count(), 0);
  EXPECT_EQ(d.dirlstboxBmpFiles->LineDirectory(0), "/");
  d.dirlstboxBmpFiles->SetDirectory(folder_ + "/missing");
  EXPECT_EQ(d.flstboxBmpFiles->Items->Count(), 0);
  EXPECT_EQ(d.dirlstboxBmpFiles->Directory(), folder_ + "/missing");
  // Nothing chosen: the double-click converts nothing and leaves marking possible.
  d.flstboxBmpFiles->OnDblClick(d.flstboxBmpFiles);
  EXPECT_FALSE(d.Dots.HasDots());
  EXPECT_TRUE(d.btnMark->Enabled());
}

TEST_F(BitmapDialogTest, ChoosingAPictureConvertsItAndEachSettingConvertsAgain) {
  Write("half.bmp", HalfDark());
  TdlgTestB& d = Dialog();
  EXPECT_FALSE(d.btnMark->Enabled());
  Choose("half.bmp");
  EXPECT_TRUE(d.btnMark->Enabled());
  EXPECT_EQ(d.Dots.CellSize, 1);
  ASSERT_EQ(d.Dots.DotRows, 4);
  ASSERT_EQ(d.Dots.DotCols, 6);
  EXPECT_EQ(d.Dots.Dot(0, 0), 1);
  EXPECT_EQ(d.Dots.Dot(0, 5), 0);
  EXPECT_EQ(d.imgBmpPrev->PictureWidth(), 6);
  EXPECT_EQ(d.imgBmpPrev->PicturePixel(0, 0), clBlack);
  EXPECT_EQ(d.imgBmpPrev->PicturePixel(5, 0), clWhite);
  EXPECT_EQ(d.imgBmp->PicturePixel(0, 0), 0x141414);
  EXPECT_EQ(d.labBmpF->Caption().substr(0, 8), "位图信息");
  EXPECT_NE(d.labBmpF->Caption().find("   6,   4(点)"), std::string::npos);

  Press(d.spbnReverse);
  EXPECT_EQ(d.Dots.ReverseDots, 1);
  EXPECT_EQ(d.Dots.Dot(0, 0), 0);
  EXPECT_EQ(d.Dots.Dot(0, 5), 1);
  Press(d.spbnReverse);

  d.comboxMarkMode->Choose(1);
  EXPECT_EQ(d.comboxGrayGrade->Text(), "抖动法5");
  EXPECT_EQ(d.Label23->Caption(), "方法选择");
  EXPECT_EQ(d.Dots.DitherMethod, 4);
  EXPECT_EQ(d.Dots.DotRows, 8);
  EXPECT_EQ(d.Dots.DotCols, 12);
  d.comboxGrayGrade->Choose(0);
  EXPECT_EQ(d.Dots.DitherMethod, 0);

  d.comboxMarkMode->Choose(0);
  EXPECT_EQ(d.comboxGrayGrade->Text(), "16级灰度");
  EXPECT_EQ(d.Dots.CellSize, 4);
  EXPECT_EQ(d.Dots.DotRows, 16);
  EXPECT_EQ(d.Dots.DotCols, 24);
  d.comboxGrayGrade->Choose(0);
  EXPECT_EQ(d.Dots.CellSize, 1);
  EXPECT_EQ(d.Dots.DotRows, 4);

  d.btnClearClick(d.btnClear);
  EXPECT_FALSE(d.Dots.HasDots());
  EXPECT_EQ(d.imgBmpPrev->PictureWidth(), 6);  // the pictures on screen stay
}

TEST_F(BitmapDialogTest, BadFilesAreRefusedWithAMessageOrTheFormatText) {
  std::string damaged = HalfDark();
  damaged.resize(damaged.size() - 10);
  Write("damaged.bmp", damaged);
  bmp_test::BmpSpec oneBit;
  oneBit.bits = 1, oneBit.width = 8, oneBit.height = 8, oneBit.palette = {0, 0xFFFFFF};
  Write("onebit.bmp", bmp_test::MakeBmp(oneBit));
  bmp_test::BmpSpec sixteen;
  sixteen.bits = 16, sixteen.width = 2, sixteen.height = 2;
  Write("sixteen.bmp", bmp_test::MakeBmp(sixteen));
  Write("half.bmp", HalfDark());
  TdlgTestB& d = Dialog();
  Choose("half.bmp");
  {
    testsupport::UiScript ui;
    ui.ExpectMessageBox("标记位图", "不能读取位图 " + folder_ + "/damaged.bmp：位图文件已损坏", IDOK);
    Choose("damaged.bmp");
  }
  EXPECT_EQ(d.Dots.DotCols, 6);  // the previous picture's dots stay
  Choose("sixteen.bmp");
  EXPECT_EQ(d.labBmpF->Caption(), "\n不可确认的格式!");
  Choose("onebit.bmp");
  EXPECT_FALSE(d.btnMark->Enabled());
}

TEST_F(BitmapDialogTest, OffsetFieldsKeepTheLastNumber) {
  TdlgTestB& d = Dialog();
  d.edtXPos->SetText("1");
  EXPECT_EQ(d.OffsetX, 0);
  d.edtXPos->SetText("12");
  EXPECT_EQ(d.OffsetX, 12);
  d.edtXPos->SetText("1x");
  EXPECT_EQ(d.edtXPos->Text(), "12");
  EXPECT_EQ(d.OffsetX, 12);
  d.edtYPos->SetText("-7.9");
  EXPECT_EQ(d.OffsetY, -7);
}

TEST_F(BitmapDialogTest, MarkBurnsEveryDotAndStopEndsTheRun) {
  Write("half.bmp", HalfDark());
  TdlgTestB& d = Dialog();
  Choose("half.bmp");
  testsupport::ClearHardwareRecord();
  d.btnMark->Click();
  EXPECT_EQ(DotCount(), 12);
  ExpectLaserOffAndParked();
  EXPECT_FALSE(d.bitbtnStop->MouseCapture());

  // The stop button in the head's settle before the first dot: nothing is burnt.
  testsupport::ClearHardwareRecord();
  AtMessageProcessing(1, [&] { d.bitbtnStop->Click(); });
  d.btnMark->Click();
  EXPECT_EQ(d.BmpStopFlag, 1);
  EXPECT_EQ(DotCount(), 0);
  ExpectLaserOffAndParked();
  vcl::SetProcessMessagesCallback(nullptr);

  // Regression: the walk saw a stop only after each pair of rows, so a stop at the fourth
  // dot burnt the sixth too. A stop from the clock while the fourth dot burns ends the walk
  // at that dot.
  testsupport::ClearHardwareRecord();
  std::int64_t start = win::PerfCounter();
  d.btnMark->Click();
  std::vector<std::int64_t> ons;
  for (const HwEvent& e : Events())
    if (e.kind == HwKind::LaserOn) ons.push_back(e.tick - start);
  ASSERT_EQ(ons.size(), 12u);
  testsupport::ClearHardwareRecord();
  start = win::PerfCounter();
  testsupport::StopAtTick(start + ons[3] + 1);
  d.btnMark->Click();
  EXPECT_NE(testsupport::StopPressedAt(), testsupport::kNotPressed);
  EXPECT_EQ(DotCount(), 4) << testsupport::Describe(Events());
  ExpectLaserOffAndParked();

  // An offset that is no number stops the run before any dot.
  testsupport::ClearHardwareRecord();
  d.edtXPos->SetText("x");
  {
    testsupport::UiScript ui;
    ui.ExpectMessageBox("Error", "The data input is error!", IDOK);
    d.btnMark->Click();
  }
  EXPECT_EQ(DotCount(), 0);
  ExpectLaserOffAndParked();

  // Cleared: the run only parks.
  d.edtXPos->SetText("0");
  d.btnClearClick(d.btnClear);
  testsupport::ClearHardwareRecord();
  d.btnMark->Click();
  EXPECT_EQ(DotCount(), 0);
  ExpectLaserOffAndParked();
}

TEST_F(BitmapDialogTest, ViewerShowsEitherPictureAndReversesThroughTheDialog) {
  Write("half.bmp", HalfDark());
  TdlgTestB& d = Dialog();
  Choose("half.bmp");
  testsupport::UiScript ui;
  ui.ExpectModal("位图浏览", [&](vcl::UiRequest& request) {
    auto& see = dynamic_cast<TdlgBmpSee&>(*request.component);
    EXPECT_TRUE(see.spbnTran->Down());
    EXPECT_EQ(see.imgSee->Width(), 6 + 6);
    EXPECT_EQ(see.imgSee->PicturePixel(0, 0), clBlack);
    Press(see.spbnOri);
    EXPECT_EQ(see.imgSee->PicturePixel(0, 0), 0x141414);
    EXPECT_FALSE(see.btnMark->Enabled());
    Press(see.spbnTran);
    EXPECT_TRUE(see.btnMark->Enabled());
    Press(see.spbnReverseB);
    EXPECT_TRUE(d.spbnReverse->Down());
    EXPECT_EQ(d.Dots.ReverseDots, 1);
    EXPECT_EQ(see.imgSee->PicturePixel(0, 0), clWhite);
    return mrOk;
  });
  d.imgBmpPrev->OnDblClick(d.imgBmpPrev);
}

TEST(BitmapPanel, PicturesAreReducedToFitTheirPanel) {
  EXPECT_EQ(FitPictureInPanel(300, 100, 205, 205), Rect(2, 69, 203, 136));
  EXPECT_EQ(FitPictureInPanel(100, 300, 205, 205), Rect(69, 2, 136, 203));
  EXPECT_EQ(FitPictureInPanel(50, 20, 205, 205), Rect(77, 92, 127, 112));
}

TEST_F(BitmapDialogTest, TheMainWindowsCommandShowsTheDialogWithItsFlag) {
  testsupport::UiScript ui;
  ui.ExpectModal("标记位图", [&](vcl::UiRequest&) {
    EXPECT_TRUE(MarkingFlags & kMarkingBitmapOpen);
    EXPECT_NE(dlgTestB, nullptr);
    return mrOk;
  });
  TMenuItem* item = MainForm->MenuItem("menuMarkBmp");
  ASSERT_NE(item, nullptr);
  item->Click();
  EXPECT_FALSE(MarkingFlags & kMarkingBitmapOpen);
  EXPECT_EQ(dlgTestB, nullptr);
}

}  // namespace
}  // namespace markcontrol_test
