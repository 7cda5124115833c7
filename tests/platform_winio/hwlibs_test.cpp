// What both libraries share: calls from several threads, the hardware log file, and the
// exported names.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/win/winclock.h"
#include "platform/win/winlib.h"
#include "platform/winio/sim_recorder.h"
#include "tests/platform_winio/sim_libraries.h"
#include "tests/support/hwtrace.h"
#include "tests/support/program_folder.h"

namespace testsupport {
namespace {

// Each thread's entries come out complete and in its own order; ticks rise along the record.
template <class Entry, class Key>
void ExpectThreadOrder(const std::vector<Entry>& record, Key key, unsigned thread, int calls) {
  std::int64_t last = 0;
  int count = 0;
  for (const Entry& e : record) {
    EXPECT_GT(e.tick, last);
    last = e.tick;
    if (key(e) != thread) continue;
    ASSERT_EQ(e.value, static_cast<std::uint32_t>(count & 0xFF)) << "thread " << thread;
    ++count;
  }
  EXPECT_EQ(count, calls) << "thread " << thread;
}

TEST(HardwareLibraries, ThreadsLoseNoRecord) {
  ResetHardware();
  win::UseVirtualClock(1);
  ASSERT_EQ(Card().registerCard(1, 0), 0);
  ClearHardwareRecord();
  constexpr int kCalls = 20'000;
  const auto ports = [](std::uint16_t port) {
    for (int i = 0; i < kCalls; ++i) Ports().out(port, i);
  };
  const auto analog = [](std::uint16_t channel) {
    for (int i = 0; i < kCalls; ++i)
      Card().writeAnalog(0, channel, static_cast<std::int16_t>(i & 0xFF));
  };
  { std::jthread a(ports, 0x300), b(ports, 0x301), c(analog, 4), d(analog, 5); }
  const std::vector<SimWinIoEntry> portRecord = ReadWinIoRecord();
  const std::vector<SimPciEntry> cardRecord = ReadPciRecord();
  EXPECT_EQ(portRecord.size(), 2u * kCalls);
  EXPECT_EQ(cardRecord.size(), 2u * kCalls);
  for (unsigned port : {0x300u, 0x301u})
    ExpectThreadOrder(
        portRecord, [](const SimWinIoEntry& e) { return e.port; }, port, kCalls);
  for (unsigned channel : {4u, 5u})
    ExpectThreadOrder(
        cardRecord, [](const SimPciEntry& e) { return e.channel; }, channel, kCalls);
}

// The system loads the libraries by their Windows names and unloads them at shutdown; the
// test's own handle keeps them, so the record is still there to be read.
TEST(HardwareLibraries, SystemBindingSharesTheTestsLibraries) {
  ClearHardwareRecord();
  win::UseVirtualClock(1);
  for (const char* name : {"winio.dll", "PCI-Dask.dll"}) {
    HMODULE module = LoadLibrary(name);
    ASSERT_NE(module, nullptr) << name << ": " << win::LastLibraryError();
    if (auto out = reinterpret_cast<winio::OutPortFn>(GetProcAddress(module, "OutPort"))) {
      out(0x2A9, 0x20);
    }
    if (auto reg =
            reinterpret_cast<pcidask::RegisterCardFn>(GetProcAddress(module, "Register_Card"))) {
      reg(1, 0);
    }
    EXPECT_TRUE(FreeLibrary(module));
  }
  EXPECT_EQ(EventTexts(DecodeHardwareRecord(HwInclude::All)),
            (std::vector<std::string>{"ctl-high 0x20 word=0x2000", "call Register_Card(1,0)"}));
  EXPECT_TRUE(CardRegistered());
}

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Line(const char* format, std::int64_t tick, unsigned a, unsigned b) {
  char text[100];
  std::snprintf(text, sizeof text, format, static_cast<long long>(tick), a, b);
  return text;
}

// Regression: the board kept every output of a run in memory and nothing cleared it (about
// 2 GB for one piece of 1,000 TrueType texts); a test's record is bounded, the program has none.
TEST(HardwareLibraries, KeepNoRecordUnlessSwitchedOnAndABoundedOneWhenOn) {
  unsetenv("BREVIX_HARDWARE_LOG");
  OwnLibraries own;
  for (int i = 0; i < 1000; ++i) own.ports().out(0x2A0, i);
  EXPECT_EQ(own.card().registerCard(pcidask::kCardPci6208, 0), 0);
  EXPECT_EQ(own.card().writeAnalog(0, 0, 0x123), 0);
  EXPECT_TRUE(own.PortRecord().empty());
  EXPECT_TRUE(own.CardRecord().empty());
  EXPECT_EQ(own.ports().in(0x2A0), 999 & 0xFF) << "the board works without its record";
  own.SetRecording(true);
  for (std::size_t i = 0; i < simhw::kRecordLimit + 5; ++i) own.ports().out(0x2A1, 1);
  EXPECT_EQ(own.PortRecordCount(), simhw::kRecordLimit);
  EXPECT_EQ(own.PortRecordDropped(), 5u);
}

// The log name is read when a library is loaded: these tests set it, then load libraries of
// their own.
class HardwareLog : public testing::Test {
 protected:
  void TearDown() override { unsetenv("BREVIX_HARDWARE_LOG"); }
  static std::unique_ptr<OwnLibraries> LoadWithLog(const std::string& path) {
    setenv("BREVIX_HARDWARE_LOG", path.c_str(), 1);
    auto own = std::make_unique<OwnLibraries>();
    own->SetRecording(true);  // the tests compare the log with the record
    return own;
  }
};

TEST_F(HardwareLog, OneLinePerOutputAndLibraryCall) {
  const std::string path = ProgramFolder() + "hardware.log";
  win::UseVirtualClock(1);
  const auto own = LoadWithLog(path);
  const SimPorts& io = own->ports();
  const SimCard& dask = own->card();
  io.init();
  io.out(0x2A9, 0x1202);
  io.in(0x2A8);
  dask.registerCard(1, 0);
  dask.writeAnalog(0, 0, 0x7FFF);
  dask.writeAnalog(0, 9, 1);  // refused: no output, no line
  dask.writeLine(0, 0, 3, 1);
  dask.writePort(0, 0, 0x5);
  io.free();
  dask.releaseCard(0);

  const std::vector<SimWinIoEntry> ports = own->PortRecord();
  const std::vector<SimPciEntry> card = own->CardRecord();
  ASSERT_EQ(ports.size(), 4u);
  ASSERT_EQ(card.size(), 6u);
  // Each library's lines are all in the file once it is released, in its own order; how
  // the two writers' lines interleave is theirs.
  std::vector<std::string> boardLines, cardLines;
  for (const std::string& line : FileLines(path)) {
    const bool board = line.find(" out ") != std::string::npos ||
                       line.find("WinIo") != std::string::npos;
    (board ? boardLines : cardLines).push_back(line);
  }
  EXPECT_EQ(boardLines,
            (std::vector<std::string>{Line("t=%lld call InitWinIo", ports[0].tick, 0, 0),
                                      Line("t=%lld out 0x%03X 0x%02X", ports[1].tick, 0x2A9, 0x02),
                                      Line("t=%lld call FreeWinIo", ports[3].tick, 0, 0)}));
  EXPECT_EQ(cardLines,
            (std::vector<std::string>{Line("t=%lld call Register_Card(%u, %u) = 0",
                                           card[0].tick, 1, 0),
                                      Line("t=%lld AO ch%u 0x%04X", card[1].tick, 0, 0x7FFF),
                                      Line("t=%lld DO line%u %u", card[3].tick, 3, 1),
                                      Line("t=%lld DO port%u 0x%X", card[4].tick, 0, 5),
                                      Line("t=%lld call Release_Card(%u) = 0", card[5].tick, 0, 0)}));
}

// The file holds every output with the tick the run took it at, in the run's order, also
// when the library goes (as at exit) without being released first.
TEST_F(HardwareLog, WriterThreadLosesNoLineAndKeepsTheRunsTicks) {
  const std::string path = ProgramFolder() + "hardware.log";
  win::UseVirtualClock(1);
  std::vector<std::string> expected;
  {
    const auto own = LoadWithLog(path);
    for (int i = 0; i < 200'000; ++i) own->ports().out(0x2A0 + (i & 7), i);
    for (const SimWinIoEntry& e : own->PortRecord())
      expected.push_back(Line("t=%lld out 0x%03X 0x%02X", e.tick, e.port, e.value));
  }
  ASSERT_EQ(expected.size(), 200'000u);
  EXPECT_EQ(FileLines(path), expected);
}

std::atomic<std::int64_t> logTicks{0};
std::int64_t NextLogTick() { return ++logTicks; }
// A clock that stands: every wait for room takes no tick.
std::int64_t StandingTick() { return 1; }
int TestLine(char* out, std::size_t size, const simhw::LogEntry& e) {
  return std::snprintf(out, size, "t=%lld out 0x2A0 0x%02X\n", static_cast<long long>(e.tick),
                       static_cast<unsigned>(e.value));
}

// Far beyond what any load makes of a bounded wait (50 ms).
constexpr auto kWatchdog = std::chrono::minutes(2);
// A wait for room that ends in room, not in drops, for tests of what the writer gives back.
constexpr std::chrono::milliseconds kPatient = std::chrono::minutes(10);

// A named pipe whose reader reads nothing until Release. It is full before a log opens it,
// so the log's writer stands still in its first write: a disk that takes nothing.
class StuckPipe {
 public:
  explicit StuckPipe(std::string path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("no pipe " + path_);
    reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int filler = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader_ < 0 || filler < 0) throw std::runtime_error("cannot open " + path_);
    const std::string line = std::string(63, '#') + '\n';  // below PIPE_BUF: whole or not at all
    while (::write(filler, line.data(), line.size()) > 0) {
    }
    ::close(filler);
  }
  ~StuckPipe() {
    Release();
    drain_.join();
    ::close(reader_);
    ::unlink(path_.c_str());
  }
  StuckPipe(const StuckPipe&) = delete;
  StuckPipe& operator=(const StuckPipe&) = delete;

  const std::string& Path() const { return path_; }

  // From now on the reader reads everything, until the last writer has closed the pipe.
  void Release() {
    if (drain_.joinable()) return;
    drain_ = std::thread([this] {
      ::fcntl(reader_, F_SETFL, 0);
      char chunk[65536];
      for (ssize_t n; (n = ::read(reader_, chunk, sizeof chunk)) != 0;) {
        if (n > 0)
          text_.append(chunk, static_cast<std::size_t>(n));
        else if (errno != EINTR)
          break;
      }
    });
  }

  // The lines the log wrote, the filler left out; once every writer has closed the pipe.
  std::vector<std::string> Lines() {
    Release();
    drain_.join();
    std::vector<std::string> lines;
    std::istringstream in(text_);
    for (std::string line; std::getline(in, line);)
      if (line.empty() || line[0] != '#') lines.push_back(line);
    return lines;
  }

 private:
  std::string path_;
  int reader_ = -1;
  std::thread drain_;
  std::string text_;
};

// Runs calls on a thread of their own, and meanwhile on this one; true when the calls return
// within the watchdog. Then unstick, so the calls and the log can finish either way.
bool ReturnInTime(const std::function<void()>& calls, const std::function<void()>& meanwhile,
                  const std::function<void()>& unstick) {
  std::mutex mutex;
  std::condition_variable returned;
  bool done = false;
  std::thread caller([&] {
    calls();
    const std::lock_guard guard(mutex);
    done = true;
    returned.notify_all();
  });
  meanwhile();
  bool inTime = false;
  {
    std::unique_lock guard(mutex);
    inTime = returned.wait_for(guard, kWatchdog, [&] { return done; });
  }
  unstick();
  caller.join();
  return inTime;
}

// The calls, while the pipe takes nothing.
bool ReturnWhileStuck(StuckPipe& pipe, const std::function<void()>& calls) {
  return ReturnInTime(calls, [] {}, [&] { pipe.Release(); });
}

// While the ring has room the caller goes on, the reader stuck; once the writer is a whole
// ring behind the caller waits for it (here until the reader goes on), and the log says so
// for each wait that took time (a line for a wait of no tick was most of them in a long run).
// No line is lost.
TEST(HardwareLogWriter, CallerWaitsOnlyForAWholeBufferAndTheLogMarksIt) {
  struct Case {
    std::size_t ring;
    simhw::HardwareLog::Clock clock;
    bool waits, marks;
  };
  constexpr int kLines = 10'000;  // about 250 kB of lines, beyond a pipe's 64 kB
  for (const Case& c : {Case{std::size_t{1} << 20, &NextLogTick, false, false},
                        Case{4096, &NextLogTick, true, true},
                        Case{4096, &StandingTick, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.ring
                                    << (c.clock == &StandingTick ? ", clock stands" : ""));
    StuckPipe pipe(ProgramFolder() + "stuck.log");
    {
      simhw::HardwareLog log("test", c.clock, &TestLine, c.ring, kPatient);
      log.Open(pipe.Path().c_str());
      ASSERT_TRUE(log.Enabled());
      // The reader goes on once the caller waits or has written everything.
      std::atomic<bool> written{false};
      std::jthread release([&] {
        while (log.Waits() == 0 && !written)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pipe.Release();
      });
      for (int i = 0; i < kLines; ++i) log.Put({i, i & 0xFF, 0x2A0, 0, 1, 0}, false);
      written = true;
      EXPECT_EQ(log.Waits() > 0, c.waits);
      release.join();
      log.Flush();
      EXPECT_EQ(log.Dropped(), 0u);
    }  // the log closes its end of the pipe: the reader sees the end
    int next = 0, marks = 0;
    for (const std::string& line : pipe.Lines()) {
      if (line.find(" log waited ") != std::string::npos) {
        ++marks;
        continue;
      }
      char expected[64];
      std::snprintf(expected, sizeof expected, "t=%d out 0x2A0 0x%02X", next, next & 0xFF);
      ASSERT_EQ(line, expected);
      ++next;
    }
    EXPECT_EQ(next, kLines);
    EXPECT_EQ(marks > 0, c.marks) << marks << " lines of waits";
  }
}

// The writer makes no line until the caller waits, then half a ring of lines, then stands
// still again (a slow disk). The caller must go on with the room the lines before the stall
// gave back, not stand still, the laser on, until the writer has emptied the whole ring.
std::atomic<int> gatedLines{0};
std::atomic<int> gateOpen{0};  // the lines the writer may make
int GatedLine(char* out, std::size_t size, const simhw::LogEntry& e) {
  while (gatedLines >= gateOpen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ++gatedLines;
  return TestLine(out, size, e);
}

TEST(HardwareLogWriter, AWaitingCallerGoesOnOnceTheWriterHasGivenRoomBack) {
  constexpr std::size_t kEntries = 4096;
  constexpr int kLines = kEntries + 100;
  gatedLines = 0;
  gateOpen = 0;
  const std::string path = ProgramFolder() + "slow.log";
  {
    simhw::HardwareLog log("test", &NextLogTick, &GatedLine, kEntries * sizeof(simhw::LogEntry),
                           kPatient);
    log.Open(path.c_str());
    ASSERT_TRUE(log.Enabled());
    const bool wentOn = ReturnInTime(
        [&] {
          for (int i = 0; i < kLines; ++i) log.Put({i, i & 0xFF, 0x2A0, 0, 1, 0}, false);
        },
        [&] {
          // The ring fills while the writer makes no line, so the caller waits.
          while (log.Waits() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          gateOpen = static_cast<int>(kEntries / 2);
        },
        [] { gateOpen = std::numeric_limits<int>::max(); });
    EXPECT_TRUE(wentOn) << "the caller waited for the whole ring while the writer stalled";
    EXPECT_EQ(log.Dropped(), 0u);
    log.Flush();
  }
  std::ifstream file(path);
  int lines = 0;
  for (std::string line; std::getline(file, line);)
    if (line.find(" log waited ") == std::string::npos) ++lines;
  EXPECT_EQ(lines, kLines);
}

// A writer that falls behind while the file takes its lines (here it makes no line until the
// caller waits, as on a busy machine) holds the caller until it has room, however long that
// takes: with no patience at all for a file that takes nothing, nothing is dropped.
TEST(HardwareLogWriter, AWriterBehindAFileThatTakesLinesHoldsTheCallerAndDropsNothing) {
  constexpr std::size_t kEntries = 64;
  constexpr int kLines = 200;
  gatedLines = 0;
  gateOpen = 0;
  const std::string path = ProgramFolder() + "busy.log";
  {
    simhw::HardwareLog log("test", &NextLogTick, &GatedLine, kEntries * sizeof(simhw::LogEntry),
                           std::chrono::milliseconds(0));
    log.Open(path.c_str());
    ASSERT_TRUE(log.Enabled());
    const auto open = [] { gateOpen = std::numeric_limits<int>::max(); };
    const bool wentOn = ReturnInTime(
        [&] {
          for (int i = 0; i < kLines; ++i) log.Put({i, i & 0xFF, 0x2A0, 0, 1, 0}, false);
        },
        [&] {
          while (log.Waits() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          open();
        },
        open);
    EXPECT_TRUE(wentOn);
    EXPECT_EQ(log.Dropped(), 0u) << "outputs dropped while the file took every line";
    log.Flush();
  }
  std::vector<std::string> expected, lines;
  for (int i = 0; i < kLines; ++i)
    expected.push_back(Line("t=%lld out 0x2A0 0x%02X", i, i & 0xFF, 0));
  for (const std::string& line : FileLines(path))
    if (line.find(" log waited ") == std::string::npos) lines.push_back(line);
  EXPECT_EQ(lines, expected);
}

// A reader that takes nothing costs a caller one wait of at most 50 ms; then the latest
// outputs are held aside and the ones before them dropped, counted. Once the reader goes on
// the log says how many and then writes the held outputs and takes the outputs again.
TEST(HardwareLogWriter, AStuckReaderCostsOneBoundedWaitThenTheLogDropsAndSaysHowMany) {
  StuckPipe pipe(ProgramFolder() + "stuck.log");
  constexpr int kStuck = 200;
  int next = 0;
  std::size_t dropped = 0;
  {
    simhw::HardwareLog log("test", &NextLogTick, &TestLine, 64 * sizeof(simhw::LogEntry));
    log.Open(pipe.Path().c_str());
    ASSERT_TRUE(log.Enabled());
    const auto put = [&] { log.Put({next, next & 0xFF, 0x2A0, 0, 1, 0}, false), ++next; };
    ASSERT_TRUE(ReturnWhileStuck(pipe, [&] {
      while (next < kStuck) put();
    })) << "the caller stood still while the log's reader took nothing";
    EXPECT_EQ(log.Waits(), 1u);
    EXPECT_GT(log.Dropped(), 0u);
    // The reader goes on: outputs are held until the writer sees it take lines.
    for (dropped = log.Dropped();; dropped = log.Dropped()) {
      put();
      if (log.Dropped() == dropped) break;
      std::this_thread::yield();
    }
    put();
  }
  // The marks' ticks are the log's clock: left out; so is a wait for room once the reader
  // took lines again.
  std::vector<std::string> lines;
  for (std::string& line : pipe.Lines()) {
    if (line.find(" log waited ") != std::string::npos) {
      if (std::find(lines.begin(), lines.end(), "log waited") == lines.end())
        lines.push_back("log waited");
      continue;
    }
    if (const std::size_t at = line.find(" log dropped "); at != std::string::npos)
      line.erase(0, at + 1);
    lines.push_back(line);
  }
  const auto wait = std::find(lines.begin(), lines.end(), "log waited");
  ASSERT_NE(wait, lines.end());
  const int before = static_cast<int>(wait - lines.begin());
  std::vector<std::string> expected;
  for (int i = 0; i < before; ++i)
    expected.push_back(Line("t=%lld out 0x2A0 0x%02X", i, i & 0xFF, 0));
  expected.push_back("log waited");
  expected.push_back("log dropped " + std::to_string(dropped) +
                     " lines: its reader did not keep up");
  for (int i = before + static_cast<int>(dropped); i < next; ++i)
    expected.push_back(Line("t=%lld out 0x2A0 0x%02X", i, i & 0xFF, 0));
  EXPECT_EQ(lines, expected);
  EXPECT_GT(next - before - static_cast<int>(dropped), 2)
      << "the outputs of the last moments before the reader went on are lost";
}

// The log's clock at the output being put: a wait's and the drops' lines take its tick.
std::atomic<std::int64_t> putTick{0};
std::int64_t PutTick() { return putTick; }

// The text TestLine makes of the outputs from..to - 1, each with its number as tick.
std::string TestLines(int from, int to) {
  std::string text;
  for (int i = from; i < to; ++i)
    text += Line("t=%lld out 0x2A0 0x%02X\n", i, static_cast<unsigned>(i & 0xFF), 0);
  return text;
}

// Regression: when the reader of the log's pipe went, the line on stderr named the first
// output of the write that failed, while the file as read ended earlier: the pipe still held
// lines its reader never read (a whole pipe of them after a stall, before the outputs the
// stall dropped, whose line never came). The reader here reads a known number of bytes and
// goes; the line names the output in whose line the first byte it did not read lies, and the
// first output the pipe did not take.
TEST(HardwareLogWriter, AReaderThatGoesIsToldFromWhichOutputOnTheFileLacksLines) {
  struct Case {
    const char* name;
    bool stall;  // the reader takes nothing until the log drops outputs
    int lines, readLines, readMore;
  };
  const Case cases[] = {{"every line read", false, 100, 100, 0},
                        {"read to a line's end", false, 100, 40, 0},
                        {"read into a line", false, 100, 40, 5},
                        {"stalled, then read into a line", true, 10'000, 1000, 3}};
  const std::string path = ProgramFolder() + "gone.log";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    testing::internal::CaptureStderr();
    {
      simhw::HardwareLog log("test", &PutTick, &TestLine,
                             (c.stall ? 64 : 1024) * sizeof(simhw::LogEntry));
      log.Open(path.c_str());
      for (int i = 0; i < c.lines; ++i) putTick = i, log.Put({i, i & 0xFF, 0x2A0, 0, 1, 0}, false);
      if (c.stall)
        EXPECT_GT(log.Dropped(), 0u);
      else
        log.Flush();
      const std::size_t known = TestLines(0, c.readLines).size() + c.readMore;
      std::string text;
      for (char chunk[4096]; text.size() < known;) {
        const ssize_t n = ::read(reader, chunk, std::min(sizeof chunk, known - text.size()));
        ASSERT_GT(n, 0) << "the pipe held less than the lines put";
        text.append(chunk, static_cast<std::size_t>(n));
      }
      EXPECT_EQ(text, TestLines(0, c.readLines + 1).substr(0, known));
      ::close(reader);
      putTick = c.lines;
      log.Put({c.lines, 0, 0x2A0, 0, 1, 0}, false);
      log.Flush();
      EXPECT_TRUE(log.Ended());
    }
    const std::string told = testing::internal::GetCapturedStderr();
    const std::string lead = "test: the hardware log " + path + " ended: its reader has gone";
    const std::size_t unread = TestLines(0, c.lines).size() - TestLines(0, c.readLines).size() -
                               static_cast<std::size_t>(c.readMore);
    // After the stall the pipe may take lines while the reader reads: how many is the writer's.
    std::size_t stallUnread = 0;
    long long notTaken = 0;
    if (c.stall)
      std::sscanf(told.c_str() + std::min(told.size(), lead.size()),
                  ", %zu bytes unread in the pipe; the outputs from t=%*d on may not be in it, "
                  "and those from t=%lld on",
                  &stallUnread, &notTaken);
    const auto tellsBoth = [&](std::size_t bytes, long long from) {
      return lead + ", " + std::to_string(bytes) + " bytes unread in the pipe; the outputs from t=" +
             std::to_string(c.readLines) + " on may not be in it, and those from t=" +
             std::to_string(from) + " on are not\n";
    };
    if (c.stall) {
      EXPECT_EQ(told, tellsBoth(stallUnread, notTaken));
      EXPECT_GT(notTaken, c.readLines);
    } else if (unread == 0) {
      EXPECT_EQ(told, lead + "; the outputs from t=" + std::to_string(c.lines) +
                          " on are not in it\n");
    } else {
      EXPECT_EQ(told, tellsBoth(unread, c.lines));
    }
    ::unlink(path.c_str());
  }
}

// How the marking side writes a mirror point to a library, and which part of a point a
// line of its log is (-1: none).
struct PointOutput {
  const char* name;
  int parts;
  void (*begin)(const OwnLibraries&);
  void (*other)(const OwnLibraries&);  // one output that is no point
  void (*point)(const OwnLibraries&, int i);
  void (*stop)(const OwnLibraries&);  // the laser off and the park at the centre
  void (*end)(const OwnLibraries&);   // before the library goes
  int entries;                        // of begin
  std::vector<std::string> endLines;  // of stop and end, the ticks left out
  int (*part)(const std::string& line);
};

int PartOf(const std::string& line, const char* format, int first, int last) {
  const std::size_t at = line.find(' ');
  unsigned n = 0;
  if (at == std::string::npos || std::sscanf(line.c_str() + at + 1, format, &n) != 1) return -1;
  return static_cast<int>(n) >= first && static_cast<int>(n) <= last ? static_cast<int>(n) - first
                                                                     : -1;
}

const PointOutput kPointOutputs[] = {
    {"board", 8, [](const OwnLibraries& own) { own.ports().init(); },
     [](const OwnLibraries& own) { own.ports().out(0x2A9, 0x22); },
     [](const OwnLibraries& own, int i) {
       for (int port = 0x2A0; port <= 0x2A7; ++port) own.ports().out(port, i >> (port & 1) * 8);
     },
     [](const OwnLibraries& own) {
       own.ports().out(0x2A9, 0x20);
       for (int port = 0x2A0; port <= 0x2A7; ++port) own.ports().out(port, 0);
     },
     [](const OwnLibraries& own) { own.ports().free(); }, 1,
     {"out 0x2A9 0x20", "out 0x2A0 0x00", "out 0x2A1 0x00", "out 0x2A2 0x00", "out 0x2A3 0x00",
      "out 0x2A4 0x00", "out 0x2A5 0x00", "out 0x2A6 0x00", "out 0x2A7 0x00", "call FreeWinIo"},
     [](const std::string& line) { return PartOf(line, "out 0x%X", 0x2A0, 0x2A7); }},
    {"card", 2, [](const OwnLibraries& own) { own.card().registerCard(pcidask::kCardPci6208, 0); },
     [](const OwnLibraries& own) { own.card().writeLine(0, 0, 3, 1); },
     [](const OwnLibraries& own, int i) {
       own.card().writeAnalog(0, 0, static_cast<std::int16_t>(i));
       own.card().writeAnalog(0, 1, static_cast<std::int16_t>(-i));
     },
     [](const OwnLibraries& own) {
       own.card().writeLine(0, 0, 3, 0);
       own.card().writeAnalog(0, 0, 0);
       own.card().writeAnalog(0, 1, 0);
     },
     [](const OwnLibraries&) {}, 1, {"DO line3 0", "AO ch0 0x0000", "AO ch1 0x0000"},
     [](const std::string& line) { return PartOf(line, "AO ch%u", 0, 1); }},
};

// A mirror point is several calls; a wait for the log never falls between them, and drops
// take whole points. More points than the ring and the outputs held aside go to a log whose
// reader takes nothing, after no and after one other output, so that a wait at any call
// would fall inside a point in one of the two. Then the run stops, still unread: the laser
// off and the park follow the drops' line, and so does the release. The board releases the
// log before it goes, the card goes unreleased.
TEST_F(HardwareLog, AStuckReaderNeverHoldsARunAndCutsNoPointAndTheRunsEndIsWritten) {
  constexpr std::size_t kRing = simhw::HardwareLog::kBufferBytes / sizeof(simhw::LogEntry);
  for (const PointOutput& output : kPointOutputs) {
    for (int others = 0; others < 2; ++others) {
      SCOPED_TRACE(std::string(output.name) + ", other outputs " + std::to_string(others));
      StuckPipe pipe(ProgramFolder() + "stuck.log");
      auto own = LoadWithLog(pipe.Path());
      own->SetRecording(false);
      const int points = static_cast<int>(kRing + kRing / 16) / output.parts + 1000;
      ASSERT_TRUE(ReturnWhileStuck(pipe, [&] {
        output.begin(*own);
        for (int i = 0; i < others; ++i) output.other(*own);
        for (int i = 0; i < points; ++i) output.point(*own, i);
        output.stop(*own);
      })) << "the outputs stood still while the log's reader took nothing";
      output.end(*own);
      own.reset();
      const std::vector<std::string> lines = pipe.Lines();
      int part = 0, waits = 0, drops = 0, waitAt = -1, dropAt = -1;
      long long dropped = 0, kept = 0;
      std::vector<std::string> afterDrops;
      for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const std::string& line = lines[i];
        const bool wait = line.find(" log waited ") != std::string::npos;
        const bool drop = std::sscanf(line.c_str(), "t=%*[0-9] log dropped %lld", &dropped) == 1;
        const int at = wait || drop ? -1 : output.part(line);
        ASSERT_TRUE(at == part || (at < 0 && part == 0))
            << "line " << i << " \"" << line << "\" after \"" << (i > 0 ? lines[i - 1] : "")
            << "\"";
        if (at >= 0) part = (part + 1) % output.parts;
        if (wait && waits++ == 0) waitAt = i;
        if (drop && drops++ == 0) dropAt = i;
        if (!wait && !drop) ++kept;
        if (drops > 0 && !wait && !drop) afterDrops.push_back(line.substr(line.find(' ') + 1));
      }
      EXPECT_EQ(part, 0) << "the log ends inside a point";
      EXPECT_EQ(drops, 1);
      EXPECT_EQ(dropAt, waitAt + 1) << "the drops' line follows the one wait before it";
      EXPECT_GT(dropped, 0);
      EXPECT_EQ(kept + dropped, static_cast<long long>(output.entries) + others +
                                    static_cast<long long>(points) * output.parts +
                                    static_cast<long long>(output.endLines.size()));
      ASSERT_GE(afterDrops.size(), output.endLines.size());
      EXPECT_EQ(std::vector<std::string>(afterDrops.end() - output.endLines.size(),
                                         afterDrops.end()),
                output.endLines)
          << "the run's end is missing after the drops' line";
    }
  }
}

// Regression: a reader that closed the log's pipe (| head, a reader killed in a run) ended
// the program with SIGPIPE at the log's next write, the record showing the laser on. In a
// process of its own, SIGPIPE as a program gets it: each library's log ends with a line on
// stderr, and the run goes on, past a whole ring of outputs, the outputs still held by the
// board and card. The child names each fault on stderr and exits with their count.
TEST_F(HardwareLog, AReaderThatGoesEndsTheLogNotTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string path = ProgramFolder() + "gone.log";
  const auto run = [&] {
    std::signal(SIGPIPE, SIG_DFL);
    int faults = 0;
    const auto expect = [&](bool ok, const char* fault) {
      if (!ok) std::fprintf(stderr, "fault: %s\n", fault), ++faults;
    };
    if (::mkfifo(path.c_str(), 0600) != 0) std::_Exit(100);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    auto own = LoadWithLog(path);
    const SimPorts& io = own->ports();
    const SimCard& dask = own->card();
    io.init();
    io.free();
    dask.registerCard(pcidask::kCardPci6208, 0);
    dask.releaseCard(0);  // both written out: the reader had the start of the record
    char start[256];
    expect(::read(reader, start, sizeof start) > 0, "the start of the record never came");
    ::close(reader);
    // A caller that waited for the log after its end would stand still: the watchdog.
    std::thread([] {
      std::this_thread::sleep_for(kWatchdog);
      std::fprintf(stderr, "fault: the outputs stood still once the log had ended\n");
      std::_Exit(99);
    }).detach();
    constexpr std::size_t kRing = simhw::HardwareLog::kBufferBytes / sizeof(simhw::LogEntry);
    for (std::size_t i = 0; i < kRing + 1000; ++i)
      io.out(static_cast<int>(0x2A0 + (i & 7)), static_cast<int>(i & 0xFF));
    io.out(0x2A9, 0x22);
    expect(io.in(0x2A9) == 0x22, "the board lost the laser output after the log ended");
    io.free();  // the board's line on stderr before the card writes anything
    expect(own->PortRecordCount() == kRing + 1000 + 5, "the board lost outputs");
    dask.registerCard(pcidask::kCardPci6208, 0);
    for (int i = 0; i < 1000; ++i) dask.writeAnalog(0, i & 1, static_cast<std::int16_t>(i));
    dask.writeLine(0, 0, 3, 1);
    std::uint16_t laser = 0;
    expect(dask.readLine(0, 0, 3, &laser) == 0 && laser == 1,
           "the card lost the laser output after the log ended");
    dask.releaseCard(0);
    own.reset();
    std::fprintf(stderr, "survived\n");
    std::_Exit(faults);
  };
  const std::string ended =
      ": the hardware log [^\n]*gone\\.log ended: its reader has gone; the outputs from "
      "t=[0-9]+ on are not in it\n";
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "winio" + ended + "PCI-Dask" + ended + "survived");
}

TEST_F(HardwareLog, UnwritableFileLeavesTheHardwareWorking) {
  const auto own = LoadWithLog(ProgramFolder() + "missing/folder/hardware.log");
  own->ports().out(0x2A9, 0x20);
  EXPECT_TRUE(own->ports().free());
  EXPECT_EQ(own->ports().in(0x2A9), 0x20);
  EXPECT_EQ(own->PortRecord().size(), 3u);
}

// The names in a library's dynamic symbol table that it defines itself.
std::set<std::string> DefinedExports(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto at = [&](std::size_t offset, std::size_t size) {
    if (offset > image.size() || size > image.size() - offset) throw std::runtime_error("bad ELF");
    return image.data() + offset;
  };
  Elf64_Ehdr header;
  std::memcpy(&header, at(0, sizeof header), sizeof header);
  std::set<std::string> names;
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    std::memcpy(&section, at(header.e_shoff + i * sizeof section, sizeof section), sizeof section);
    if (section.sh_type != SHT_DYNSYM) continue;
    Elf64_Shdr strings;
    std::memcpy(&strings, at(header.e_shoff + section.sh_link * sizeof strings, sizeof strings),
                sizeof strings);
    const char* text = at(strings.sh_offset, strings.sh_size);
    for (std::size_t s = 0; s < section.sh_size / sizeof(Elf64_Sym); ++s) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, at(section.sh_offset + s * sizeof symbol, sizeof symbol), sizeof symbol);
      const int binding = ELF64_ST_BIND(symbol.st_info);
      if (symbol.st_shndx == SHN_UNDEF || symbol.st_name >= strings.sh_size) continue;
      if (binding == STB_GLOBAL || binding == STB_WEAK) names.insert(text + symbol.st_name);
    }
  }
  return names;
}

TEST(HardwareLibraries, ExportOnlyTheirDocumentedNames) {
  EXPECT_EQ(
      DefinedExports(ProgramFolder() + "winio.so"),
      (std::set<std::string>{"InitWinIo", "FreeWinIo", "check_io", "OutPort", "InPort", "OutPort98",
                             "InPort98", "SimWinIo_RecordCount", "SimWinIo_ReadRecord",
                             "SimWinIo_RecordDropped",
                             "SimWinIo_ClearRecord", "SimWinIo_SetRecording", "SimWinIo_SetInput",
                             "SimWinIo_PortState", "SimWinIo_SetLog", "SimWinIo_Reset"}));
  EXPECT_EQ(
      DefinedExports(ProgramFolder() + "PCI-Dask.so"),
      (std::set<std::string>{
          "Register_Card", "Release_Card", "AO_WriteChannel", "DO_WritePort", "DO_WriteLine",
          "DO_ReadLine", "DO_ReadPort", "DI_ReadPort", "SimPci_RecordCount", "SimPci_ReadRecord",
          "SimPci_RecordDropped",
          "SimPci_ClearRecord", "SimPci_SetRecording", "SimPci_SetInput", "SimPci_FailRegister",
          "SimPci_IsRegistered", "SimPci_AnalogState", "SimPci_OutputState", "SimPci_SetLog",
          "SimPci_Reset"}));
}

}  // namespace
}  // namespace testsupport
