// The main window's life: construction, start-up, first show, the file commands the
// start-up and the shutdown need, and the shutdown itself.
#include "mainwindow/main_form.h"

#include "document/edit_step.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/parameter_array.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_registry.h"
#include "marking/engine_startup.h"
#include "marking/hardware_startup.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "marking/marking_run.h"
#include "marking/moni_port.h"
#include "marking/serial_port.h"
#include "marking/system_parameters.h"
#include "marking/window_messages.h"
#include "platform/win/winclock.h"
#include "platform/win/winleftovers.h"
#include "platform/win/winlib.h"
#include "platform/win/winmessage.h"
#include "platform/win/winpath.h"
#include "textgeom/stroke_font.h"

AnsiString DataPath;
std::int64_t RunStamp = 0;
BYTE CurrentTool = tcArrow;
std::vector<AnsiString> CommandLineParams;
TMainForm* MainForm = nullptr;

namespace {
bool PathExists(const AnsiString& path) { return FileExists(path) || DirectoryExists(path); }

bool EndsWithSeparator(const AnsiString& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// Saves killed before their rename leave temporary files in the folders the program writes.
void RemoveWriteLeftovers() {
  for (const AnsiString& folder : {ExePath, ExePath + "INI", ExePath + "His", ExePath + "Fonts",
                                   DataPath})
    win::RemoveWriteLeftovers(folder);
  RemoveUndoRingLeftovers();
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
  BuildProjectPanel();
  BindCommands();
  ApplyToolIcons();
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnResize = [this](TObject* s) { FormResize(s); };
  OnCloseQuery = [this](TObject* s, bool& can) { FormCloseQuery(s, can); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  SetRingObserver(&FollowUndoRing);
}

// The handlers of the main window's own commands; the editing commands bind theirs.
void TMainForm::BindCommands() {
  BindClicks({{"mnuFileNew", &TMainForm::mnuFileNewClick},
              {"SpBnNew", &TMainForm::mnuFileNewClick},
              {"mnuFileOpen", &TMainForm::mnuFileOpenClick},
              {"spbnOpenFile", &TMainForm::mnuFileOpenClick},
              {"mnuFileSave", &TMainForm::mnuFileSaveClick},
              {"spbnSaveFile", &TMainForm::mnuFileSaveClick},
              {"mnuFileSaveAs", &TMainForm::mnuFileSaveAsClick},
              {"FileExitItem", &TMainForm::FileExit},
              {"menuInitProj", &TMainForm::menuInitProjClick},
              {"mnuCHPoint", &TMainForm::mnuCHPointClick},
              {"ViewFullItem", &TMainForm::spbnFullGraphClick},
              {"spbnFullGraph", &TMainForm::spbnFullGraphClick},
              {"N17", &TMainForm::spbnToolZoomInClick},
              {"spbnToolZoomIn", &TMainForm::spbnToolZoomInClick},
              {"ViewZoonOutItem", &TMainForm::spbnToolZoomOutClick},
              {"spbnToolZoomOut", &TMainForm::spbnToolZoomOutClick},
              {"N19", &TMainForm::spbnToolZoomClick},
              {"spbnToolZoom", &TMainForm::spbnToolZoomClick},
              {"View", &TMainForm::spbnRefreshClick},
              {"spbnRefresh", &TMainForm::spbnRefreshClick}});
  Bind(pboxLayer->OnPaint, &TMainForm::pboxLayerPaint);
  BindCanvasTools();
}

void TMainForm::Bind(TNotifyEvent& event, Handler handler) {
  event = [this, handler](TObject* s) { (this->*handler)(s); };
}

void TMainForm::BindClicks(std::initializer_list<CommandBinding> bindings) {
  for (const CommandBinding& b : bindings) {
    TComponent* target = FindComponent(b.name);
    TNotifyEvent* click = nullptr;
    if (auto* item = dynamic_cast<TMenuItem*>(target)) click = &item->OnClick;
    else if (auto* control = dynamic_cast<TControl*>(target)) click = &control->OnClick;
    if (!click) {
      unboundNames_.push_back(b.name);
      continue;
    }
    if (b.command)
      *click = [this, command = b.command](TObject* s) { command(*this, s); };
    else
      Bind(*click, b.handler);
  }
}

TMainForm::~TMainForm() {
  if (Application && Application->OnIdle) Application->OnIdle = nullptr;
  if (Application && Application->OnHint) Application->OnHint = nullptr;
  if (MainForm == this) MainForm = nullptr;
}

// ---- Start-up -----------------------------------------------------------------------------

void TMainForm::FormCreate(TObject* Sender) {
  // The catalogue lists the program's own "Fonts" folder, whatever folder it was started
  // from: the folder is known before the list is filled.
  if (ExePath.empty()) ExePath = win::ProgramFolder();
  if (!StrokeFontList) StrokeFontList = new TStringList;
  LoadStrokeFontList();
  if (!Sender) return;
  SetWindowState(wsMaximized);
  Application->OnHint = [this](TObject* s) { ShowHint(s); };
  ExePath = win::ProgramFolder();
  RunStamp = win::PerfCounter();
  EngineStartupSteps steps;
  steps.afterRegistry = [this] {
    ActiveDocument = nullptr;
    if (!MakeIniFolder()) return false;
    ReadDataPath();
    RemoveWriteLeftovers();
    spnedtLoopNum->SetValue(1000000);
    spnedtDelayTime->SetValue(100);
    LoopCount = spnedtLoopNum->Value();
    MarkRepeatCount = 1;
    MarkPauseMode = 3;
    PieceCount = 0;
    return true;
  };
  steps.beforeHardware = [this] {
    FlyoutTag = 255;
    ShowStatusCounters();
    CurrentTool = tcArrow;
    scrboxLayerPaint->Repaint();
  };
  steps.penEngine = false;  // File New makes it on the first show
  if (!StartEngine(steps)) return;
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
  MenuItem("menuStartMoni")->SetVisible(MenuMoniHardware != 0);
  stHardInfoShort->SetVisible(HardwareShortInfo != 0);
  MenuItem("mnuPreview")->SetVisible(bMenuPreview != 0);
  if (!CurrentYagVariant().hardwareMonitor) {
    pHardwareInfo->SetVisible(false);
    MenuItem("menuStartMoni")->SetVisible(false);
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
  if (!AcceptDrawingExtension(path)) return;
  LoadDrawing(path);
  Screen->SetCursor(crDefault);
  ActiveDocument->SelectionBounds();
  ShowSelectionRange();
  RefreshSelBoxPx();
  pboxLayer->Repaint();
  ResetHistory(*ActiveDocument);
}

void TMainForm::FormResize(TObject* Sender) {
  if (!Sender) return;
  SetWindowState(wsMaximized);
  ZoomView(0, -1, -1);
}

void TMainForm::ShowHint(TObject*) {
  // A quiet wait says there what it waits for until it ends.
  if (RunState::QuietWaitInProgress()) return;
  const AnsiString hint = Application->Hint();
  Panel(StatusPanelHint)->SetText(hint.empty() ? AnsiString("就绪") : hint);
}

void TMainForm::AppIdle(TObject* Sender, bool&) {
  if (!Sender) return;
  Panel(StatusPanelClock)->SetText(DateTimeToStr(Now()));
}

// ---- Shutdown -----------------------------------------------------------------------------

void TMainForm::FileExit(TObject* Sender) {
  if (Sender) Close();
}

void TMainForm::FormCloseQuery(TObject* Sender, bool& CanClose) {
  CanClose = false;
  if (!Sender || closing_) return;
  // A run, or a modal form or box over the window (the marking-run dialog, a question),
  // holds the document and the engine: the run is stopped and the forms and boxes closed,
  // however they nest, and the window closes once the run's closing steps are done and they
  // have gone; none opens meanwhile. While one is open the window takes no input, so this
  // close is a termination request: a form's own refusal (the pen dialog after a limit
  // reset) does not hold the program open. A quiet wait ends at once, and nothing queued
  // meanwhile (a key, a click, the pedal) starts a run or a wait before the close.
  const bool open = TForm::CloseAllForTermination();
  if (MarkingRunInProgress() || open) {
    RunState::AskEnd();
    CloseAfterRun();
    return;
  }
  if (closeRetry_) closeRetry_->SetEnabled(false);
  closing_ = true;
  // A close called off lets starts in again.
  struct Closing {
    bool& flag;
    const bool& closes;
    ~Closing() {
      flag = false;
      if (!closes) RunState::TakeBackEnd();
    }
  } closingScope{closing_, CanClose};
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
    ResetHistory(*ActiveDocument);
  }
  delete ActiveDocument;
  ActiveDocument = nullptr;
  ClipIndices.clear();
  ClipCount = 0;
  // A settings file that cannot be written must not keep the laser source out of its stop
  // state or the window open: the old file stays whole and the user is told once.
  const AnsiString unwritten = WriteSettingsBack();
  ReleaseHardware();
  if (!unwritten.empty())
    Application->MessageBox("无法写入设置文件 " + win::DisplayPath(unwritten), "退出", MB_OK | MB_ICONEXCLAMATION);
  CanClose = true;
}

AnsiString TMainForm::WriteSettingsBack() {
  AnsiString unwritten;
  const auto note = [&unwritten](const AnsiString& path) {
    if (unwritten.empty()) unwritten = path;
  };
  if (SystemParameters && !SystemParameters->SaveToIni("System.Ini", 0))
    note(ExePath + "INI\\System.Ini");
  if (CLayerMark* engine = EngineInUse())
    if (engine->Pens && !engine->Pens->SaveToIni("", 1)) note(ExePath + "INI\\LayerPaE.INI");
  delete SystemParameters;
  SystemParameters = nullptr;
  try {
    TIniFile ini(ExePath + "INI\\System.Ini");
    ini.WriteString("Pass0", "CurrentDataPath", DataPath);
  } catch (const Exception&) {
    note(ExePath + "INI\\System.Ini");
  }
  return unwritten;
}

void TMainForm::CloseAfterRun() {
  const HWND window = Handle();
  AfterMarkingRun([window] { PostMessage(window, WM_CLOSE_AFTER_RUN, 0, 0); });
  if (!closeRetry_) {
    closeRetry_ = new TTimer(this);
    closeRetry_->SetInterval(50);
    closeRetry_->OnTimer = [this](TObject*) { Close(); };
  }
  closeRetry_->SetEnabled(true);
}

void TMainForm::ReleaseHardware() {
  FreePenEngines();
  if (CommPort) {
    CommPort->Close();
    delete CommPort;
    CommPort = nullptr;
  }
  if (PortMonitor) {
    PortMonitor->Stop();
    delete PortMonitor;
    PortMonitor = nullptr;
  }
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
