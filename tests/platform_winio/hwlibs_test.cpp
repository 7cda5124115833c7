// What both libraries share: calls from several threads, the hardware log file, and the
// exported names.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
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
  // Each library's lines are all in the file once it is released: the board's first.
  EXPECT_EQ(FileLines(path),
            (std::vector<std::string>{Line("t=%lld call InitWinIo", ports[0].tick, 0, 0),
                                      Line("t=%lld out 0x%03X 0x%02X", ports[1].tick, 0x2A9, 0x02),
                                      Line("t=%lld call FreeWinIo", ports[3].tick, 0, 0),
                                      Line("t=%lld call Register_Card(%u, %u) = 0",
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
int TestLine(char* out, std::size_t size, const simhw::LogEntry& e) {
  return std::snprintf(out, size, "t=%lld out 0x2A0 0x%02X\n", static_cast<long long>(e.tick),
                       static_cast<unsigned>(e.value));
}

// A log file nobody reads stands for a disk that takes nothing: a pipe whose reader starts
// only after a while. The caller goes on while the ring has room; once the writer is a
// whole ring behind the caller waits for it, and the log says so. No line is lost.
TEST(HardwareLogWriter, CallerWaitsOnlyForAWholeBufferAndTheLogMarksIt) {
  struct Case {
    std::size_t ring;
    bool waits;
  };
  constexpr int kLines = 10'000;  // about 250 kB of lines, beyond a pipe's 64 kB
  for (const Case& c : {Case{std::size_t{1} << 20, false}, Case{4096, true}}) {
    SCOPED_TRACE(c.ring);
    const std::string path = ProgramFolder() + "stuck.log";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string text;
    std::atomic<bool> read{false};
    std::jthread drain([&] {
      while (!read) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ::fcntl(reader, F_SETFL, 0);
      char chunk[65536];
      for (ssize_t n; (n = ::read(reader, chunk, sizeof chunk)) != 0;)
        if (n > 0) text.append(chunk, static_cast<std::size_t>(n));
    });
    {
      simhw::HardwareLog log("test", &NextLogTick, &TestLine, c.ring);
      log.Open(path.c_str());
      ASSERT_TRUE(log.Enabled());
      // The reader starts once the caller waits or has written everything (or after 5 s).
      std::atomic<bool> written{false};
      std::jthread release([&] {
        for (int i = 0; i < 5000 && log.Waits() == 0 && !written; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        read = true;
      });
      for (int i = 0; i < kLines; ++i) log.Put({i, i & 0xFF, 0x2A0, 0, 1, 0});
      written = true;
      EXPECT_EQ(log.Waits() > 0, c.waits);
      release.join();
      log.Flush();
    }  // the log closes its end of the pipe: the reader sees the end
    drain.join();
    ::close(reader);
    ::unlink(path.c_str());
    std::istringstream lines(text);
    int next = 0, marks = 0;
    for (std::string line; std::getline(lines, line);) {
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
    EXPECT_EQ(marks > 0, c.waits);
  }
}

// The writer stalls (a slow disk) once it has written half the ring. A caller that found the
// ring full goes on with the room the lines before the stall gave back: it must not stand
// still, the laser on, until the writer has emptied the whole ring.
std::atomic<int> slowLines{0};
std::atomic<bool> slowGate{false};
int StallingLine(char* out, std::size_t size, const simhw::LogEntry& e) {
  if (++slowLines > 2048)
    while (!slowGate) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return TestLine(out, size, e);
}

TEST(HardwareLogWriter, AWaitingCallerGoesOnOnceTheWriterHasGivenRoomBack) {
  constexpr std::size_t kEntries = 4096;
  constexpr int kLines = kEntries + 100;
  slowLines = 0;
  slowGate = false;
  const std::string path = ProgramFolder() + "slow.log";
  std::atomic<bool> done{false};
  {
    simhw::HardwareLog log("test", &NextLogTick, &StallingLine,
                           kEntries * sizeof(simhw::LogEntry));
    log.Open(path.c_str());
    ASSERT_TRUE(log.Enabled());
    std::jthread caller([&] {
      for (int i = 0; i < kLines; ++i) log.Put({i, i & 0xFF, 0x2A0, 0, 1, 0});
      done = true;
    });
    for (int i = 0; i < 5000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool wentOn = done;
    slowGate = true;  // whatever the outcome, the writer and the caller can finish
    caller.join();
    EXPECT_TRUE(wentOn) << "the caller waited for the whole ring while the writer stalled";
    EXPECT_GT(log.Waits(), 0u);
    log.Flush();
  }
  std::ifstream file(path);
  int lines = 0;
  for (std::string line; std::getline(file, line);)
    if (line.find(" log waited ") == std::string::npos) ++lines;
  EXPECT_EQ(lines, kLines);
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
