// The simulated port board: port state, the input byte, the call record and its growth.
#include <gtest/gtest.h>

#include "platform/win/winclock.h"
#include "tests/platform_winio/sim_libraries.h"
#include "tests/support/hwtrace.h"

namespace testsupport {
namespace {

// Each test starts from reset port state and the virtual clock. io is the table that Ports() binds
// once per process.
class WinIoTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetHardware();
    win::UseVirtualClock(1);
  }
  const SimPorts& io = Ports();
};

// Only the value's low byte is kept, and the port number is cut to 16 bits, so 0x102AC lands on
// 0x2AC. -1 >> 8 stays -1, which gives 0xFF.
TEST_F(WinIoTest, WritesLowByteAndReadsItBack) {
  struct Row {
    std::int32_t port, value;
    int stateAt;
    std::uint8_t state;
  } rows[] = {
      {0x2A9, 0x1234, 0x2A9, 0x34},
      {0x2A0, -1, 0x2A0, 0xFF},
      {0x2A1, -1 >> 8, 0x2A1, 0xFF},
      {0x102AC, 0x90, 0x2AC, 0x90},  // the bus has 16 address lines
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.port);
    EXPECT_EQ(io.out(row.port, row.value), 1);
    EXPECT_EQ(PortState(row.stateAt), row.state);
    EXPECT_EQ(io.in(row.stateAt), row.state);
  }
  EXPECT_EQ(io.in(0x2B0), 0) << "a port never written reads 0";
}

// Reads of the input port return the byte set by SetPortInput, while PortState keeps the last byte
// written to that address.
TEST_F(WinIoTest, InputPortReadsTheSetByteNotTheOutput) {
  EXPECT_EQ(io.in(winio::kInputPort), 0);
  SetPortInput(0x05);
  io.out(winio::kInputPort, 0xAA);  // the control-word low byte shares the address
  EXPECT_EQ(io.in(winio::kInputPort), 0x05);
  EXPECT_EQ(io.in98(winio::kInputPort), 0x05);
  EXPECT_EQ(PortState(winio::kInputPort), 0xAA);
  SetPortInput(0x01);
  EXPECT_EQ(io.in(winio::kInputPort)&1, 1);
}

TEST_F(WinIoTest, RecordsEveryCallWithItsKindAndCounterTime) {
  EXPECT_TRUE(io.init());
  EXPECT_EQ(io.check(), 1);
  io.out(0x2A9, 0x02);
  win::AdvanceVirtualClock(50);
  io.in(0x2A8);
  io.out98(0x2AA, 0xFF);
  io.in98(0x2A9);
  EXPECT_TRUE(io.free());

  const std::vector<SimWinIoEntry> record = ReadWinIoRecord();
  ASSERT_EQ(record.size(), 7u);
  const std::uint8_t kinds[] = {winio::kInit,  winio::kCheck, winio::kOut, winio::kIn,
                                winio::kOut98, winio::kIn98,  winio::kFree};
  // The gap after the input read is 50 from the clock jump plus 1 for the call's own counter read.
  const std::int64_t gaps[] = {0, 1, 1, 51, 1, 1, 1};  // one counter read per recorded call
  for (std::size_t i = 0; i < record.size(); ++i) {
    EXPECT_EQ(record[i].kind, kinds[i]) << i;
    if (i > 0) {
      EXPECT_EQ(record[i].tick - record[i - 1].tick, gaps[i]) << i;
    }
  }
  EXPECT_EQ(record[2].port, 0x2A9);
  EXPECT_EQ(record[2].value, 0x02u);
  // Entry 5 is InPort98 of 0x2A9, which was last written 0x02.
  EXPECT_EQ(record[5].value, 0x02u) << "InPort98 of an output port reads the last byte written";
}

// With recording off, the write reads no counter, so only the test's second PerfCounter call
// advances it by one.
TEST_F(WinIoTest, RecordingOffLeavesNoEntryAndReadsNoCounter) {
  SetHardwareRecording(false);
  const std::int64_t before = win::PerfCounter();
  io.out(0x2A9, 0x20);
  EXPECT_EQ(win::PerfCounter(), before + 1) << "the write read no counter";
  EXPECT_EQ(PortState(0x2A9), 0x20);
  EXPECT_TRUE(ReadWinIoRecord().empty());
  SetHardwareRecording(true);
  io.out(0x2A9, 0x00);
  EXPECT_EQ(ReadWinIoRecord().size(), 1u);
}

// Each out call keeps only i & 0xFF. The checked indices sit on both sides of 65536, 131072 and
// 262144, to check order and consecutive ticks across those boundaries.
TEST_F(WinIoTest, RecordGrowsPastItsBlocksAndClears) {
  constexpr int kCalls = 300'000;  // more than two blocks of entries
  for (int i = 0; i < kCalls; ++i) io.out(0x300, i);
  std::vector<SimWinIoEntry> record = ReadWinIoRecord();
  ASSERT_EQ(record.size(), std::size_t{kCalls});
  for (int i : {0, 65535, 65536, 131071, 131072, 262143, 262144, kCalls - 1}) {
    EXPECT_EQ(record[i].value, static_cast<std::uint32_t>(i & 0xFF)) << i;
    if (i > 0) {
      EXPECT_EQ(record[i].tick, record[i - 1].tick + 1) << i;
    }
  }
  // After the clear, the record fills again from empty, with 140000 entries.
  ClearHardwareRecord();
  EXPECT_TRUE(ReadWinIoRecord().empty());
  for (int i = 0; i < 140'000; ++i) io.out(0x301, i);
  record = ReadWinIoRecord();
  ASSERT_EQ(record.size(), 140'000u);
  EXPECT_EQ(record.back().port, 0x301);
  EXPECT_EQ(record.back().value, 139'999u & 0xFF);
}

// The reset clears port state and the input byte and turns recording back on, so the read after it
// is recorded.
TEST_F(WinIoTest, ResetForgetsStateAndRecord) {
  io.out(0x2A9, 0x22);
  SetPortInput(0x7F);
  SetHardwareRecording(false);
  ResetHardware();
  EXPECT_EQ(PortState(0x2A9), 0);
  EXPECT_EQ(io.in(winio::kInputPort), 0);
  EXPECT_EQ(ReadWinIoRecord().size(), 1u) << "recording is on again after a reset";
}

}  // namespace
}  // namespace testsupport
