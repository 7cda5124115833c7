// Where the core meets Qt: GBK texts as Qt strings, the one application object of the
// process (made as the widgets layer asks where it is loaded), its event processing, and
// the program's name and title.
#include <QGuiApplication>
#include <QKeyEvent>

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/vcl/vcl_internal.h"
#include "platform/win/winencoding.h"
#include "platform/win/winmessage.h"

namespace vcl {
namespace {

void (*gMakeApplication)() = nullptr;
AnsiString gTitle;

// Takes the key-downs of Esc out of the events it sees while it is installed.
class EscapeTaker : public QObject {
 public:
  bool taken = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    taken = true;
    return true;
  }
};

void MakeQGuiApplication() {
  static int argc = 1;
  static char name[] = "brevix";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);  // lives for the whole process
}

}  // namespace

void SetQtApplicationMaker(void (*make)()) { gMakeApplication = make; }

void EnsureQtApplication() {
  if (QCoreApplication::instance()) return;
  (gMakeApplication ? gMakeApplication : &MakeQGuiApplication)();
}

bool Headless() {
  if (QGuiApplication::instance()) return QGuiApplication::platformName() == "offscreen";
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return platform && std::string_view(platform) == "offscreen";
}

void ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  win::DispatchPendingMessages();
  RunProcessMessagesCallback();
}

void ProcessMessagesWithoutInput() {
  if (QCoreApplication::instance())
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  win::DispatchPendingMessages();
}

bool ProcessMessagesTakingEscape() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    ProcessMessages();
    return false;
  }
  EscapeTaker taker;
  app->installEventFilter(&taker);
  struct Removed {
    QCoreApplication* app;
    EscapeTaker* taker;
    ~Removed() { app->removeEventFilter(taker); }
  } removed{app, &taker};
  ProcessMessages();
  return taker.taken;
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
