// The window's private messages: the status byte on the lamps, mark requests from a
// worker thread and from another program through the local socket, and what the socket
// refuses.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <thread>

#include "markcontrol/serial_control.h"
#include "marking/window_messages.h"
#include "platform/win/winmessage.h"
#include "platform/win/winpath.h"
#include "platform/win/winsocket.h"
#include "tests/markcontrol/device_fixture.h"
#include "tests/markcontrol/watchdog.h"

namespace markcontrol_test {
namespace {

class WindowMessageTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    StartDevice(kDeviceCo2);
    MarkType = 3;  // the direct path: F5 marks without the run dialog
    folder_ = win::ResolvePath(win::ProgramFolder() + "run");
    path_ = folder_ + "/brevix.sock";
  }
  void TearDown() override {
    StopRequestListener();
    win::SetPeerCredentialReader(nullptr);
    win::SetFrameTimeoutForTests(0);
    DeviceTest::TearDown();
  }
  // The window's handle, made on the window thread.
  static HWND Window() { return MainForm->Handle(); }
  // Runs work on another thread, handling what it sends meanwhile.
  static void FromWorker(const std::function<void()>& work) {
    Watchdog watchdog("the request");
    std::atomic<bool> done{false};
    std::thread worker([&] {
      work();
      done = true;
    });
    while (!done) {
      win::DispatchPendingMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    win::DispatchPendingMessages();  // requests from the socket are posted
  }
  // Connects to the listener; -1 when it cannot.
  int Connect() const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    close(fd);
    return -1;
  }
  static std::string Frame(UINT msg, std::int64_t wParam, std::int64_t lParam) {
    std::string frame(20, '\0');
    const std::uint32_t m = msg;
    std::memcpy(frame.data(), &m, 4);
    std::memcpy(frame.data() + 4, &wParam, 8);
    std::memcpy(frame.data() + 12, &lParam, 8);
    return frame;
  }
  static void ExpectLamps(int byte) {
    for (int bit = 0; bit < 8; ++bit) {
      ASSERT_NE(StatusLamp(*MainForm, bit), nullptr);
      EXPECT_EQ(StatusLamp(*MainForm, bit)->Color(), byte & (1 << bit) ? clRed : clLime) << bit;
    }
  }
  std::string folder_, path_;
};

TEST_F(WindowMessageTest, StatusByteLightsTheLampsAndThePrompt) {
  FromWorker([w = Window()] { SendMessage(w, WM_HARDWARE_NOTIFY, kNotifyInputStatus, 5); });
  ExpectLamps(5);
  EXPECT_EQ(StatusLamp(*MainForm, 0)->Caption(), "水泵");
  EXPECT_EQ(StatusLamp(*MainForm, 2)->Caption(), "激光电源");
  EXPECT_EQ(MainForm->PromptText, "当前值5");
  EXPECT_EQ(MainForm->stPrompt->Caption(), "当前值5");
  // A serial byte and any other notice show the prompt again, nothing more.
  MainForm->stPrompt->SetCaption("x");
  SendMessage(MainForm->Handle(), WM_SERIAL_CHAR, 'A', 1);
  EXPECT_EQ(MainForm->stPrompt->Caption(), "当前值5");
  MainForm->stPrompt->SetCaption("x");
  SendMessage(MainForm->Handle(), WM_HARDWARE_NOTIFY, 0, 1);
  EXPECT_EQ(MainForm->stPrompt->Caption(), "当前值5");
  ExpectLamps(5);
}

TEST_F(WindowMessageTest, MarkRequestFromAWorkerMarksAsF5Does) {
  AddSquares(2);
  FromWorker([w = Window()] { SendMessage(w, WM_HARDWARE_NOTIFY, kNotifyMarkRequest, 0); });
  EXPECT_GT(GalvoCount(), 8);
  EXPECT_EQ(MainForm->Panel(StatusPanelMarkCount)->Text(), "1");
  ExpectLaserOffAndParked();
  // A request during a run is refused: nothing is marked.
  testsupport::ClearHardwareRecord();
  MarkingBusy = 1;
  FromWorker([w = Window()] { SendMessage(w, WM_HARDWARE_NOTIFY, kNotifyMarkRequest, 0); });
  MarkingBusy = 0;
  EXPECT_EQ(GalvoCount(), 0);
  EXPECT_EQ(MainForm->Panel(StatusPanelMarkCount)->Text(), "1");
}

#ifdef BREVIX_SEND_PATH
TEST_F(WindowMessageTest, AnotherProgramMarksAndReportsThroughTheSocket) {
  AddSquares(1);
  std::string error;
  ASSERT_TRUE(StartRequestListener(*MainForm, path_, &error)) << error;
  struct stat info;
  ASSERT_EQ(stat(folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  const std::string send = std::string("XDG_RUNTIME_DIR= BREVIX_PROGRAM_DIR='") +
                           win::ResolvePath(win::ProgramFolder()) + "' '" BREVIX_SEND_PATH "' ";
  int status333 = -1, statusMark = -1, statusBad = -1;
  FromWorker([&] {
    status333 = std::system((send + "1025 333 5 >/dev/null").c_str());
    statusMark = std::system((send + "1025 1 0 >/dev/null").c_str());
    statusBad = std::system((send + "1026 1 0 2>/dev/null").c_str());
  });
  EXPECT_EQ(status333, 0);
  EXPECT_EQ(statusMark, 0);
  EXPECT_NE(statusBad, 0) << "only the window's own two messages are taken";
  ExpectLamps(5);
  EXPECT_EQ(MainForm->PromptText, "当前值5");
  EXPECT_GT(GalvoCount(), 4);
  ExpectLaserOffAndParked();
}
#endif

TEST_F(WindowMessageTest, SocketRefusesOtherUsersAndMalformedFrames) {
  ASSERT_TRUE(StartRequestListener(*MainForm, path_, nullptr));
  win::SetPeerCredentialReader([](int, ucred& peer) {
    peer = ucred{1, geteuid() + 1, getegid()};
    return true;
  });
  std::string error;
  FromWorker([&] {
    EXPECT_FALSE(win::SendRequest(path_, WM_HARDWARE_NOTIFY, kNotifyInputStatus, 5, nullptr, &error));
  });
  EXPECT_EQ(error, "the request was refused");
  EXPECT_EQ(MainForm->PromptText, "");
  win::SetPeerCredentialReader(nullptr);
  // A short frame, then a flood of good ones on separate connections: the short one is
  // dropped and every good one is handled in turn.
  FromWorker([&] {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(send(fd, "\x01\x04\0\0\x4d", 5, 0), 5);
    close(fd);
    std::vector<std::thread> senders;
    std::atomic<int> handled{0};
    for (int i = 0; i < 20; ++i)
      senders.emplace_back([&, i] {
        handled += win::SendRequest(path_, WM_HARDWARE_NOTIFY, kNotifyInputStatus, i, nullptr,
                                    nullptr);
      });
    for (std::thread& t : senders) t.join();
    EXPECT_EQ(handled, 20);
  });
  EXPECT_EQ(MainForm->PromptText.substr(0, 6), "当前值");
}

// Regression: a mark request held the socket while the dialog it opened stayed open (other
// requests waited minutes), and a sender that had given up still had its request handled.
TEST_F(WindowMessageTest, SocketAnswersAtOnceAndDropsRequestsWhoseSenderHasGone) {
  ASSERT_TRUE(StartRequestListener(*MainForm, path_, nullptr));
  std::vector<LPARAM> shown;
  MainForm->OnHardwareNotify = [&shown, handler = MainForm->OnHardwareNotify](TMessage& m) {
    shown.push_back(m.LParam);
    handler(m);
  };
  // Answered while the window thread handles nothing: the request waits in its queue.
  Watchdog watchdog("the socket");
  LRESULT result = -1;
  std::string error;
  std::thread([&] {
    EXPECT_TRUE(win::SendRequest(path_, WM_HARDWARE_NOTIFY, kNotifyInputStatus, 6, &result,
                                 &error)) << error;
  }).join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(MainForm->PromptText, "");
  win::DispatchPendingMessages();
  EXPECT_EQ(MainForm->PromptText, "当前值6");
  // A frame whose sender closed before it could be answered is never handed on: the
  // listener is held at the connection's credentials until the sender has gone.
  std::atomic<bool> gone{false};
  win::SetPeerCredentialReader([&gone](int, ucred& peer) {
    while (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    peer = ucred{getpid(), geteuid(), getegid()};
    return true;
  });
  const int fd = Connect();
  ASSERT_GE(fd, 0);
  const std::string frame = Frame(WM_HARDWARE_NOTIFY, kNotifyInputStatus, 7);
  ASSERT_EQ(send(fd, frame.data(), frame.size(), 0), 20);
  close(fd);
  gone = true;
  // A request after it is handled, so the listener has dealt with the first one by then.
  FromWorker([&] {
    EXPECT_TRUE(win::SendRequest(path_, WM_HARDWARE_NOTIFY, kNotifyInputStatus, 8, nullptr,
                                 nullptr));
  });
  EXPECT_EQ(MainForm->PromptText, "当前值8");
  EXPECT_EQ(shown, (std::vector<LPARAM>{6, 8})) << "7 was dropped";
}

// Regression: a client sending one byte every 1.5 s held the listener for every other request
// (each wait was bounded, not the frame) and kept the process alive 60 s after Exit.
// The frame limit is made a minute long here, so a listener that waited for the slow client
// would take that minute; the bounds below are far from both the work and the limit.
TEST_F(WindowMessageTest, TricklingClientNeitherBlocksOthersNorDelaysTheStop) {
  using std::chrono::steady_clock;
  const auto longLimit = std::chrono::seconds(60);
  win::SetFrameTimeoutForTests(60000);
  ASSERT_TRUE(StartRequestListener(*MainForm, path_, nullptr));
  Watchdog watchdog("the socket", std::chrono::seconds(120));
  const int slow = Connect();
  ASSERT_GE(slow, 0);
  ASSERT_EQ(send(slow, "\x01", 1, 0), 1);
  const auto start = steady_clock::now();
  FromWorker([&] {
    EXPECT_TRUE(win::SendRequest(path_, WM_HARDWARE_NOTIFY, kNotifyInputStatus, 9, nullptr,
                                 nullptr));
  });
  EXPECT_LT(steady_clock::now() - start, longLimit / 3);
  EXPECT_EQ(MainForm->PromptText, "当前值9");
  // Bytes that keep coming do not keep a frame alive past its limit (a short one here).
  win::SetFrameTimeoutForTests(200);
  const int trickle = Connect();
  ASSERT_GE(trickle, 0);
  bool closed = false;
  for (int i = 0; i < 50 && !closed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    closed = send(trickle, "\x01", 1, MSG_NOSIGNAL) != 1;
  }
  char byte;
  const ssize_t got = recv(trickle, &byte, 1, MSG_DONTWAIT);
  EXPECT_TRUE(closed || got == 0 || (got < 0 && errno != EAGAIN)) << "closed by the listener";
  win::SetFrameTimeoutForTests(60000);
  const int idle = Connect();
  ASSERT_GE(idle, 0);
  const auto stop = steady_clock::now();
  StopRequestListener();
  EXPECT_LT(steady_clock::now() - stop, longLimit / 3);
  close(idle);
  close(trickle);
  close(slow);
}

TEST_F(WindowMessageTest, ListenerNeedsAPrivateFolder) {
  ASSERT_EQ(mkdir(folder_.c_str(), 0755), 0);
  std::string error;
  EXPECT_FALSE(StartRequestListener(*MainForm, path_, &error));
  EXPECT_NE(error.find("not a private folder"), std::string::npos) << error;
  chmod(folder_.c_str(), 0700);
  EXPECT_TRUE(StartRequestListener(*MainForm, path_, &error)) << error;
  win::MessageListener second;
  EXPECT_FALSE(second.Start(MainForm->Handle(), {WM_HARDWARE_NOTIFY}, path_))
      << "a running listener keeps its socket";
}

}  // namespace
}  // namespace markcontrol_test
