// The main window: its menu bar, tool bars, canvas, status bar and timers, the start-up
// that loads the settings and starts the hardware, the first show with the drawing named
// on the command line, and the shutdown that writes the settings back and stops the
// hardware. Commands built elsewhere attach their handlers to the named items.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "document/geometry.h"
#include "platform/vcl/vcl.h"
#include "platform/vcl/vcl_memo.h"

class CLayData;
class CObjectData;
class DocumentView;
enum class RingChange;

// Status-bar panels.
inline constexpr int StatusPanelHint = 0;
inline constexpr int StatusPanelMarkTime = 1;
inline constexpr int StatusPanelMarkCount = 2;
inline constexpr int StatusPanelTotalTime = 3;
inline constexpr int StatusPanelClock = 5;

// Canvas tools.
enum ToolCode : BYTE { tcArrow = 0, tcHand = 1, tcZoom = 2, tcLines = 3, tcRectangle = 4,
                       tcCircle = 6, tcArc = 8 };

// The folder the file dialogs open in; written back at shutdown.
extern AnsiString DataPath;
// Counter value at start-up and at the end of every run (the idle timers measure from it).
extern std::int64_t RunStamp;
extern BYTE CurrentTool;
// The canvas mouse state, one of DragStateCode.
extern BYTE DragState;
// The values of DragState. A pressed state becomes its dragging state at the first move after
// the press (a resize state by kPressToDrag, 10 to 11, 100 to 101); every release of the arrow
// tool and every tool button ends in dsIdle.
enum DragStateCode : BYTE {
  dsIdle = 0,
  dsPressed = 1, dsDragging = 2,  // the hand tool (pressed only), the drag-box tools
  dsPolyline = 1,                  // the lines tool: a polyline in progress
  dsArcFirst = 1, dsArcSecond = 2, dsArcThird = 3,  // the arc tool: its points so far
  dsMovePressed = 10, dsMoving = 11,  // the selection by its centre mark
  dsTopPressed = 20, dsBottomPressed = 21, dsTopDragging = 25, dsBottomDragging = 26,
  dsTopRightPressed = 30, dsBottomLeftPressed = 31, dsTopRightDragging = 35, dsBottomLeftDragging = 36,
  dsRightPressed = 40, dsLeftPressed = 41, dsRightDragging = 45, dsLeftDragging = 46,
  dsBottomRightPressed = 50, dsTopLeftPressed = 51, dsBottomRightDragging = 55, dsTopLeftDragging = 56,
  dsBandPressed = 100, dsBanding = 101,  // a click or the rubber band of the selection
};
constexpr BYTE kPressToDrag = dsTopDragging - dsTopPressed;
// The program's parameters after its name (GBK), set by the program entry.
extern std::vector<AnsiString> CommandLineParams;

class TMainForm : public TForm {
 public:
  explicit TMainForm(TComponent* AOwner);
  ~TMainForm() override;
  AnsiString ClassName() const override { return "TMainForm"; }

  // Form events.
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormResize(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  // Application events.
  void ShowHint(TObject* Sender);
  void AppIdle(TObject* Sender, bool& Done);
  void OpenStartupFile(TObject* Sender);
  void FileExit(TObject* Sender);
  // File commands.
  void mnuFileNewClick(TObject* Sender);
  void mnuFileOpenClick(TObject* Sender);
  void mnuFileSaveClick(TObject* Sender);
  void mnuFileSaveAsClick(TObject* Sender);
  // Project initialisation; it grows with its command.
  void menuInitProjClick(TObject* Sender);
  // The font manager "字体".
  void mnuCHPointClick(TObject* Sender);

  // Canvas view: the paint box stands for the whole field; zooming resizes it, panning
  // moves it inside the scroll box.
  void FitView();
  void ZoomView(int percent, int x, int y);
  void DrawSelectionFrame(TCanvas* canvas);
  void DrawRubberBand();
  void pboxLayerPaint(TObject* Sender);
  void spbnFullGraphClick(TObject* Sender);
  void spbnToolZoomInClick(TObject* Sender);
  void spbnToolZoomOutClick(TObject* Sender);
  void spbnToolZoomClick(TObject* Sender);
  void spbnRefreshClick(TObject* Sender);
  // The mouse-position hint of the canvas pixel (x, y).
  void ShowMousePosition(int x, int y);
  // SelBoxPx from the document's selection box at the current scale.
  void RefreshSelBoxPx();
  // Clears the selection and invalidates the canvas.
  void DeselectAll();

  // Canvas mouse tools: selecting, moving, resizing, panning and drawing.
  void pboxLayerMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void pboxLayerMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void pboxLayerMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void pboxLayerContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
  void spbnToolArrowClick(TObject* Sender);
  void spbnToolHandClick(TObject* Sender);
  void spbnLinesClick(TObject* Sender);
  void spbnRectangleClick(TObject* Sender);
  void spbnCircleClick(TObject* Sender);
  void spbnArcClick(TObject* Sender);
  // Selection operations shared with the editing commands; neither takes an undo snapshot.
  // Flag 0x10: dx, dy are micrometres, else canvas pixels; 0x01: (dx, dy) is the new
  // top-left corner of the selection box, else an offset.
  void MoveSelection(int dx, int dy, int flags);
  // Flag 0x01: the anchor is in micrometres, else canvas pixels.
  void ScaleSelection(double anchorX, double anchorY, double factorX, double factorY, int flags);
  // Shows the lines of a click on overlapping objects and returns the numbers of the chosen
  // ones, nothing when cancelled; set by the editing commands (the object picker).
  std::function<std::optional<std::vector<int>>(const std::vector<AnsiString>&)> ChooseHitLines;

  // Status panel 0 = the selection's extent in millimetres (nothing when none is selected).
  void ShowSelectionRange();
  void UpdateUndoRedoButtons();

  // Pictures of the freedesktop icon theme on the tool buttons that have a fitting one
  // (mainwindow/tool_icons.cpp); a button without keeps its caption. Again after more
  // buttons are made.
  void ApplyToolIcons();

  // Window messages (mainwindow/window_messages.cpp): each kind goes to its hook.
  void Dispatch(TMessage& message) override;
  std::function<void(TMessage&)> OnHardwareNotify;
  std::function<void(TMessage&)> OnSerialChar;

  // False when the last File Save (As) wrote nothing (failed or cancelled).
  bool LastSaveSucceeded() const { return lastSaveOk_; }
  // False when start-up could not make the "INI" folder and the program has to end.
  bool StartupSucceeded() const { return startupOk_; }
  // DataPath from "INI\System.Ini" with its fallbacks; erases the section [Default].
  void ReadDataPath();
  TStatusPanel* Panel(int index) const { return stabarMain->Panels->Items(index); }

  // Members of the main window.
  TPoint DragStart{}, DragPoint{};
  TRect RubberRect{};
  DPOINT LastPointPx{0, 0}, RubberEndPx{0, 0};
  double SelBoxPx[4] = {0, 0, 0, 0};
  DBOX SelBoxAtDrag{0, 0, 0, 0};
  BYTE FlyoutTag = 255;
  int ClipCount = 0;
  std::vector<int> ClipIndices;
  // Beside each clipboard index a copy of the object it named at the copy: what a paste inserts.
  std::vector<std::shared_ptr<const CObjectData>> ClipHeld;
  std::vector<DPOINT> PolyPoints;
  int PolyCount = 0;
  int PolyCapacity = 0;
  // The arc tool's circle (centre x, centre y, radius; pixels) and sense (+1, -1, 0: none),
  // as last computed and as drawn on the canvas, and the mouse point of that computation.
  double ArcCircle[3] = {0, 0, 0};
  int ArcSense = 0;
  double ArcCircleShown[3] = {0, 0, 0};
  int ArcSenseShown = 0;
  DPOINT ArcThirdPx{0, 0};
  class TSerialPort* CommPort = nullptr;
  AnsiString PromptText;
  int PieceCount = 0;
  int LoopCount = 0;
  class TMoniPort* PortMonitor = nullptr;

  // Controls.
  TMainMenu* MainMenu1;
  TStatusBar* stabarMain;
  TPanel* pnlToolTop;
  TPanel* pnlToolPrompt;
  TPanel* pnlToolLeft;
  TPanel* pnlRight;
  TPanel* pHardwareInfo;
  TStaticText* stHardInfoShort;
  TStaticText* stPrompt;
  TScrollBox* scrboxLayerPaint;
  TPaintBox* pboxLayer;
  // pboxLayer as the view of the document (CLayData::View).
  DocumentView* LayerView;
  TCSpinEdit* spnedtLoopNum;
  TCSpinEdit* spnedtDelayTime;
  TTimer* timSystem;
  TTimer* timSleep;
  TTimer* timProcess;
  TOpenDialog* OpenDialog;
  TSaveDialog* SaveDialog;
  TImageList* ImglstPaintDown;
  TPopupMenu* popmGraph;
  // The right-hand project panel (mainwindow/device_layout.cpp).
  TPanel* pScrollBoxPrj;
  TPageControl* CtrlPage;
  TTabSheet* tsCommCtrl;
  TTabSheet* tsHardCtrl;
  TTabSheet* tsPavrik;
  TTabSheet* tsDolmera;
  TTabSheet* tspicture;
  TGroupBox* gbCtrl;
  TGroupBox* gbLoopMark;
  TListBox* lbLayerPara;
  TMemo* MemoInfo;

  // Points an event (paint, timer, activation) at one of the window's handlers.
  using Handler = void (TMainForm::*)(TObject*);
  void Bind(TNotifyEvent& event, Handler handler);
  // Binds the OnClick of each named menu item or control. While a run is in progress (the
  // engine owns the document, the pens and the hardware) the class library lets through only
  // the commands RunsDuringMarking (window_side.h) names.
  // A command built in another folder acts on the window it is bound to; each folder
  // declares its own.
  using FormCommand = void (*)(TMainForm& form, TObject* Sender);
  struct CommandBinding {
    CommandBinding(const char* n, Handler h) : name(n), handler(h) {}
    CommandBinding(const char* n, FormCommand c) : name(n), command(c) {}
    const char* name;
    Handler handler = nullptr;
    FormCommand command = nullptr;
  };
  void BindClicks(std::initializer_list<CommandBinding> bindings);
  // The names BindClicks found no menu item or control for, in the order given: a control
  // renamed in the layout leaves its command bound to nothing, and a test says so.
  const std::vector<AnsiString>& UnboundCommandNames() const { return unboundNames_; }

  // The item or control of that name (FindComponent), or null.
  TMenuItem* MenuItem(const AnsiString& name) const;
  TSpeedButton* Button(const AnsiString& name) const;

 private:
  void BuildMenus();
  void BuildToolBars();
  void BuildStatusBar();
  void BuildCanvas();
  void BindCommands();
  void BindCanvasTools();
  void BuildProjectPanel();
  void BuildMarkingPage();
  void BuildHardwarePage();
  bool MakeIniFolder();
  void ShowStatusCounters();
  // The first settings file that could not be written, empty when all were.
  AnsiString WriteSettingsBack();
  // False, after saying so, for a file that is no ".vq" drawing.
  static bool AcceptDrawingExtension(const AnsiString& path);
  // Loads a drawing into the document; an unreadable one leaves an empty document.
  void LoadDrawing(const AnsiString& path);
  // Asks whether to save a modified drawing before it is replaced; false: keep it.
  bool SaveBeforeReplacing(TObject* Sender, const char* text, const char* title);
  // Deletes the objects without curves; the selection keeps naming the same objects.
  void DropObjectsWithoutCurves();
  void ReleaseHardware();
  // Exit asked for during a run or with a modal form open: the close follows once the run
  // has ended and the forms have gone (asked again every 50 ms until they have).
  void CloseAfterRun();
  bool startupOk_ = true;
  bool lastSaveOk_ = true;
  bool closing_ = false;  // the close request's own boxes run the message loop
  std::vector<AnsiString> unboundNames_;
  TTimer* closeRetry_ = nullptr;
};

extern TMainForm* MainForm;

class SystemIniKey;
// The marking field's size in millimetres from the system parameters ("MarkMaxX",
// "MarkMaxY"); 0 before they are loaded.
double FieldSizeMm(SystemIniKey key);
// prefix + width + separator + height + ") mm", both sizes formatted "%.2f".
AnsiString FieldSizeText(const char* prefix, const char* separator);
// A document point (micrometres, y down) in millimetres from the field centre, y up.
DPOINT FieldMillimetres(double xUm, double yUm);
// The main window's side of the undo ring: its undo and redo buttons, for ActiveDocument.
void FollowUndoRing(CLayData& doc, RingChange change);

enum class SwitchRole : std::uint8_t;
// The hardware page's button for a switch a kind's row names; null for a role it lacks.
TSpeedButton* HardwareSwitch(const TMainForm& form, SwitchRole role);

// Registers the text generators and the engine hooks with the document model.
void RegisterSubsystems();
