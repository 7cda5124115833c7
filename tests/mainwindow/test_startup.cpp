// Start-up and first show of the main window: settings folder, System.Ini, data path,
// status panels, menus by the registry values, the drawing named on the command line.
#include <chrono>
#include <filesystem>
#include <string>

#include "document/parameter_array.h"
#include "document/segment.h"
#include "marking/marking_ui.h"
#include "marking/system_parameters.h"
#include "tests/mainwindow/main_window_fixture.h"

namespace mainwindow_test {
namespace {

namespace fs = std::filesystem;

// Seeds System.Ini with a total laser-on time and two extra sections, then checks that start-up
// drops only [Default], keeps [Other], and turns 3725 seconds into 3600 + 2·60 + 5, shown as
// "1h:2m:5s".
TEST_F(MainWindowTest, StartMakesIniFolderErasesDefaultAndShowsCounters) {
  ExePath = win::ProgramFolder();
  ASSERT_TRUE(CreateDir(ExePath + "INI"));
  LoadSystemParameters();
  SystemParameters->SetInt("LaserOnTotSeconds", 3725);
  SystemParameters->SaveToIni("System.Ini", 0);
  // The set is freed and cleared so that the counter shown after Start can come only from the file
  // written above.
  delete SystemParameters;
  SystemParameters = nullptr;
  {
    // The block ends the TIniFile before Start reads the same file.
    TIniFile ini(ExePath + "INI\\System.Ini");
    ini.WriteString("Default", "x", "1");
    ini.WriteString("Other", "y", "2");
  }
  Start();
  EXPECT_TRUE(fs::is_directory(Folder() + "INI"));
  TIniFile ini(ExePath + "INI\\System.Ini");
  EXPECT_FALSE(ini.SectionExists("Default"));
  EXPECT_EQ(ini.ReadString("Other", "y", ""), "2");
  EXPECT_EQ(MainForm->Panel(StatusPanelMarkTime)->Text(), "0S");
  EXPECT_EQ(MainForm->Panel(StatusPanelMarkCount)->Text(), "0");
  EXPECT_EQ(MainForm->Panel(StatusPanelTotalTime)->Text(), "1h:2m:5s");
  EXPECT_EQ(MainForm->WindowState(), wsMaximized);
  // The loop spinner and the form's LoopCount both start at 999999.
  EXPECT_EQ(MainForm->spnedtLoopNum->Value(), 999999);
  EXPECT_EQ(MainForm->LoopCount, 999999);
  EXPECT_EQ(Application->Title(), "衡洲激光标刻控制系统(V4.1.2)");
  ASSERT_NE(ActiveDocument, nullptr);
  EXPECT_EQ(MainForm->Caption(), "激光标刻控制系统(增强版) -- NoName");
}

// The view used to be fitted to the window's design size, since the window manager
// maximises only after the first show: the field showed small until New or Open.
TEST_F(MainWindowTest, FieldFillsTheMaximisedCanvasAtStart) {
  // The field is square and fitted to the smaller side of the scroll box's client area, less 20: a
  // 1000×700 client gives a 680×680 box.
  Start();
  const int cw = MainForm->scrboxLayerPaint->ClientWidth();
  const int ch = MainForm->scrboxLayerPaint->ClientHeight();
  // The width check proves the form is already maximised, so the field sizes below are taken from
  // the maximised canvas.
  ASSERT_EQ(MainForm->Width(), Screen->Width());  // the screen's size, not the design size
  EXPECT_EQ(MainForm->pboxLayer->Width(), std::min(cw, ch) - 20);  // square field, fitted
  EXPECT_EQ(MainForm->pboxLayer->Height(), std::min(cw, ch) - 20);
}

// With the window side installed empty and the subsystems registered, marking_ui's box, plain
// message and pump must reach the scripted boxes and the process-messages callback.
TEST_F(MainWindowTest, SubsystemsGiveTheHardwareOperationsTheWindowsPumpAndBoxes) {
  marking_ui::InstallWindowSide({});
  RegisterSubsystems();
  int pumped = 0;
  vcl::SetProcessMessagesCallback([&pumped] { ++pumped; });
  testsupport::UiScript ui;
  ui.ExpectMessageBox("标刻", "box", IDOK);
  ui.Expect(vcl::UiKind::ShowMessage, vcl::UiScript::kAny, "plain", IDOK);
  EXPECT_EQ(marking_ui::ShowMessageBox("box", "标刻"), IDOK);
  marking_ui::ShowPlainMessage("plain");
  marking_ui::ProcessPendingMessages();
  // The callback captures the local counter by reference, so it is removed before the test
  // returns; a count of 1 also shows that neither message call pumped.
  vcl::SetProcessMessagesCallback(nullptr);
  EXPECT_EQ(pumped, 1);
}

// With no System.Ini the total time starts at zero, and with no Data folder the data path falls
// back to the program folder.
TEST_F(MainWindowTest, FreshFolderStartsWithoutSettings) {
  Start();
  EXPECT_TRUE(fs::is_directory(Folder() + "INI"));
  EXPECT_EQ(MainForm->Panel(StatusPanelTotalTime)->Text(), "0h:0m:0s");
  EXPECT_EQ(DataPath, ExePath);  // no Data folder beside the program
}

// The list was filled before the program folder was known, so it named the fonts of the
// folder the program was started from: none, when started from anywhere else.
TEST_F(MainWindowTest, StrokeFontListComesFromTheProgramFolderWhateverTheCurrentFolder) {
  // One font sits in the program folder's Fonts and a stray one in the folder made current, so the
  // count tells which folder was listed.
  testsupport::WriteProgramFile("Fonts/romans.znf", "x");
  testsupport::WriteProgramFile("elsewhere/Fonts/stray.znf", "x");
  const fs::path before = fs::current_path();
  fs::current_path(Folder() + "elsewhere");
  Start();
  // The current folder is restored before any ASSERT can return early and leave it changed for
  // later tests.
  fs::current_path(before);
  ASSERT_NE(StrokeFontList, nullptr);
  EXPECT_EQ(StrokeFontList->Count(), 1);
  EXPECT_EQ(StrokeFontList->IndexOf("romans.znf"), 0);
}

// A plain file named INI takes the folder's place, so the folder cannot be made and start-up must
// fail with an error box.
TEST_F(MainWindowTest, IniFolderThatCannotBeMadeEndsTheProgramWithAMessage) {
  testsupport::WriteProgramFile("INI", "a file where the folder belongs");
  testsupport::UiScript ui;
  ui.ExpectMessageBox("错误", vcl::UiScript::kAny, IDOK);
  Application->CreateForm(MainForm);
  EXPECT_FALSE(MainForm->StartupSucceeded());
  EXPECT_EQ(SystemParameters, nullptr);
  // A failed start leaves no system parameters and installs no idle handler.
  EXPECT_FALSE(Application->OnIdle);
}

// Regression: saves killed before their rename left hidden temporary files in the settings,
// undo and data folders that no start ever removed.
TEST_F(MainWindowTest, StartRemovesTheTemporaryFilesOfKilledSaves) {
  // The leftovers are back-dated five minutes; the kept file is neither back-dated nor of the
  // six-character suffix form.
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  fs::create_directories(Folder() + "Jobs");
  fs::create_directories(Folder() + "INI");
  // Pointing CurrentDataPath at Jobs makes that folder the data folder, the third one scanned
  // beside INI and the program folder.
  TIniFile(Folder() + "INI\\System.Ini").WriteString("Pass0", "CurrentDataPath", Folder() + "Jobs\\");
  const char* leftovers[] = {"INI/.brevix-write-Ab12Cd", ".brevix-write-000000",
                             "Jobs/.brevix-write-zzzzzz"};
  for (const char* name : leftovers) {
    testsupport::WriteProgramFile(name, "half a file");
    fs::last_write_time(Folder() + name, old);
  }
  testsupport::WriteProgramFile("Jobs/.brevix-write-keep", "not the program's name");
  Start();
  for (const char* name : leftovers) EXPECT_FALSE(fs::exists(Folder() + name)) << name;
  EXPECT_TRUE(fs::exists(Folder() + "Jobs/.brevix-write-keep"));
}

// The undo ring's snapshots of an earlier session must not come back through Undo: a start
// leaves none of them behind (removing that step failed no test before).
TEST_F(MainWindowTest, StartRemovesTheUndoRingsLeftoverSnapshots) {
  // The undo ring's snapshot names run from LayerHis0.tmp to LayerHis9.tmp under His.
  auto name = [](int n) { return "His/LayerHis" + std::to_string(n) + ".tmp"; };
  for (int n = 0; n < 10; ++n) testsupport::WriteProgramFile(name(n), "an earlier session");
  Start();
  for (int n = 0; n < 10; ++n) {
    // A snapshot may be gone or rewritten by the new session; only its earlier content left in
    // place is a failure.
    if (!fs::exists(Folder() + name(n))) continue;
    EXPECT_NE(testsupport::ReadProgramFile(name(n)), "an earlier session") << name(n);
  }
}

// Each case writes CurrentDataPath and rereads it through ReadDataPath without a restart.
TEST_F(MainWindowTest, DataPathFallbacks) {
  Start();
  fs::create_directories(Folder() + "Jobs");
  struct Case { AnsiString stored; AnsiString expected; bool makeData; };
  const Case cases[] = {
      {"C:\\", ExePath, false},
      {ExePath + "Jobs\\", ExePath + "Jobs\\", false},
      {ExePath + "Jobs", ExePath + "Jobs", false},
      {ExePath + "Gone\\", ExePath, false},
      {ExePath + "Gone\\", ExePath + "Data\\", true},
  };
  // A drive root or a missing folder falls back to the program folder; an existing folder is kept
  // as written, with or without its trailing backslash; once a Data folder exists, a missing
  // folder falls back to it instead. The Data folder is made only in the last case, since it stays
  // for any case after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    if (c.makeData) fs::create_directories(Folder() + "Data");
    TIniFile(ExePath + "INI\\System.Ini").WriteString("Pass0", "CurrentDataPath", c.stored);
    MainForm->ReadDataPath();
    EXPECT_EQ(DataPath, c.expected);
  }
}

TEST_F(MainWindowTest, MenuBarHasEveryCommandWithItsShortcut) {
  Start();
  struct Item { const char* name; const char* caption; const char* shortCut; };
  const Item items[] = {
      {"mnuFile", "文件(&F)", ""},       {"mnuFileNew", "新建", "Ctrl+N"},
      {"mnuFileOpen", "打开", "Ctrl+O"}, {"mnuFileSave", "保存", "F2"},
      {"mnuFileSaveAs", "另存为...", "Ctrl+S"}, {"mnuFileImport", "导入", "Ctrl+I"},
      {"plt1", "引入plt", ""},           {"FileExitItem", "退出", "F12"},
      {"Delete1", "删除", "Del"},  {"UnSelect", "取消选择", "Ctrl+Del"},
      {"mnuEditPaste", "粘贴", "Ctrl+V"},      {"mnuDuplicate", "偏移复制", "Ctrl+D"},
      {"mnuDeRect", "分解", ""},            {"mnuAlign", "对齐", ""},
      {"N17", "放大", "F3"},             {"ViewZoonOutItem", "缩小", "F4"},
      {"mnuPedalEnabled", "使用脚踏开关", "Ctrl+K"}, {"menuLaserOn", "激光开/关", "Ctrl+Q"},
      {"mnuMarkTest", "标记", "F5"},         {"mnuMarkParaAdjust", "参数调整", "F7"},
      {"mnuPrevPosition", "范围定位", "F8"}, {"mnuPreview", "预览", "F9"},
      {"mnuMarkSelected", "标刻选择", "F10"}, {"mnuStopMark", "停止标记", "F11"},
      {"HelpAboutItem", "关于...", ""},
  };
  for (const Item& i : items) {
    SCOPED_TRACE(i.name);
    TMenuItem* item = MainForm->MenuItem(i.name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Caption(), i.caption);
    EXPECT_EQ(ShortCutToText(item->ShortCut()), i.shortCut);
  }
  // Eight top-level menus and six status panels are expected.
  EXPECT_EQ(MainForm->MainMenu1->Items->Count(), 8);
  EXPECT_FALSE(MainForm->MenuItem("mnuEditUndo")->Visible());
  EXPECT_TRUE(MainForm->MenuItem("menuShowLoopMark")->Checked());
  EXPECT_EQ(MainForm->stabarMain->Panels->Count(), 6);
  EXPECT_NE(MainForm->Button("spbnLines"), nullptr);
}

// menuStartMoni shows only with YagSubType 4 and MenuMoniHardware 1; the hardware info panel
// follows the sub-type alone.
TEST_F(MainWindowTest, RegistryValuesDecideMenuVisibility) {
  struct Case { const char* subType; const char* moni; bool moniVisible; };
  const Case cases[] = {{"4", "1", true}, {"3", "1", false}, {"4", "0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subType);
    SetRegistry("YagSubType", c.subType);
    SetRegistry("MenuMoniHardware", c.moni);
    SetRegistry("MenuPrjInit", "1");
    SetRegistry("bMenuPreview", "0");
    Start();
    EXPECT_EQ(MainForm->MenuItem("menuStartMoni")->Visible(), c.moniVisible);
    EXPECT_EQ(MainForm->pHardwareInfo->Visible(), std::string(c.subType) == "4");
    EXPECT_TRUE(MainForm->MenuItem("menuInitProj")->Visible());
    EXPECT_FALSE(MainForm->MenuItem("mnuPreview")->Visible());
    // Tearing down inside the loop lets the next case's Start build a new window from the new
    // registry values.
    TearDown();
  }
}

TEST_F(MainWindowTest, HintAndClockPanels) {
  Start();
  Application->SetHint("打开文件");
  EXPECT_EQ(MainForm->Panel(StatusPanelHint)->Text(), "打开文件");
  // An empty hint puts the ready text back in the hint panel.
  Application->SetHint("");
  EXPECT_EQ(MainForm->Panel(StatusPanelHint)->Text(), "就绪");
  // The clock is fixed so the idle update writes a known time: month, day and hour without a
  // leading zero, minutes and seconds with two digits.
  vcl::SetNowFunction([] { return EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7, 0); });
  Application->Idle();
  // The real clock is restored before the check, so a failure leaves it in place for later tests.
  vcl::SetNowFunction({});
  EXPECT_EQ(MainForm->Panel(StatusPanelClock)->Text(), "2026-3-4 5:06:07");
  // The selection and pan buttons had shortened hints.
  EXPECT_EQ(MainForm->Button("spbnToolArrow")->Hint(), "选择对象");
  EXPECT_EQ(MainForm->Button("spbnToolHand")->Hint(), "自由移动视图");
}

// A drawing file with one line, written as File Save writes it.
AnsiString WriteDrawing(const char* name) {
  // ExePath is set here because the drawing is written before Start sets up the program folder.
  ExePath = win::ProgramFolder();
  CLayData document;
  const double points[] = {1000, 1000, 5000, 5000};
  document.AddObject(META_POLYLINE, 2, 1, points);
  const AnsiString path = ExePath + name;
  // Save returns 0 when the file was written.
  EXPECT_EQ(document.Save(path), 0);
  return path;
}

// The file is saved as job.vq but named job.VQ on the command line; the document keeps the
// spelling it was given.
TEST_F(MainWindowTest, CommandLineDrawingIsOpenedWhateverTheExtensionCase) {
  const AnsiString saved = WriteDrawing("job.vq");
  const AnsiString path = ExePath + "job.VQ";
  Start({path});
  ASSERT_NE(ActiveDocument, nullptr);
  EXPECT_EQ(ActiveDocument->ObjectCount, 1);
  EXPECT_EQ(ActiveDocument->FileName, path);
  EXPECT_FALSE(ActiveDocument->IsModified());
  EXPECT_EQ(MainForm->Caption(), "激光标刻系统(增强版) -- " + path);
  // The drawing's line was stored selected, so the panel shows its range.
  EXPECT_EQ(MainForm->Panel(StatusPanelHint)->Text(),
            "范围：(-54.00,54.00),(-50.00,50.00)   宽：4.00， 高：4.00  (mm)");
}

TEST_F(MainWindowTest, WrongExtensionOrBrokenFileLeavesAnEmptyDocument) {
  ExePath = win::ProgramFolder();
  testsupport::WriteProgramFile("notes.txt", "text");
  {
    testsupport::UiScript ui;
    ui.ExpectMessageBox("错误", "加载出错，未知的格式或文件格式出错", IDOK);
    Start({ExePath + "notes.txt"});
  }
  EXPECT_EQ(ActiveDocument->ObjectCount, 0);
  EXPECT_EQ(MainForm->Caption(), "激光标刻控制系统(增强版) -- NoName");
}

// A file of the right extension that does not exist brings the format box, and the document stays
// NoName with the new-file hint.
TEST_F(MainWindowTest, UnreadableDrawingShowsTheFormatMessage) {
  ExePath = win::ProgramFolder();
  testsupport::UiScript ui;
  ui.ExpectMessageBox("读文件错", "文件格式错误", IDOK);
  Start({ExePath + "missing.vq"});
  EXPECT_EQ(ActiveDocument->FileName, "NoName");
  EXPECT_EQ(MainForm->Panel(StatusPanelHint)->Text(), "新的标记文件(NoName)");
}

}  // namespace
}  // namespace mainwindow_test
