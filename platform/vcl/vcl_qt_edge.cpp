// Where the core meets Qt: GBK texts as Qt strings, the one application object of the
// process (made as the widgets layer asks where it is loaded), its event processing, and
// the program's name and title.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_run_gate.h"
#include "platform/win/winencoding.h"
#include "platform/win/winmessage.h"

namespace vcl {
namespace {

void (*gMakeApplication)() = nullptr;
AnsiString gTitle;

// The run gate's own key, on the application so that it comes before every window and
// control: an Esc that the gate takes as the run's stop reaches none of them.
class GateKeys : public QObject {
 public:
  explicit GateKeys(QObject* application) : QObject(application) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    return event->type() == QEvent::KeyPress &&
           static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && StopRunAtEscape();
  }
};

QPointer<GateKeys> gGateKeys;

// Once per application object, wherever it was made.
void WatchGateKeys() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || gGateKeys) return;
  gGateKeys = new GateKeys(app);
  app->installEventFilter(gGateKeys);
}

void MakeQGuiApplication() {
  static int argc = 1;
  static char name[] = "brevix";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);  // lives for the whole process
}

}  // namespace

void SetQtApplicationMaker(void (*make)()) { gMakeApplication = make; }

void EnsureQtApplication() {
  if (!QCoreApplication::instance()) (gMakeApplication ? gMakeApplication : &MakeQGuiApplication)();
  WatchGateKeys();
}

bool Headless() {
  if (QGuiApplication::instance()) return QGuiApplication::platformName() == "offscreen";
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return platform && std::string_view(platform) == "offscreen";
}

void ProcessMessages() {
  WatchGateKeys();
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  win::DispatchPendingMessages();
  RunProcessMessagesCallback();
}

void ProcessMessagesWithoutInput() {
  if (QCoreApplication::instance())
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  win::DispatchPendingMessages();
}

AnsiString ExecutableName() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? win::Utf8ToGbk(std::string_view(path, static_cast<std::size_t>(n))) : AnsiString();
}

AnsiString ProgramTitle() {
  if (!gTitle.empty()) return gTitle;
  const AnsiString name = ExtractFileName(ExecutableName());
  return name.substr(0, name.size() - ExtractFileExt(name).size());
}

void SetProgramTitle(const AnsiString& title) { gTitle = title; }

QString ToQString(const AnsiString& text) { return QString::fromStdString(win::GbkToUtf8(text)); }
AnsiString FromQString(const QString& text) { return win::Utf8ToGbk(text.toStdString()); }

}  // namespace vcl
