// The window's private messages: the status byte on the lamps, mark requests from a
// worker thread and from another program through the local socket, and what the socket
// refuses.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTimer>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <thread>
#include <tuple>

#include "markcontrol/serial_control.h"
#include "marking/serial_port.h"
#include "marking/window_messages.h"
#include "platform/win/winmessage.h"
#include "platform/win/winpath.h"
#include "platform/win/winsocket.h"
#include "tests/markcontrol/device_fixture.h"
#include "tests/markcontrol/watchdog.h"
#include "tests/support/device_kinds.h"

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
// The frame limit is made an hour long here, so a listener that waited for the slow client
// would leave the request unanswered (its sender gives up) and the stop hanging (the
// watchdog ends it).
TEST_F(WindowMessageTest, TricklingClientNeitherBlocksOthersNorDelaysTheStop) {
  constexpr std::int64_t kHour = 3'600'000;
  win::SetFrameTimeoutForTests(kHour);
  ASSERT_TRUE(StartRequestListener(*MainForm, path_, nullptr));
  Watchdog watchdog("the socket");
  const int slow = Connect();
  ASSERT_GE(slow, 0);
  ASSERT_EQ(send(slow, "\x01", 1, 0), 1);
  FromWorker([&] {
    std::string error;
    EXPECT_TRUE(win::SendRequest(path_, WM_HARDWARE_NOTIFY, kNotifyInputStatus, 9, nullptr,
                                 &error)) << error;
  });
  EXPECT_EQ(MainForm->PromptText, "当前值9");
  // Bytes that keep coming do not keep a frame alive past its limit (a short one here):
  // bytes for far longer than the limit, however slowly the machine runs.
  win::SetFrameTimeoutForTests(200);
  const int trickle = Connect();
  ASSERT_GE(trickle, 0);
  bool closed = false;
  for (int i = 0; i < 600 && !closed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A full buffer (a listener that reads nothing) is not a close.
    const ssize_t sent = send(trickle, "\x01", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    closed = sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK;
  }
  char byte;
  const ssize_t got = recv(trickle, &byte, 1, MSG_DONTWAIT);
  EXPECT_TRUE(closed || got == 0 || (got < 0 && errno != EAGAIN)) << "closed by the listener";
  win::SetFrameTimeoutForTests(kHour);
  const int idle = Connect();
  ASSERT_GE(idle, 0);
  StopRequestListener();
  close(idle);
  close(trickle);
  close(slow);
}

// Regression: a start was allowed once the program's end was asked: a pedal press, or a mark
// request from another program (brevix-send), in a wait that a termination cut short marked
// once the wait had ended, before the close the termination had asked for. Both reach the
// window and are refused; it closes without marking.
TEST_F(WindowMessageTest, NothingMarksOnceTheProgramsEndIsAsked) {
  static std::string socketPath;
  socketPath = path_;
  for (const bool pedal : {true, false}) {
    SCOPED_TRACE(pedal ? "pedal" : "brevix-send");
    DeviceTest::TearDown();
    ResetMarkingRunForTests();  // the round before ended the program
    StartDevice(kDeviceFiber, 0, "PedalEnabled=5\n");
    AddSquares(1);
    MarkType = 3;
    PedalLatch = 0;
    ASSERT_TRUE(MainForm->timSystem->Enabled());
    if (!pedal) {
      ASSERT_TRUE(StartRequestListener(*MainForm, path_, nullptr));
    }
    int requests = 0;
    MainForm->OnHardwareNotify = [&requests, shown = MainForm->OnHardwareNotify](TMessage& m) {
      requests += m.WParam == kNotifyMarkRequest;
      shown(m);
    };
    const int before = LaserOnTotTimes;
    testsupport::ClearHardwareRecord();
    // 300 ms into the wake's wait the pedal goes down and the system timer polls it, or a
    // request comes through the socket; then the termination's close request.
    win::SetVirtualClockAlarm(
        win::PerfCounter() + 300 * (win::kPerfFrequency / 1000),
        [](void* pedal) {
          if (pedal) {
            testsupport::SetPortInput(1);
            QTimer::singleShot(0, [] { MainForm->timSystem->Fire(); });
          } else {
            std::thread([] {
              EXPECT_TRUE(win::SendRequest(socketPath, WM_HARDWARE_NOTIFY, kNotifyMarkRequest, 0,
                                           nullptr, nullptr));
            }).join();
          }
          QTimer::singleShot(0, [] { MainForm->Close(); });
        },
        pedal ? MainForm : nullptr);
    ClickOn(MainForm->Button("spbtnWorkMode"));
    win::SetVirtualClockAlarm(0, nullptr, nullptr);
    vcl::ProcessMessages();  // what the wait kept, then the close
    EXPECT_EQ(requests, 1) << "the request did not reach the window";
    EXPECT_FALSE(MainForm->Visible());
    EXPECT_EQ(LaserOnTotTimes, before);
    EXPECT_EQ(GalvoCount(), 0) << testsupport::Describe(Events());
    EXPECT_EQ(LaserIsOn, 0);
    StopRequestListener();
    testsupport::SetPortInput(0);
  }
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

// Regression: the step-list run handled every pending message after each mark run with the
// laser still on, so a flood of requests from other programs or the serial port held the
// beam on one point. They wait until the laser is off, and none is lost or reordered.
enum class RequestRoad { RunDialog, Direct };

class RequestsDuringARunTest : public DeviceTest,
                               public testing::WithParamInterface<std::tuple<int, RequestRoad>> {
 protected:
  static int Device() { return std::get<0>(GetParam()); }
  struct Handled {
    LPARAM value;
    std::int64_t tick;
    bool laserOn;
  };
  void SetUp() override {
    DeviceTest::SetUp();
    StartDevice(Device());
    MarkType = 1;
    SleepUpDelay = 0;
    if (Device() == kDeviceCo2) {  // without power the CO2 source puts out no pulse train
      CParameterArray& pens = *LayerMarks[CurrentLayer]->Pens;
      pens.SetFloat(ActiveLaserSource().Limits().power.key, 50);
      ASSERT_TRUE(pens.SaveToIni("", 1));
    }
    path_ = win::ResolvePath(win::ProgramFolder() + "run") + "/brevix.sock";
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    win::SetSerialDevicePath(3, ptsname(master_));
    MainForm->OnHardwareNotify = [this, shown = MainForm->OnHardwareNotify](TMessage& m) {
      status_.push_back({m.LParam, win::PerfCounter(), LaserIsOn != 0});
      shown(m);
    };
    MainForm->OnSerialChar = [this](TMessage& m) {
      serial_.push_back({static_cast<LPARAM>(m.WParam), win::PerfCounter(), LaserIsOn != 0});
    };
  }
  void TearDown() override {
    StopRequestListener();
    if (master_ >= 0) close(master_);
    win::SetSerialDevicePath(3, "/dev/ttyS2");
    DeviceTest::TearDown();
  }
  // The laser's state at tick as the record shows it: the CO2 source switches by its pulse
  // train (the idle train's pulse is 2 counts long), the others by their laser output.
  static bool LaserOnAt(const std::vector<HwEvent>& events, std::int64_t tick) {
    bool on = false;
    for (const HwEvent& e : events) {
      if (e.tick > tick) break;
      if (Device() == kDeviceCo2) {
        if (e.kind == HwKind::TimerCounter && e.id == 1) on = e.value != 2;
        continue;
      }
      if (e.kind == HwKind::LaserOn) on = true;
      if (e.kind == HwKind::LaserOff) on = false;
      if (e.kind == HwKind::ControlHigh && !(e.word & 0x0200)) on = false;
    }
    return on;
  }
  std::string path_;
  int master_ = -1;
  std::vector<Handled> status_, serial_;
};

TEST_P(RequestsDuringARunTest, WaitUntilTheLaserIsOffAndAreAllHandledInOrder) {
  Watchdog watchdog("the requests during a run");
  AddSquares(3);
  markrun::Engine()->BuildSegments(ActiveDocument);
  std::string error;
  ASSERT_TRUE(StartRequestListener(*MainForm, path_, &error)) << error;
  TSerialPort port;
  ASSERT_TRUE(port.Open(MainForm->Handle(), 3, 19200, 'N', 8, 1, EV_RXCHAR | EV_CTS, 512));
  ASSERT_TRUE(port.StartThread());
  const std::string bytes = "abcdef";
  constexpr int kRequests = 3;
  testsupport::ClearHardwareRecord();
  // Each message handling with the laser on queues the next request (one is in the window's
  // queue once its sender is answered), so a road that handles messages twice with the laser
  // on would handle one then; the serial bytes are written at the first. The serial thread
  // hands them on one at a time, and the run gives it real time to do so meanwhile.
  int laserOnPumps = 0, requested = 0;
  vcl::SetProcessMessagesCallback([&] {
    if (!LaserIsOn) return;
    if (laserOnPumps++ == 0) {
      ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    if (requested < kRequests) {
      std::thread([&] {
        EXPECT_TRUE(win::SendRequest(path_, WM_HARDWARE_NOTIFY, kNotifyInputStatus, requested++,
                                     nullptr, nullptr));
      }).join();
    }
    if (laserOnPumps < 40) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  if (std::get<1>(GetParam()) == RequestRoad::RunDialog) {
    Tmark_Form1 form(MainForm);
    form.CountLimit = 1;
    form.bStartClick(&form);
    EXPECT_EQ(form.PieceCounter, 1);
  } else {
    Button2Click(*MainForm, MainForm);  // the direct path of the mark command
  }
  vcl::SetProcessMessagesCallback(nullptr);
  ASSERT_EQ(requested, kRequests) << "the run handled messages with the laser on too rarely";
  const std::int64_t runEnd = win::PerfCounter();
  // What is left is the event loop's once the run has ended.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((status_.size() < kRequests || serial_.size() < bytes.size()) &&
         std::chrono::steady_clock::now() < until) {
    win::DispatchPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  port.Close();
  const std::vector<HwEvent> events = Events();
  std::vector<LPARAM> statusOrder, serialOrder;
  for (const auto* list : {&status_, &serial_})
    for (const Handled& h : *list) {
      EXPECT_FALSE(h.laserOn) << "request " << h.value << " handled with the laser on";
      EXPECT_FALSE(LaserOnAt(events, h.tick)) << "request " << h.value << " at " << h.tick;
      (list == &status_ ? statusOrder : serialOrder).push_back(h.value);
    }
  EXPECT_EQ(statusOrder, (std::vector<LPARAM>{0, 1, 2}));
  EXPECT_EQ(serialOrder, (std::vector<LPARAM>(bytes.begin(), bytes.end())));
  ASSERT_FALSE(status_.empty());
  EXPECT_LT(status_.front().tick, runEnd) << "a request waits for the laser, not for the run";
  ExpectLaserOffAndParked();
}

std::string DeviceAndRoadName(const testing::TestParamInfo<std::tuple<int, RequestRoad>>& info) {
  return std::string(LaserSourceOf(static_cast<BYTE>(std::get<0>(info.param))).ShortName()) +
         (std::get<1>(info.param) == RequestRoad::RunDialog ? "RunDialog" : "Direct");
}

INSTANTIATE_TEST_SUITE_P(EveryDeviceAndRoad, RequestsDuringARunTest,
                         testing::Combine(testing::ValuesIn(testsupport::EveryDeviceType()),
                                          testing::Values(RequestRoad::RunDialog, RequestRoad::Direct)),
                         DeviceAndRoadName);

}  // namespace
}  // namespace markcontrol_test
