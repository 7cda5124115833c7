// The decoder of the hardware record: whole output sequences from the libraries, with tick
// times, and a table of record fragments with the events they decode to.
#include "tests/support/hwtrace.h"

#include <gtest/gtest.h>

#include "platform/win/winclock.h"
#include "tests/platform_winio/sim_libraries.h"

namespace testsupport {
namespace {

using Texts = std::vector<std::string>;

// Each test starts from ResetHardware and the virtual clock, so the counter values stored in the
// record depend only on the calls the test makes, and the exact tick offsets below can be checked.
class HwTraceTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetHardware();
    win::UseVirtualClock(1);
  }
};

// Sends x as low byte then high byte to 0x2A0/0x2A1 and 0x2A2/0x2A3, then y the same way to 0x2A4
// and 0x2A6, eight writes in all. For -300: -300 & 0xFF is 0xD4 and (-300 >> 8) & 0xFF is 0xFE.
void PortPoint(int x, int y) {
  const auto out = Ports().out;
  for (int port : {0x2A0, 0x2A2}) out(port, x & 0xFF), out(port + 1, (x >> 8) & 0xFF);
  for (int port : {0x2A4, 0x2A6}) out(port, y & 0xFF), out(port + 1, (y >> 8) & 0xFF);
}

// The eight point writes read the counter at +0 through +7. The jump of 100 puts the next write at
// 7 + 1 + 100 = +108, and each later write takes one more tick.
TEST_F(HwTraceTest, PortBoardSequenceDecodesWithTicks) {
  const auto out = Ports().out;
  PortPoint(-1, -300);
  win::AdvanceVirtualClock(100);
  out(0x2A9, 0x20);  // mark enable
  out(0x2A9, 0x22);  // laser on
  out(0x2AF, 0x36);
  // The count goes low byte first, then high byte (2000 is 0xD0 then 0x07). The two writes at +111
  // and +112 join into one counter0 event.
  out(0x2AC, 2000 & 0xFF);
  out(0x2AC, 2000 >> 8);
  // 0xAA and 72 on 0x2A0/0x2A1, closed by 0xFF on 0x2AA, decode as one supply event rather than
  // mirror bytes. The table below shows that another strobe value leaves them raw.
  out(0x2A0, 0xAA);
  out(0x2A1, 72);
  out(0x2AA, 0xFF);
  Ports().in(0x2A8);  // reads are left out of the outputs

  const std::vector<HwEvent> events = DecodeHardwareRecord();
  // Writing 0x22 after 0x20 changes the 0x02 bit, so that write decodes as laser-on instead of
  // ctl-high. The word shows the high control byte in the upper eight bits.
  EXPECT_EQ(
      EventTexts(events, HwTicks::Relative),
      (Texts{"+0 point -1,-300", "+108 ctl-high 0x20 word=0x2000", "+109 laser-on word=0x2200",
             "+110 timer-ctl 0x36", "+111 counter0=2000", "+113 supply 0xAA 72"}))
      << Describe(events);
  // The point's first write is at +0 and its last at +7.
  EXPECT_EQ(events[0].endTick - events[0].tick, 7);
  // The counter event spans its two byte writes at +111 and +112.
  EXPECT_EQ(events[4].endTick - events[4].tick, 1);
  // The gaps are between event start ticks: 108, then 109, 110, 111 one apart, then 113 - 111 = 2.
  EXPECT_EQ(TickGaps(events), (std::vector<std::int64_t>{108, 1, 1, 1, 2}));
  EXPECT_EQ(GalvoPoints(events), (std::vector<GalvoXY>{{-1, -300}}));
}

TEST_F(HwTraceTest, CardSequenceDecodesWithTicks) {
  const SimCard& dask = Card();
  dask.registerCard(1, 0);
  dask.writeLine(0, 0, 0, 1);
  dask.writeAnalog(0, 0, -32768);
  dask.writeAnalog(0, 1, 32767);
  win::AdvanceVirtualClock(10);
  dask.writeLine(0, 0, 3, 1);
  dask.writeAnalog(0, 2, 0x3FFF);
  dask.writeLine(0, 0, 2, 1);
  dask.writeLine(0, 0, 3, 0);
  dask.writePort(0, 0, 0);
  std::uint32_t input = 0;
  dask.readInput(0, 0, &input);
  dask.releaseCard(0);

  const std::vector<HwEvent> events = DecodeHardwareRecord();
  EXPECT_EQ(EventTexts(events, HwTicks::Relative),
            (Texts{"+0 line0=1", "+1 point -32768,32767", "+13 laser-on", "+14 ao2=0x3FFF",
                   "+15 line2=1", "+16 laser-off", "+17 do-port 0x0"}))
      << Describe(events);
  // The point came from the card's analog channels, not from the port writes.
  EXPECT_TRUE(events[1].card);
  EXPECT_EQ(
      EventTexts(OnlyKinds(DecodeHardwareRecord(HwInclude::All), {HwKind::Call, HwKind::CardRead})),
      (Texts{"call Register_Card(1,0)", "read DI0=0x8", "call Release_Card(0)"}));
}

// Builds record fragments: port writes and reads, card calls, one tick apart.
struct Fragment {
  // Ports and card entries share one tick counter starting at 1000, so entries built in call order
  // interleave by tick across both vectors.
  std::vector<SimWinIoEntry> ports;
  std::vector<SimPciEntry> card;
  std::int64_t tick = 1000;

  Fragment& Out(std::uint16_t port, std::uint8_t byte) {
    ports.push_back({tick++, byte, port, winio::kOut, 0});
    return *this;
  }
  Fragment& In(std::uint16_t port, std::uint8_t byte) {
    ports.push_back({tick++, byte, port, winio::kIn, 0});
    return *this;
  }
  // Makes the same eight chained writes as PortPoint, each one tick apart.
  Fragment& Point(int x, int y) {
    for (std::uint16_t port : {0x2A0, 0x2A2}) Out(port, x & 0xFF).Out(port + 1, (x >> 8) & 0xFF);
    for (std::uint16_t port : {0x2A4, 0x2A6}) Out(port, y & 0xFF).Out(port + 1, (y >> 8) & 0xFF);
    return *this;
  }
  // The braced values follow SimPciEntry's member order, with the tick taken first.
  Fragment& Pci(std::uint8_t kind, std::uint8_t channel, std::uint8_t line, std::uint32_t value) {
    card.push_back({tick++, value, kind, 0, channel, line});
    return *this;
  }
  Fragment& Ao(std::uint8_t channel, std::uint16_t code) {
    return Pci(pcidask::kAoWrite, channel, 0, code);
  }
};

// Each row decodes only its own fragment. A point needs its eight writes in order, and a lone or
// interrupted mirror byte stays a raw out. A read between the bytes does not break the sequence
// and does not appear in the output.
TEST(HwTraceDecode, FragmentsDecodeToEvents) {
  struct Row {
    const char* what;
    Fragment fragment;
    Texts events;
  };
  // Worked rows: 0x90 and 0x01 make 0x190 = 400, even with a control write between them. A
  // timer-ctl between the two bytes drops the pending one, and both stay raw. After control 0x50
  // one byte completes the count. On the card, ao0=0xFFFF followed by ao1=1 pairs into point -1,1,
  // while ao1 without a preceding ao0 stays lone.
  const Row rows[] = {
      {"extreme codes",
       Fragment().Point(-32768, 32767).Point(0, -1),
       {"point -32768,32767", "point 0,-1"}},
      {"broken mirror sequence",
       Fragment().Out(0x2A0, 1).Out(0x2A1, 0).Out(0x2A9, 0),
       {"out 0x2A0=0x01", "out 0x2A1=0x00", "ctl-high 0x00 word=0x0000"}},
      {"a lone mirror byte before a point",
       Fragment().Out(0x2A0, 5).Point(3, 4),
       {"out 0x2A0=0x05", "point 3,4"}},
      {"repeated bytes differ",
       Fragment()
           .Out(0x2A0, 1)
           .Out(0x2A1, 0)
           .Out(0x2A2, 2)
           .Out(0x2A3, 0)
           .Out(0x2A4, 0)
           .Out(0x2A5, 0)
           .Out(0x2A6, 0)
           .Out(0x2A7, 0),
       {"out 0x2A0=0x01", "out 0x2A1=0x00", "out 0x2A2=0x02", "out 0x2A3=0x00", "out 0x2A4=0x00",
        "out 0x2A5=0x00", "out 0x2A6=0x00", "out 0x2A7=0x00"}},
      {"supply strobe other than 0xFF",
       Fragment().Out(0x2A0, 0xCC).Out(0x2A1, 0).Out(0x2AA, 0),
       {"out 0x2A0=0xCC", "out 0x2A1=0x00", "out 0x2AA=0x00"}},
      {"a read inside a point",
       Fragment().Out(0x2A0, 1).Out(0x2A1, 0).In(0x2A8, 1).Point(0, 0),
       {"out 0x2A0=0x01", "out 0x2A1=0x00", "point 0,0"}},
      {"control word image and laser bit",
       Fragment().Out(0x2A8, 0x05).Out(0x2A9, 0x02).Out(0x2A9, 0x22).Out(0x2A9, 0x20),
       {"ctl-low 0x05 word=0x0005", "laser-on word=0x0205", "ctl-high 0x22 word=0x2205",
        "laser-off word=0x2005"}},
      {"timer counts",
       Fragment().Out(0x2AF, 0x72).Out(0x2AD, 0x02).Out(0x2AD, 0x00),
       {"timer-ctl 0x72", "counter1=2"}},
      {"count bytes around another write",
       Fragment().Out(0x2AC, 0x90).Out(0x2A9, 0).Out(0x2AC, 0x01),
       {"counter0=400", "ctl-high 0x00 word=0x0000"}},
      {"control byte restarts a count",
       Fragment().Out(0x2AC, 0x90).Out(0x2AF, 0x36).Out(0x2AC, 0x10),
       {"out 0x2AC=0x90", "timer-ctl 0x36", "out 0x2AC=0x10"}},
      {"low-byte-only counter",
       Fragment().Out(0x2AF, 0x50).Out(0x2AD, 0x07),
       {"timer-ctl 0x50", "counter1=7"}},
      {"stray port", Fragment().Out(0x2AB, 0x12), {"out 0x2AB=0x12"}},
      {"card pair and lone channels",
       Fragment().Ao(0, 0xFFFF).Ao(1, 1).Ao(1, 2).Ao(0, 3).Ao(2, 0),
       {"point -1,1", "ao1=0x0002", "ao0=0x0003", "ao2=0x0000"}},
      {"card line 3 is the laser",
       Fragment()
           .Pci(pcidask::kDoWriteLine, 0, 3, 1)
           .Pci(pcidask::kDoWriteLine, 0, 1, 1)
           .Pci(pcidask::kDoWriteLine, 0, 3, 0)
           .Pci(pcidask::kDoWritePort, 0, 0, 0x5),
       {"laser-on", "line1=1", "laser-off", "do-port 0x5"}},
      {"refused card output",
       Fragment().Ao(0, 7).Pci(pcidask::kAoWrite | pcidask::kRefused, 1, 0, 8),
       {"ao0=0x0007", "rejected AO1=0x0008"}},
  };
  // row.what names the row when an expectation fails.
  for (const Row& row : rows) {
    EXPECT_EQ(EventTexts(DecodeRecords(row.fragment.ports, row.fragment.card)), row.events)
        << row.what;
  }
}

// HwInclude::All adds library calls, port reads and card reads. A refused registration shows as a
// failed call.
TEST(HwTraceDecode, AllIncludesReadsAndCalls) {
  Fragment f;
  // Pushed directly because Fragment has no helper for an init entry.
  f.ports.push_back({f.tick++, 0, 0, winio::kInit, 0});
  f.In(0x2A8, 0x01);
  f.Pci(pcidask::kDiReadPort, 0, 0, 0x8).Pci(pcidask::kDoReadLine, 0, 3, 1);
  f.Pci(pcidask::kRegister | pcidask::kRefused, 0, 0, 1);
  EXPECT_EQ(EventTexts(DecodeRecords(f.ports, f.card, HwInclude::All)),
            (Texts{"call InitWinIo", "in 0x2A8=0x01", "read DI0=0x8", "read DO0 line3=0x1",
                   "call Register_Card(1,0) failed"}));
  // Every entry here is a call or a read, so the default decode yields no event.
  EXPECT_TRUE(DecodeRecords(f.ports, f.card).empty());
}

// Events from both records come out ordered by tick, whichever vector holds them.
TEST(HwTraceDecode, MergesBothRecordsInCounterOrder) {
  Fragment f;
  f.Out(0x2A9, 0x20).Ao(2, 1).Out(0x2AB, 0);
  EXPECT_EQ(
      EventTexts(DecodeRecords(f.ports, f.card), HwTicks::Absolute),
      (Texts{"t=1000 ctl-high 0x20 word=0x2000", "t=1001 ao2=0x0001", "t=1002 out 0x2AB=0x00"}));
}

}  // namespace
}  // namespace testsupport
