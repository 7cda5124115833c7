// Forms with their modal loop, the application object and the screen.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "platform/vcl/vcl_qt.h"
#include "platform/win/winencoding.h"
#include "platform/win/winmessage.h"

TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

// ---- TForm ------------------------------------------------------------------------------

namespace {
// The modal forms open now, the innermost last. Each blocks the windows shown before it.
std::vector<TForm*> gModalForms;
}  // namespace

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner, vcl::MakeWidget()) {
  Widget()->setParent(nullptr, Qt::Window);
  SetVisible(false);
  SetBounds(0, 0, 400, 300);
  SetCaption("");
}

TForm::~TForm() {
  gModalForms.erase(std::remove(gModalForms.begin(), gModalForms.end(), this), gModalForms.end());
  if (menu_) menu_->AttachTo(nullptr);
  if (Application->MainForm() == this) Application->SetMainForm(nullptr);
}

void TForm::DoCreate() {
  if (created_) return;
  created_ = true;
  if (OnCreate) OnCreate(this);
}

namespace {

// The work area of the primary screen: what a maximised window gets before the window
// manager has answered (offscreen and under Xvfb it may never answer).
QRect AvailableScreen() {
  const QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

void TForm::SetWindowState(TWindowState state) {
  windowState_ = state;
  if (!Visible()) return;
  if (state == wsMaximized) Widget()->showMaximized();
  else if (state == wsMinimized) Widget()->showMinimized();
  else Widget()->showNormal();
}

void TForm::SetMenu(TMainMenu* menu) {
  if (menu_) menu_->AttachTo(nullptr);
  menu_ = menu;
  if (menu_) menu_->AttachTo(Widget());
  ClientTopChanged();
}

int TForm::ClientTop() const { return menu_ ? menu_->BarHeight() : 0; }

void TForm::SetActiveControl(TWinControl* control) {
  if (control == activeControl_) return;
  TWinControl* old = activeControl_;
  activeControl_ = control;
  if (old && old->OnExit) old->OnExit(old);
  if (control && activeControl_ == control) {
    if (Widget()->isVisible()) control->Widget()->setFocus();
    if (control->OnEnter) control->OnEnter(control);
  }
}

namespace {

// The first visible, enabled button under parent for which pick says yes.
TButton* FindButton(TWinControl* parent, bool (*pick)(const TButton*)) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (!c->Visible() || !c->Enabled()) continue;
    if (auto* button = dynamic_cast<TButton*>(c); button && pick(button)) return button;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (TButton* found = FindButton(w, pick)) return found;
  }
  return nullptr;
}

}  // namespace

bool TForm::PreviewKey(TShortCut shortCut) {
  if (!Enabled() || !OnKeyDown || !(keyPreview_ || !activeControl_)) return false;
  // During a run the form's handler sees only the keys that stop it; any other goes on as
  // if the form had no handler.
  if (!vcl::CommandMayRun(Name(), ShortCutToText(shortCut))) return false;
  WORD key = shortCut & 0x1FFF;
  TShiftState shift;
  if (shortCut & 0x2000) shift << ssShift;
  if (shortCut & 0x4000) shift << ssCtrl;
  if (shortCut & 0x8000) shift << ssAlt;
  OnKeyDown(this, key, shift);
  return key == 0;
}

bool TForm::PressShortCut(TShortCut shortCut) {
  if (!Enabled()) return false;
  if (PreviewKey(shortCut)) return true;
  if (menu_ && menu_->IsShortCut(shortCut)) return true;
  TButton* button = nullptr;
  if (shortCut == VK_RETURN) button = FindButton(this, [](const TButton* b) { return b->Default(); });
  if (shortCut == VK_ESCAPE) button = FindButton(this, [](const TButton* b) { return b->Cancel(); });
  if (!button) return false;
  button->Click();
  return true;
}

void TForm::SetCaption(const AnsiString& caption) {
  caption_ = caption;
  // Qt titles a window with an empty title after the program; a blank keeps it empty.
  Widget()->setWindowTitle(caption.empty() ? QStringLiteral(" ") : vcl::ToQString(caption));
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  borderStyle_ = style;
  ApplyWindowFlags();
}

void TForm::SetFormStyle(TFormStyle style) {
  formStyle_ = style;
  ApplyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
  borderIcons_ = icons;
  ApplyWindowFlags();
}

namespace {

// The title bar the class library gives a border and its icons: the close box with the
// system menu, the minimise and maximise boxes only beside it and never on a dialog or
// tool window. Asked for button by button, so the window system shows no others.
Qt::WindowFlags WindowFlagsFor(Qt::WindowType type, TFormBorderStyle style, TBorderIcons icons,
                               TFormStyle formStyle) {
  Qt::WindowFlags flags = type | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (style == bsNone) flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
  const bool boxes = style == bsSingle || style == bsSizeable;
  if (style != bsNone && icons.Contains(biSystemMenu)) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (boxes && icons.Contains(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
    if (boxes && icons.Contains(biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
  }
  if (formStyle == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

}  // namespace

void TForm::ApplyWindowFlags() {
  QWidget* w = Widget();
  if (Parent()) return;
  const bool shown = w->isVisible();
  // A modal form is a dialog: the window system keeps only dialogs above their parent.
  w->setWindowFlags(WindowFlagsFor(modal_ ? Qt::Dialog : Qt::Window, borderStyle_, borderIcons_, formStyle_));
  // A frameless window is a sample or tip: shown beside the active window, never taking
  // the focus from it.
  w->setAttribute(Qt::WA_ShowWithoutActivating, borderStyle_ == bsNone);
  if (borderStyle_ == bsNone) w->setFocusPolicy(Qt::NoFocus);
  HoldSizeToBorder();
  w->setGeometry(Left(), Top(), std::max(Width(), 0), std::max(Height(), 0));
  if (shown) w->show();
}

void TForm::ApplyWindowType() {
  QWidget* w = Widget();
  if (Parent() || borderStyle_ == bsNone) return;  // a frameless tool window stays one
  const Qt::WindowType type = modal_ ? Qt::Dialog : Qt::Window;
  if (w->windowType() == type) return;
  w->setWindowFlags(WindowFlagsFor(type, borderStyle_, borderIcons_, formStyle_));
  w->setGeometry(Left(), Top(), std::max(Width(), 0), std::max(Height(), 0));
}

void TForm::HoldSizeToBorder() {
  QWidget* w = Widget();
  const bool sizes = Parent() || borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin || borderStyle_ == bsNone;
  const QSize least = sizes ? QSize(0, 0) : QSize(std::max(Width(), 0), std::max(Height(), 0));
  const QSize most = sizes ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : least;
  if (w->minimumSize() == least && w->maximumSize() == most) return;
  w->setMinimumSize(0, 0);
  w->setMaximumSize(most);
  w->setMinimumSize(least);
}

void vcl::UndoMinimiseWhileModal(QWidget* window) {
  if (!window->isMinimized() || !QApplication::activeModalWidget()) return;
  QPointer<QWidget> w(window);
  QTimer::singleShot(0, w, [w] {
    if (w && w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  });
}

void TForm::PaintWidget(QPainter& painter) {
  painter.fillRect(0, 0, Width(), Height(), vcl::ToQColor(Color()));
  if (OnPaint) OnPaint(this);
}

void TForm::BoundsChanged() {
  if (menu_) menu_->FitTo(Width());
  if (OnResize) OnResize(this);
}

void TForm::VisibleChanged() {
  // A maximised form has its full size before its show handlers run; only here, since
  // forcing it again on every resize would fight the window manager's own frame.
  if (Visible() && windowState_ == wsMaximized) {
    const QRect area = AvailableScreen();
    SetBounds(area.x(), area.y(), area.width(), area.height());
  }
  if (Visible() && windowState_ != wsNormal) SetWindowState(windowState_);
  // The control made active before the form showed takes the focus, else the first of its
  // Tab walk, not the first one Qt would give it to. A frameless window takes none.
  if (Visible() && activeControl_ && activeControl_->CanFocus()) activeControl_->Widget()->setFocus();
  else if (Visible() && !Parent() && borderStyle_ != bsNone) SelectNext(nullptr, true);
  if (Visible() && OnShow) OnShow(this);
  if (!Visible() && OnHide) OnHide(this);
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

TCloseAction TForm::DoClose() {
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  return action;
}

void TForm::Close() {
  if (modal_) {
    // Asked during a run of the form (from a message its run handles), the close stops the
    // run; the modal loop closes the form once the handler that runs it has returned.
    modalResult_ = mrCancel;
    vcl::StopRunForClose();
    return;
  }
  if (!CloseQuery()) return;
  const TCloseAction action = DoClose();
  if (action == caNone) return;
  if (action == caMinimize) {
    Widget()->showMinimized();
    return;
  }
  Hide();
  if (Application->MainForm() == this) Application->Terminate();
  if (action == caFree) {
    // Freed once the handler that closed it has returned.
    QPointer<QWidget> alive(Widget());
    QMetaObject::invokeMethod(qApp, [alive, this] { if (alive) delete this; }, Qt::QueuedConnection);
  }
}

void TForm::CloseForTermination() {
  if (!modal_) return;
  terminating_ = true;
  modalResult_ = mrCancel;
}

bool TForm::CloseAllForTermination() {
  // Each form's flag is read by its own loop only, which waits inside the loop of whatever
  // it shows: the boxes and dialogs end first, then the forms' loops, innermost first.
  for (TForm* form : gModalForms) form->CloseForTermination();
  const bool open = !gModalForms.empty() || vcl::InteractionsShowing() > 0;
  vcl::HoldInteractionsForTermination(open);
  if (open) vcl::CloseRealDialogsForTermination();
  return open;
}

void TForm::RunModalLoop() {
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    win::DispatchPendingMessages();
    if (terminating_) {
      modalResult_ = mrCancel;
      DoClose();
      break;
    }
    if (modalResult_ == mrNone) continue;
    if (!CloseQuery()) {
      modalResult_ = mrNone;
      continue;
    }
    if (DoClose() == caNone) {
      modalResult_ = mrNone;
      continue;
    }
    break;
  }
}

namespace {

// The window manager's frame of a window: what Qt knows of it once a window has been
// framed, else a usual frame (a title bar and a thin border).
QMargins FrameOf(const QWidget* window) {
  const QWidget* main = Application->MainForm() ? Application->MainForm()->Widget() : nullptr;
  for (const QWidget* w : {window, main}) {
    if (!w || !w->isVisible()) continue;
    const QRect frame = w->frameGeometry(), client = w->geometry();
    if (frame != client)
      return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                      frame.right() - client.right(), frame.bottom() - client.bottom());
  }
  return QMargins(4, 30, 4, 4);
}

}  // namespace

TForm* TForm::OwnerForm() {
  TForm* owner = dynamic_cast<TForm*>(Owner());
  if (!owner || owner == this || !owner->Visible()) owner = Application->MainForm();
  if (owner == this || (owner && !owner->Visible())) owner = nullptr;
  return owner;
}

void TForm::PlaceForModal() {
  if (Parent()) return;
  const QRect area = AvailableScreen();
  const QMargins frame = borderStyle_ == bsNone ? QMargins() : FrameOf(Widget());
  int left = Left(), top = Top();
  if (!placed_) {
    const TForm* owner = OwnerForm();
    const QRect around = owner ? QRect(owner->Left(), owner->Top(), owner->Width(), owner->Height()) : area;
    left = around.left() + (around.width() - Width()) / 2;
    top = around.top() + (around.height() - Height()) / 2;
  }
  // Wholly on the screen with its frame; a form larger than the screen keeps its title bar.
  left = std::max(std::min(left, area.right() + 1 - frame.right() - Width()), area.left() + frame.left());
  top = std::max(std::min(top, area.bottom() + 1 - frame.bottom() - Height()), area.top() + frame.top());
  const bool placed = placed_;
  SetBounds(left, top, Width(), Height());
  placed_ = placed;
}

namespace {

// The window manager keeps a window above its transient parent and raises the two
// together; Qt lets a window blocked by a modal one through only when it is a transient
// child of that one.
void SetTransientParent(QWidget* window, const TForm* parent) {
  if (!window->isWindow()) return;  // a form placed on a parent has no window of its own
  window->winId();  // the native window exists from here on
  QWindow* above = parent ? parent->Widget()->windowHandle() : nullptr;
  if (window->windowHandle() && above != window->windowHandle()) window->windowHandle()->setTransientParent(above);
}

}  // namespace

TForm* TForm::InnermostModalForm() { return gModalForms.empty() ? nullptr : gModalForms.back(); }

void TForm::SetVisible(bool visible) {
  // A window shown while a modal form is open stays above that form and takes input, as
  // the windows it opens do.
  if (visible && !Parent() && !modal_ && !Widget()->isVisible() && !gModalForms.empty())
    SetTransientParent(Widget(), gModalForms.back());
  TWinControl::SetVisible(visible);
}

TModalResult TForm::ShowModal() {
  vcl::UiRequest request;
  request.kind = vcl::UiKind::ShowModal;
  request.caption = caption_;
  request.text = Name();
  request.component = this;
  // Refused by the hook (the laser on, a termination under way), the form does not show
  // either.
  if (vcl::UiRefusedNow() || vcl::InteractionsHeldForTermination())
    return modalResult_ = vcl::ShowUi(request);
  modalResult_ = mrNone;
  terminating_ = false;
  modal_ = true;
  vcl::CancelMouseMode();
  PlaceForModal();
  // Qt blocks the other windows only for a window that shows as modal: a form already on
  // the screen shows again.
  QWidget* window = Widget();
  if (window->isVisible()) window->hide();
  ApplyWindowType();
  TForm* above = InnermostModalForm();
  SetTransientParent(window, above ? above : OwnerForm());
  window->setWindowModality(Qt::ApplicationModal);
  gModalForms.push_back(this);
  bool real = false;
  request.real = [this, &real] {
    real = true;
    RunModalLoop();
    return modalResult_;
  };
  try {
    Show();
    if (OnActivate) OnActivate(this);
    const int result = vcl::ShowUi(request);
    if (modalResult_ == mrNone) modalResult_ = result;
    if (!real) DoClose();  // a scripted answer closes the form as the loop would
  } catch (...) {
    EndModal();
    throw;
  }
  EndModal();
  return modalResult_;
}

void TForm::EndModal() {
  gModalForms.erase(std::remove(gModalForms.begin(), gModalForms.end(), this), gModalForms.end());
  modal_ = false;
  terminating_ = false;
  Hide();
  Widget()->setWindowModality(Qt::NonModal);
  SetTransientParent(Widget(), nullptr);
  ApplyWindowType();
}

// ---- TApplication -----------------------------------------------------------------------

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

void TApplication::Initialize() {
  vcl::EnsureQtApplication();
  static bool hooked = false;
  if (hooked) return;
  hooked = true;
  // A click or Tab into a control makes it the active control of its form, with OnExit
  // and OnEnter, as SetFocus does.
  QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
    auto* control = dynamic_cast<TWinControl*>(vcl::ControlOf(now));
    TForm* form = GetParentForm(control);
    if (!control || !form || form == control || form->ActiveControl() == control) return;
    vcl::RunHandler([form, control] { form->SetActiveControl(control); });
  });
  // A message queued from any thread wakes the event loop, which dispatches it. One wake-up
  // waiting in the loop serves every message queued before it runs: a flood of requests
  // costs the loop one event, not one each.
  static std::atomic<bool> wakePending{false};
  win::SetMessageWakeHook([] {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || wakePending.exchange(true)) return;
    QMetaObject::invokeMethod(app, [] {
      wakePending = false;
      win::DispatchPendingMessages();
    }, Qt::QueuedConnection);
  });
}

AnsiString TApplication::ExeName() const { return vcl::ExecutableName(); }

AnsiString TApplication::Title() const { return vcl::ProgramTitle(); }

void TApplication::ProcessMessages() { vcl::ProcessMessages(); }

void TApplication::SetHint(const AnsiString& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  if (OnHint) OnHint(this);
}

bool TApplication::Idle() {
  bool done = true;
  if (OnIdle) vcl::RunHandler([&] { OnIdle(this, done); });
  return done;
}

void TApplication::Run() {
  Initialize();
  terminated_ = false;
  // OnIdle runs each time the loop runs out of events; Done false asks for another run.
  static bool idleHooked = false;
  if (!idleHooked) {
    idleHooked = true;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp, [this] {
      if (!terminated_ && !Idle()) QTimer::singleShot(0, qApp, [] {});
    });
  }
  if (mainForm_ && !mainForm_->Visible()) mainForm_->Show();
  if (!terminated_) QApplication::exec();
}

void TApplication::Terminate() {
  terminated_ = true;
  if (QCoreApplication::instance()) QCoreApplication::quit();
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags) {
  return vcl::MessageBox(text, caption, flags);
}

void TApplication::HandleException(const std::exception& e) {
  if (OnException) {
    if (const auto* ve = dynamic_cast<const Exception*>(&e)) {
      OnException(this, *ve);
    } else {
      OnException(this, Exception(e.what()));
    }
    return;
  }
  ShowException(e);
}

void TApplication::ShowException(const std::exception& e) {
  AnsiString message = e.what();
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  vcl::UiRequest request;
  request.kind = vcl::UiKind::Exception;
  request.caption = Title();
  request.text = message;
  request.flags = MB_OK | MB_ICONSTOP;
  vcl::ShowUi(request);
}

void ShowMessage(const AnsiString& text) { vcl::ShowMessage(text); }

// ---- TScreen ----------------------------------------------------------------------------

void TScreen::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  const bool had = cursor_ != crDefault;
  cursor_ = cursor;
  if (!QGuiApplication::instance()) return;
  if (had) QGuiApplication::restoreOverrideCursor();
  if (cursor_ == crHourGlass) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  else if (cursor_ != crDefault) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
}

int TScreen::Width() const {
  const QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  return s ? s->geometry().width() : 1024;
}

int TScreen::Height() const {
  const QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  return s ? s->geometry().height() : 768;
}
