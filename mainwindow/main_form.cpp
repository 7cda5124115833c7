// The main window's life: construction, start-up, first show, the file commands the
// start-up and the shutdown need, and the shutdown itself.
#include "mainwindow/main_form.h"

#include "document/globals.h"
#include "document/lay_data.h"
#include "document/parameter_array.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_registry.h"
#include "marking/hardware_startup.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/system_parameters.h"
#include "platform/win/winclock.h"
#include "platform/win/winlib.h"
#include "platform/win/winpath.h"
#include "textgeom/stroke_font.h"

AnsiString DataPath;
std::int64_t RunStamp = 0;
BYTE CurrentTool = tcArrow;
std::vector<AnsiString> CommandLineParams;
TMainForm* MainForm = nullptr;

namespace {
const char* const kNewCaption = "激光标刻控制系统(增强版) -- ";
const char* const kOpenedCaption = "激光标刻系统(增强版) -- ";

bool PathExists(const AnsiString& path) { return FileExists(path) || DirectoryExists(path); }

bool EndsWithSeparator(const AnsiString& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

void FreeEngines() {
  for (int i = 0; i < LayerCount && i < kPenCount; ++i) {
    delete LayerMarks[i];
    LayerMarks[i] = nullptr;
  }
}
}  // namespace

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("MainForm");
  SetCaption("激光标刻控制系统");
  SetBounds(0, 0, 1024, 720);
  BuildMenus();
  BuildStatusBar();
  BuildToolBars();
  BuildCanvas();
  if (TMenuItem* exit = MenuItem("FileExitItem")) exit->OnClick = [this](TObject* s) { FileExit(s); };
  MenuItem("mnuFileNew")->OnClick = [this](TObject* s) { mnuFileNewClick(s); };
  MenuItem("mnuFileSave")->OnClick = [this](TObject* s) { mnuFileSaveClick(s); };
  MenuItem("mnuFileSaveAs")->OnClick = [this](TObject* s) { mnuFileSaveAsClick(s); };
  MenuItem("menuInitProj")->OnClick = [this](TObject* s) { menuInitProjClick(s); };
  Button("SpBnNew")->OnClick = [this](TObject* s) { mnuFileNewClick(s); };
  Button("spbnSaveFile")->OnClick = [this](TObject* s) { mnuFileSaveClick(s); };
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnResize = [this](TObject* s) { FormResize(s); };
  OnCloseQuery = [this](TObject* s, bool& can) { FormCloseQuery(s, can); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

TMainForm::~TMainForm() {
  if (Application && Application->OnIdle) Application->OnIdle = nullptr;
  if (Application && Application->OnHint) Application->OnHint = nullptr;
  if (MainForm == this) MainForm = nullptr;
}

// ---- Start-up -----------------------------------------------------------------------------

void TMainForm::FormCreate(TObject* Sender) {
  if (!StrokeFontList) StrokeFontList = new TStringList;
  LoadStrokeFontList();
  if (!Sender) return;
  SetWindowState(wsMaximized);
  Application->OnHint = [this](TObject* s) { ShowHint(s); };
  ExePath = win::ProgramFolder();
  LARGE_INTEGER value;
  QueryPerformanceFrequency(&value);
  PerfFrequency = value.QuadPart;
  QueryPerformanceCounter(&value);
  RunStamp = value.QuadPart;
  LoadHardwareRegistry();
  ActiveDocument = nullptr;
  if (!MakeIniFolder()) return;
  ReadDataPath();
  spnedtLoopNum->SetValue(1000000);
  spnedtDelayTime->SetValue(100);
  LoopCount = spnedtLoopNum->Value();
  MarkRepeatCount = 1;
  MarkPauseMode = 3;
  PieceCount = 0;
  LoadRegistrySettings(1);
  LoadSystemParameters();
  FlyoutTag = 255;
  LastMarkTime = 0;
  MarkStartStamp = 0;
  ShowStatusCounters();
  CurrentTool = tcArrow;
  scrboxLayerPaint->Repaint();
  StartHardware();
  PolyCount = PolyCapacity = 0;
  PolyPoints.clear();
  Application->OnIdle = [this](TObject* s, bool& done) { AppIdle(s, done); };
}

// Without the "INI" folder nothing can be loaded or kept: the program says so and ends.
bool TMainForm::MakeIniFolder() {
  const AnsiString folder = ExePath + "INI";
  if (DirectoryExists(folder) || CreateDir(folder)) return true;
  startupOk_ = false;
  Application->MessageBox(("无法建立设置文件夹 " + folder + "，程序将退出。").c_str(), "错误",
                          MB_OK | MB_ICONERROR);
  Application->Terminate();
  return false;
}

void TMainForm::ReadDataPath() {
  {
    TIniFile ini(ExePath + "INI\\System.Ini");
    if (ini.SectionExists("Default")) ini.EraseSection("Default");
    DataPath = ini.ReadString("Pass0", "CurrentDataPath", ExePath + "Data\\");
  }
  if (DataPath.size() < 4) {
    DataPath = ExePath;
    return;
  }
  // The stored path may or may not end with a separator; the test looks at the folder.
  auto exists = [](const AnsiString& path) {
    return PathExists(EndsWithSeparator(path) ? path.substr(0, path.size() - 1) : path);
  };
  if (exists(DataPath)) return;
  DataPath = ExePath + "Data\\";
  if (!exists(DataPath)) DataPath = ExePath;
}

void TMainForm::ShowStatusCounters() {
  Panel(StatusPanelMarkTime)->SetText("0S");
  Panel(StatusPanelMarkCount)->SetText(IntToStr(SystemParameters->GetInt("LaserOnTotTimes")));
  const int s = SystemParameters->GetInt("LaserOnTotSeconds");
  Panel(StatusPanelTotalTime)->SetText(IntToStr(s / 3600) + "h:" + IntToStr(s % 3600 / 60) +
                                       "m:" + IntToStr(s % 60) + "s");
}

void TMainForm::FormShow(TObject* Sender) {
  if (!Sender || !startupOk_) return;
  MenuItem("menuInitProj")->SetVisible(MenuPrjInit != 0);
  MenuItem("StartMoni")->SetVisible(MenuMoniHardware != 0);
  stHardInfoShort->SetVisible(HardwareShortInfo != 0);
  MenuItem("mnuPreview")->SetVisible(bMenuPreview != 0);
  if (YagSubType != 4) {
    pHardwareInfo->SetVisible(false);
    MenuItem("StartMoni")->SetVisible(false);
  }
  OpenStartupFile(nullptr);
  menuInitProjClick(Sender);
}

void TMainForm::OpenStartupFile(TObject* Sender) {
  if (Sender) return;
  {
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (registry.OpenKey("SOFTWARE\\KVL\\Remember", true)) registry.ReadString("Item0");
  }
  mnuFileNewClick(this);
  if (CommandLineParams.empty()) return;
  const AnsiString path = CommandLineParams.front();
  if (LowerCase(ExtractFileExt(path)) != ".vq") {
    Application->MessageBox("加载出错，未知的格式或文件格式出错", "错误", MB_OK);
    return;
  }
  if (ActiveDocument->Load(path, -6) != 0) {
    Application->MessageBox("文件格式错误", "读文件错", MB_OK);
    mnuFileNewClick(this);
    Panel(StatusPanelHint)->SetText("新的标记文件(NoName)");
  } else {
    ActiveDocument->FileName = path;
    SetCaption(kOpenedCaption + path);
    Panel(StatusPanelHint)->SetText("标记文件(" + path);
  }
  Screen->SetCursor(crDefault);
  ActiveDocument->SelectionBounds();
  ShowSelectionRange();
  const DBOX& box = ActiveDocument->SelectionBox;
  SelBoxPx[0] = box.x0 / ViewScale;
  SelBoxPx[1] = box.y0 / ViewScale;
  SelBoxPx[2] = box.x1 / ViewScale;
  SelBoxPx[3] = box.y1 / ViewScale;
  pboxLayer->Repaint();
  ActiveDocument->SaveHistory(0);
  UpdateUndoRedoButtons();
}

void TMainForm::FormResize(TObject* Sender) {
  if (!Sender) return;
  SetWindowState(wsMaximized);
  ZoomView(0, -1, -1);
}

void TMainForm::ShowHint(TObject*) {
  const AnsiString hint = Application->Hint();
  Panel(StatusPanelHint)->SetText(hint.empty() ? AnsiString("就绪") : hint);
}

void TMainForm::AppIdle(TObject* Sender, bool&) {
  if (!Sender) return;
  Panel(StatusPanelClock)->SetText(DateTimeToStr(Now()));
}

// Project initialisation, the canvas view and the undo buttons are built with their own
// commands; until then they keep the window as it is.
void TMainForm::menuInitProjClick(TObject*) {}
void TMainForm::FitView() {}
void TMainForm::ZoomView(int, int, int) {}
void TMainForm::ShowSelectionRange() {}
void TMainForm::UpdateUndoRedoButtons() {}

// ---- File commands ------------------------------------------------------------------------

void TMainForm::mnuFileNewClick(TObject* Sender) {
  if (!Sender) return;
  if (ActiveDocument && ActiveDocument->IsModified()) {
    const int answer = Application->MessageBox("当前文件已经修改,要保存它吗？", "关闭",
                                               MB_YESNOCANCEL);
    if (answer == IDCANCEL) return;
    if (answer == IDYES) mnuFileSaveClick(Sender);
  }
  delete ActiveDocument;
  ActiveDocument = nullptr;
  LaserOff();
  FreeEngines();
  LayerCount = 1;
  ActiveDocument = new CLayData;
  ActiveDocument->View = pboxLayer;
  LayerMarks[CurrentLayer] = new CLayerMark;
  if (!LayerMarks[CurrentLayer]->ResetParameters(1)) LayerMarks[CurrentLayer]->ResetParameters(0);
  SetCaption(kNewCaption + ActiveDocument->FileName);
  FitView();
  Panel(StatusPanelHint)->SetText("就绪");
  ActiveDocument->SaveHistory(0);
  UpdateUndoRedoButtons();
  pboxLayer->Repaint();
}

void TMainForm::mnuFileSaveClick(TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  lastSaveOk_ = true;
  if (ActiveDocument->ObjectCount == 0) return;
  if (ActiveDocument->FileName == "NoName") {
    mnuFileSaveAsClick(Sender);
    return;
  }
  lastSaveOk_ = ActiveDocument->Save("") == 0;
  if (!lastSaveOk_) return;
  ActiveDocument->SaveHistory(0);
  UpdateUndoRedoButtons();
}

void TMainForm::mnuFileSaveAsClick(TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  lastSaveOk_ = false;
  SaveDialog->SetTitle("Save As");
  SaveDialog->SetInitialDir(DataPath);
  SaveDialog->SetFilter("矢量图形文件(*.vq)|*.vq");
  SaveDialog->SetDefaultExt(".vq");
  SaveDialog->SetOptions({ofOverwritePrompt, ofHideReadOnly, ofPathMustExist,
                          ofNoTestFileCreate, ofNoDereferenceLinks});
  if (!SaveDialog->Execute()) return;
  const AnsiString previous = ActiveDocument->FileName;
  ActiveDocument->FileName = SaveDialog->FileName();
  if (ActiveDocument->Save("") != 0) {
    ActiveDocument->FileName = previous;
    return;
  }
  lastSaveOk_ = true;
  ActiveDocument->SaveHistory(0);
  UpdateUndoRedoButtons();
  SetCaption(kNewCaption + ActiveDocument->FileName);
}

// ---- Shutdown -----------------------------------------------------------------------------

void TMainForm::FileExit(TObject* Sender) {
  if (Sender) Close();
}

void TMainForm::FormCloseQuery(TObject* Sender, bool& CanClose) {
  CanClose = false;
  if (!Sender) return;
  timSystem->SetEnabled(false);
  timSleep->SetEnabled(false);
  LaserOff();
  if (ActiveDocument && ActiveDocument->IsModified()) {
    const int answer = Application->MessageBox("当前图形已被修改,保存它吗?", "退出",
                                               MB_YESNOCANCEL);
    if (answer == IDCANCEL) return;
    if (answer == IDYES) {
      // A save that wrote nothing keeps the drawing open, still modified.
      mnuFileSaveClick(Sender);
      if (!lastSaveOk_) return;
    }
    ActiveDocument->SaveHistory(0);
  }
  delete ActiveDocument;
  ActiveDocument = nullptr;
  ClipIndices.clear();
  ClipCount = 0;
  WriteSettingsBack();
  ReleaseHardware();
  CanClose = true;
}

void TMainForm::WriteSettingsBack() {
  if (SystemParameters) SystemParameters->SaveToIni("System.Ini", 0);
  if (CLayerMark* engine = CurrentLayer < kPenCount ? LayerMarks[CurrentLayer] : nullptr)
    if (engine->Pens) engine->Pens->SaveToIni("", 1);
  delete SystemParameters;
  SystemParameters = nullptr;
  TIniFile ini(ExePath + "INI\\System.Ini");
  ini.WriteString("Pass0", "CurrentDataPath", DataPath);
}

void TMainForm::ReleaseHardware() {
  FreeEngines();
  // The input monitor and the serial port are stopped here once their commands exist.
  SetLaserPowerState(0);
  BindHardwareLibraries(0);
}

void TMainForm::FormClose(TObject*, TCloseAction&) {
  if (timSystem->Enabled()) timSystem->SetEnabled(false);
  if (StrokeFontList) StrokeFontList->Clear();
  delete StrokeFontList;
  StrokeFontList = nullptr;
  delete ActiveDocument;
  ActiveDocument = nullptr;
  if (TraluxModule) {
    FreeLibrary(TraluxModule);
    TraluxModule = nullptr;
    TraluxReadPlt = TraluxReadAll = nullptr;
  }
}
