// Controls, forms, the paint box, the progress gauge, timers, the application object and the
// screen, on Qt 6 Widgets. Every handler that the window system triggers runs through
// vcl::RunHandler, so an exception escaping it is shown by the application's exception box
// and never reaches Qt. Mouse capture is the layer's own (one capture control at a time).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/vcl/vcl_graphics.h"
#include "platform/vcl/vcl_ui_hook.h"

class QWidget;
class QPainter;
class QTimer;
class TWinControl;
class TForm;
class TMainMenu;
class TPopupMenu;
using TShortCut = WORD;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

// Where a control sits in its parent: along an edge (taking the parent's full width or
// height there) or filling what the aligned controls before it leave free.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

// A window message as TWinControl::Dispatch receives it.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

namespace vcl {
// Runs a handler triggered by the window system; an exception escaping it goes to
// Application->HandleException.
void RunHandler(const std::function<void()>& handler);
// For a command that refuses a click: puts back what the click being delivered changed of
// sender (a toggle button's down state with its group's, a check box's state), running no
// handler. Nothing when sender's click is not the one being delivered.
void UndoClick(TObject* sender);
// The run gate's answer (vcl_run_gate.h) for a control's or menu item's command, named by its
// Name and the Name of the form it sits on (for a menu item, the form that owns it).
bool CommandMayRun(const TComponent* command);
class ControlWidget;
}  // namespace vcl

// Base of every control. Geometry is in pixels of the parent's client area (of the screen
// for a form without parent). Visible is the control's own flag, true for controls and
// false for forms until shown.
class TControl : public TComponent {
 public:
  ~TControl() override;
  AnsiString ClassName() const override { return "TControl"; }

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
  void SetTop(int top) { SetBounds(left_, top, width_, height_); }
  void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
  void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
  void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Rect(left_, top_, left_ + width_, top_ + height_); }
  // The client area: for a form with a menu bar, the part below the bar.
  TRect ClientRect() const { return Rect(0, 0, width_, ClientHeight()); }
  int ClientWidth() const { return width_; }
  int ClientHeight() const { return height_ - ClientTop(); }
  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& hint);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool show);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  TColor Color() const { return color_; }
  void SetColor(TColor color);

  // Invalidate asks for a repaint at the next event processing, Repaint paints at once.
  virtual void Invalidate();
  virtual void Repaint();
  void Refresh() { Repaint(); }

  // The layer's mouse capture: while set, every mouse event goes to this control. The
  // control's own release of the left button ends it, and so does disabling the control.
  bool MouseCapture() const;
  void SetMouseCapture(bool capture);

  // The context menu: after the right button's OnMouseUp, OnContextPopup may handle the
  // request; else the nearest PopupMenu up the parent chain pops up at the mouse.
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TContextPopupEvent OnContextPopup;

  // Mouse input in client coordinates, as the window system delivers it (tests call these
  // to work a control): the class library's capture and click rules, then the handlers.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // The operator's press (a click, Space, Enter or Esc on the default or cancel button):
  // what the control does when pressed, then OnClick. While a run is in progress a press
  // of a command that vcl::CommandMayRun refuses changes nothing and runs nothing.
  virtual void Click();

  // Tab and Shift+Tab walk a form's controls depth first, each parent's children in their
  // TabOrder (by default the order they were placed on it), stopping at those with
  // TabStop that are visible, enabled and take the keyboard focus. Setting TabOrder moves
  // the control to that place among its siblings (held to the list); -1 without parent.
  int TabOrder() const;
  void SetTabOrder(int order);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool stop) { tabStop_ = stop; }

  // The Qt widget that shows the control (platform code only).
  QWidget* Widget() const;

 protected:
  // widget is made by vcl::MakeWidget; the control owns it.
  TControl(TComponent* AOwner, vcl::ControlWidget* widget);
  // Runs OnClick: the end of a press, and what a value set from code runs where the class
  // library fires the handler (never refused: code runs its own handlers).
  void DoClick();
  // The widget asks the control to paint (Qt paint event).
  virtual void PaintWidget(QPainter& painter);
  virtual void BoundsChanged() {}
  virtual void VisibleChanged() {}
  // Pixels above the client area inside the widget (a form's menu bar).
  virtual int ClientTop() const { return 0; }
  // The mouse wheel turned by delta (120 a notch, positive away from the user) over the
  // control; false lets its parent have it.
  virtual bool MouseWheel(int delta, TShiftState shift) { (void)delta, (void)shift; return false; }
  // A key the focused control uses itself (a list's arrow and page keys) before the form's
  // shortcuts; true when used.
  virtual bool ControlKey(WORD key, TShiftState shift) { (void)key, (void)shift; return false; }

 private:
  friend class vcl::ControlWidget;
  friend class TWinControl;
  void ApplyGeometry();
  void AlignChanged();
  void ContextPopup(int x, int y);

  vcl::ControlWidget* widget_;
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  bool showHint_ = false;
  bool clicked_ = false;
  bool tabStop_ = true;
  AnsiString hint_;
  TCursor cursor_ = crDefault;
  TColor color_ = clBtnFace;
  TAlign align_ = alNone;
  TPopupMenu* popupMenu_ = nullptr;
};

// A control that can hold other controls and has a window handle for messages. Freeing it
// frees its child controls first (last first).
class TWinControl : public TControl {
 public:
  ~TWinControl() override;
  AnsiString ClassName() const override { return "TWinControl"; }
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(static_cast<std::size_t>(index)); }
  // The window handle that SendMessage and PostMessage reach; made on first use.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  // Handles a message sent or posted to Handle(); the default does nothing (Result 0).
  virtual void Dispatch(TMessage& message);
  // Lays out the aligned child controls: top ones (by Top), bottom ones, left ones, right
  // ones, then the client one in what is left. Runs by itself on every change of size,
  // Align or visibility.
  void Realign();

  // Appends every control under this one, depth first, each parent's in tab order.
  void GetTabOrderList(std::vector<TControl*>& list) const;

  // Focus moves synchronously: the form's old active control gets OnExit, then this one
  // OnEnter, before SetFocus returns.
  void SetFocus();
  bool Focused() const;
  bool CanFocus() const;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

 protected:
  TWinControl(TComponent* AOwner, vcl::ControlWidget* widget);

 private:
  friend class TControl;
  friend class TForm;
  void ClientTopChanged();
  std::vector<TControl*> controls_;
  std::vector<TControl*> tabList_;
  HWND handle_ = nullptr;
  bool aligning_ = false;
};

// A control without a window of its own (paint box, gauge).
class TGraphicControl : public TControl {
 public:
  AnsiString ClassName() const override { return "TGraphicControl"; }

 protected:
  using TControl::TControl;
};

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize };
using TBorderIcons = TSet<TBorderIcon>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A top-level window (or a form placed on a parent). ShowModal goes through the UI hook.
// A window's Left and Top are those of its frame on the screen; Width and Height those of
// its client area. A modal form whose code never placed it (Left and Top as made) opens
// centred on its owner form (else the main form, else the screen); every modal form opens
// wholly on the screen. It stays above the innermost modal form open before it, else above
// its owner form (else the main form) as a transient child, and while it is open every
// window shown before it takes no keys, mouse or menu input. Showing it ends any press in
// progress: the control holding the mouse gets its release at (-1, -1) and loses the
// capture, and a double click that opened it delivers no press afterwards. An empty
// Caption is an empty title. The form's ActiveControl, set before it shows, gets the focus
// when it shows; without one, the first control of the Tab walk does.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;
  AnsiString ClassName() const override { return "TForm"; }

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult result) { modalResult_ = result; }
  bool Modal() const { return modal_; }

  // Shows the form modally until ModalResult is set; returns it. A scripted answer that
  // returns without setting ModalResult gives its own result.
  TModalResult ShowModal();
  // The modal form open now that no other blocks (the last one shown), or null.
  static TForm* InnermostModalForm();
  // A modal form gets ModalResult mrCancel, and a run in progress is asked to stop (the form
  // closes once it has ended); any other asks OnCloseQuery and OnClose and then hides
  // (caHide), frees (caFree, deferred) or keeps the form.
  void Close();
  bool CloseQuery();
  // A termination request's close: a modal form ends with mrCancel, and neither its
  // OnCloseQuery nor an OnClose answering caNone keeps it open (those are the operator's
  // rules); OnClose still runs. A form that is not modal is left as it is.
  void CloseForTermination();
  // A termination request's close of everything open, however it nests: every modal form
  // closes as above, every box, file dialog and popup menu shown now ends as its Cancel
  // would, and until this is asked again with nothing open no form, box or dialog shows
  // (each gets the answer of nobody, vcl_ui_hook.h). True while anything was open; false,
  // ending that hold, once nothing is.
  static bool CloseAllForTermination();

  // Runs OnCreate once; Application->CreateForm calls it, forms built otherwise call it
  // at the end of their constructor.
  void DoCreate();
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState state);
  // bsNone: no frame and no title; such a window shows without taking the focus (a
  // sample or tip window). fsStayOnTop: above the other windows. Only bsSizeable and
  // bsSizeToolWin forms can be resized by the operator.
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle style);
  // The title bar's buttons: biSystemMenu gives the close box, and with it biMinimize and
  // biMaximize give theirs on a bsSingle or bsSizeable form; a dialog or tool window has
  // at most the close box. While a modal form or box is open no form stays minimised (the
  // windows it blocks take no input, so nothing could bring them back).
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons icons);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle style);
  // Whether code has set the form's Left or Top since it was made.
  bool Placed() const { return placed_; }
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu);
  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* control);
  // A key press as the form dispatches it: a main-menu shortcut first, then Enter and Esc
  // to the Default and Cancel buttons. True when something handled it. Real key presses
  // reach the form through here.
  bool PressShortCut(TShortCut shortCut);
  // Moves the focus to the next control in the Tab walk after current (or before it),
  // round the end; from the start (or the end) when current is null or not on this form.
  // OnExit and OnEnter run as for SetFocus. False when no control can take the focus.
  bool SelectNext(TControl* current, bool forward);
  // The KeyPreview part alone: OnKeyDown sees the key first; true when it used it up. A key
  // that the focused text field uses itself gets only this pass.
  bool PreviewKey(TShortCut shortCut);
  void SetVisible(bool visible) override;
  // With KeyPreview the form sees every key first; without, only keys that reach it while
  // none of its controls is active. A handler that sets Key to 0 has used it up.
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool preview) { keyPreview_ = preview; }

  TNotifyEvent OnCreate;
  TKeyEvent OnKeyDown;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnPaint;
  TNotifyEvent OnResize;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

 protected:
  void PaintWidget(QPainter& painter) override;
  void BoundsChanged() override;
  void VisibleChanged() override;
  int ClientTop() const override;

 private:
  friend class vcl::ControlWidget;
  friend class TControl;
  TCloseAction DoClose();
  void RunModalLoop();
  void EndModal();
  void PlaceForModal();
  // The form a modal form opens on: its owner form when shown, else the main form when
  // shown, else none.
  TForm* OwnerForm();
  void ApplyWindowFlags();
  // Qt::Dialog while modal (the window system keeps only dialogs above their parent), else
  // Qt::Window; a frameless form keeps its own.
  void ApplyWindowType();
  // A form whose border does not size keeps the size its code gives it.
  void HoldSizeToBorder();

  friend class TWinControl;
  AnsiString caption_;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TFormStyle formStyle_ = fsNormal;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  bool placed_ = false;
  TModalResult modalResult_ = mrNone;
  bool modal_ = false;
  bool terminating_ = false;
  bool created_ = false;
  TWindowState windowState_ = wsNormal;
  bool keyPreview_ = false;
  TMainMenu* menu_ = nullptr;
  TWinControl* activeControl_ = nullptr;
};

// The form a control sits on (the control itself for a form), or null.
TForm* GetParentForm(TControl* control);

namespace vcl {
// The controls under root that Tab stops at now, in the order it visits them.
std::vector<TControl*> TabStops(TWinControl* root);
}  // namespace vcl

// A paint box keeps an image of its visible part: the part of its bounds that the client
// areas of all its parents show (a zoomed paint box may be far wider than its window).
// Canvas coordinates are paint-box coordinates; drawing outside the visible part is
// clipped. Code may draw at any time; Repaint erases the image to the parent's colour and
// runs OnPaint at once, Invalidate does so at the next event processing.
class TPaintBox : public TGraphicControl {
 public:
  explicit TPaintBox(TComponent* AOwner);
  ~TPaintBox() override;
  AnsiString ClassName() const override { return "TPaintBox"; }

  void Invalidate() override;
  void Repaint() override;
  // The visible part in paint-box coordinates.
  TRect VisibleRect() const;

  TNotifyEvent OnPaint;

 protected:
  void PaintWidget(QPainter& painter) override;

 private:
  class Surface;
  void Render();
  std::unique_ptr<Surface> surface_;

 public:
  TCanvas* const Canvas;
};

enum TCGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };

// The sample progress gauge. Progress stays within MinValue..MaxValue.
class TCGauge : public TGraphicControl {
 public:
  explicit TCGauge(TComponent* AOwner);
  AnsiString ClassName() const override { return "TCGauge"; }

  TCGaugeKind Kind() const { return kind_; }
  void SetKind(TCGaugeKind kind);
  TColor ForeColor() const { return foreColor_; }
  void SetForeColor(TColor color);
  TColor BackColor() const { return backColor_; }
  void SetBackColor(TColor color);
  bool ShowText() const { return showText_; }
  void SetShowText(bool show);
  int MinValue() const { return minValue_; }
  // EInvalidOperation when the minimum would exceed the maximum or the reverse.
  void SetMinValue(int value);
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int value);
  int Progress() const { return progress_; }
  void SetProgress(int value);
  void AddProgress(int value) { SetProgress(progress_ + value); }
  // 0..100; 0 when the range is empty.
  int PercentDone() const;

 protected:
  void PaintWidget(QPainter& painter) override;

 private:
  TCGaugeKind kind_ = gkHorizontalBar;
  TColor foreColor_ = clBlack;
  TColor backColor_ = clWhite;
  bool showText_ = true;
  int minValue_ = 0;
  int maxValue_ = 100;
  int progress_ = 0;
};

// Calls OnTimer every Interval ms while Enabled (and Interval > 0) on the window thread.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  AnsiString ClassName() const override { return "TTimer"; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned interval);
  // Test hook: runs OnTimer now as an expiry would (only while the timer would run);
  // returns whether it ran.
  bool Fire();

  TNotifyEvent OnTimer;

 private:
  void UpdateTimer();
  std::unique_ptr<QTimer> timer_;
  bool enabled_ = true;
  unsigned interval_ = 1000;
};

using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;

// The two parts of a hint "short|long": the tooltip before the '|', the status-line text
// after it; a hint without '|' is both.
AnsiString GetShortHint(const AnsiString& hint);
AnsiString GetLongHint(const AnsiString& hint);

// The one application object (global Application).
class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* AOwner);
  AnsiString ClassName() const override { return "TApplication"; }

  // Makes the QApplication when there is none.
  void Initialize();
  // Title of the program: caption of ShowMessage and of the exception box. Default: the
  // executable's name without extension.
  AnsiString Title() const;
  void SetTitle(const AnsiString& title) { vcl::SetProgramTitle(title); }
  // The running executable's full path.
  AnsiString ExeName() const;
  TForm* MainForm() const { return mainForm_; }
  void SetMainForm(TForm* form) { mainForm_ = form; }
  // Makes a form owned by the application (the first one becomes the main form) and runs
  // its OnCreate.
  template <typename F>
  void CreateForm(F*& reference) {
    reference = new F(this);
    if (!mainForm_) mainForm_ = reference;
    reference->DoCreate();
  }

  // The status-line hint; a change runs OnHint. The layer sets it to the long hint of the
  // control under the mouse (or of its nearest parent with a hint) and of menu items.
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& hint);
  // Runs OnIdle as the event loop does when it runs out of events; returns Done.
  bool Idle();

  // Handles pending Qt events and window messages, then calls the test callback.
  void ProcessMessages();
  // Runs the event loop until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }

  // A message box through the UI hook; returns IDOK, IDCANCEL, IDYES, ...
  int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags = MB_OK);
  // OnException when set, else ShowException.
  void HandleException(const std::exception& e);
  // The exception box: the message (with a final '.' added as the class library does)
  // under the application title, through the UI hook.
  void ShowException(const std::exception& e);

  TExceptionEvent OnException;
  TNotifyEvent OnHint;
  TIdleEvent OnIdle;

 private:
  AnsiString hint_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
};

class TScreen : public TComponent {
 public:
  explicit TScreen(TComponent* AOwner) : TComponent(AOwner) {}
  AnsiString ClassName() const override { return "TScreen"; }
  // crDefault lets each control show its own cursor; any other overrides them all.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  int Width() const;
  int Height() const;

 private:
  TCursor cursor_ = crDefault;
};

extern TApplication* Application;
extern TScreen* Screen;

// ShowMessage: the text under the application title with an OK button, through the hook.
void ShowMessage(const AnsiString& text);
