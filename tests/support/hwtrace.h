// The hardware record of a test, decoded: the calls the system made on the simulated port
// board (winio.so) and card (PCI-Dask.so) become galvo points, control-word bytes, timer
// settings, supply commands and laser switching, each with its counter time, so a test can
// state a whole run as a short list of events. Also sets the simulated inputs.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/pcidask/pcidask_api.h"
#include "platform/winio/winio_api.h"

namespace testsupport {

enum class HwKind {
  GalvoPoint,     // x, y: eight writes 0x2A0..0x2A7, or card AO channel 0 then 1
  ControlLow,     // value: byte written to 0x2A8; word: the control word image after it
  ControlHigh,    // value: byte written to 0x2A9; word: the image after it
  LaserOn,        // port board: a 0x2A9 write that sets / clears bit 0x0200 of the image, in
  LaserOff,       //   place of its ControlHigh (value, word as there); card: DO line 3 to 1 / 0
  TimerControl,   // value: byte written to the 8254 control port 0x2AF (CO2 laser switching
                  //   is timer based: its counts show as TimerCounter events only)
  TimerCounter,   // id: counter 0..2, value: the 16-bit count (low byte, then high byte)
  SupplyCommand,  // id: command byte (0x2A0), value: value byte (0x2A1), strobed by 0xFF to 0x2AA
  CardLine,       // id: DO line other than 3, value: 0 or 1
  CardPort,       // value: DO port 0 value as passed
  AO,             // id: analogue channel, value: code (a lone channel 0 or 1, or channels 2..7)
  RawOut,         // id: port, value: byte; a port write that is part of none of the above
  Rejected,       // a card output refused by the card (unregistered, bad channel); text says which
  PortRead,       // id: port, value: byte read (only with HwInclude::All)
  CardRead,       // id: port, line, value read; text says which call (only with HwInclude::All)
  Call,           // InitWinIo, FreeWinIo, check_io, Register_Card, Release_Card (HwInclude::All)
};

struct HwEvent {
  HwKind kind = HwKind::RawOut;
  std::int64_t tick = 0;     // counter time of the event's first call
  std::int64_t endTick = 0;  // counter time of its last call
  bool card = false;         // from the card library (else the port board)
  int x = 0, y = 0;
  unsigned id = 0;
  unsigned line = 0;
  std::uint32_t value = 0;
  std::uint16_t word = 0;
  std::string detail;  // Rejected, CardRead and Call: the call's name and arguments

  bool operator==(const HwEvent&) const = default;
};

enum class HwInclude { Outputs, All };
enum class HwTicks { None, Absolute, Relative };

struct GalvoXY {
  int x = 0, y = 0;
  bool operator==(const GalvoXY&) const = default;
};

// The raw records, each call as the library stored it; throws when the record was full.
std::vector<SimWinIoEntry> ReadWinIoRecord();
std::vector<SimPciEntry> ReadPciRecord();

// Decodes both records, merged in counter order. Outputs leaves out reads and library calls.
std::vector<HwEvent> DecodeHardwareRecord(HwInclude include = HwInclude::Outputs);
std::vector<HwEvent> DecodeRecords(const std::vector<SimWinIoEntry>& ports,
                                   const std::vector<SimPciEntry>& card,
                                   HwInclude include = HwInclude::Outputs);

// Compact text of one event, e.g. "point -1,300", "ctl-high 0x22 word=0x2200",
// "counter0=2000", "supply 0xAA 72", "laser-on", "line0=1", "ao2=0x3FFF", "out 0x2AB=0x12".
std::string EventText(const HwEvent& event);
// One text per event; Absolute prefixes "t=<tick> ", Relative "+<ticks since the first> ".
std::vector<std::string> EventTexts(const std::vector<HwEvent>& events,
                                    HwTicks ticks = HwTicks::None);
// All events, one per line with absolute ticks (for failure messages).
std::string Describe(const std::vector<HwEvent>& events);
void PrintTo(const HwEvent& event, std::ostream* out);

std::vector<GalvoXY> GalvoPoints(const std::vector<HwEvent>& events);
std::vector<HwEvent> OnlyKinds(const std::vector<HwEvent>& events, std::vector<HwKind> kinds);
// Ticks from each event's start to the next one's (one fewer than events).
std::vector<std::int64_t> TickGaps(const std::vector<HwEvent>& events);

// The simulated hardware. Call ClearHardwareRecord or ResetHardware before the system binds
// the libraries: this keeps them loaded, so their record outlives the system's unbinding.
// The libraries keep no record until a test switches it on: both of these empty the record
// and switch it on.
void ClearHardwareRecord();
void ResetHardware();
void SetHardwareRecording(bool on);
// Both libraries write their hardware log to path from now on (empty: no log); the log of
// before is written out first.
void SetHardwareLog(const std::string& path);
void SetPortInput(std::uint8_t value);      // the byte InPort(0x2A8) returns
void SetCardInput(std::uint32_t value);     // what DI_ReadPort(0, 0, ...) stores
void FailRegisterCard(std::int32_t calls);  // negative: all calls until FailRegisterCard(0)
std::uint8_t PortState(std::int32_t port);
std::uint16_t CardAnalogState(std::uint16_t channel);
std::uint32_t CardOutputLines();
bool CardRegistered();

}  // namespace testsupport
