// The port-access library "winio.so" as the system binds it: the types of its exports, and
// the extra exports of the simulated port board (0x2A0 to 0x2AF) that tests use to read the
// call record and to set the board's input byte. The library is loaded by path, not linked.
#pragma once

#include <cstddef>
#include <cstdint>

namespace winio {

// The exports the system binds by name.
using InitWinIoFn = bool (*)();
using FreeWinIoFn = bool (*)();
using CheckIoFn = std::int32_t (*)();
// Writes the low 8 bits of value to the port; returns 1.
using OutPortFn = std::int32_t (*)(std::int32_t port, std::int32_t value);
// Returns the byte read from the port in the low 8 bits.
using InPortFn = std::int32_t (*)(std::int32_t port);

// The board's one input port: bit 0 is the trigger input, the whole byte the status inputs.
inline constexpr std::int32_t kInputPort = 0x2A8;

// What a record entry stands for.
inline constexpr std::uint8_t kOut = 1;    // OutPort: port, byte written
inline constexpr std::uint8_t kIn = 2;     // InPort: port, byte read
inline constexpr std::uint8_t kOut98 = 3;  // OutPort98
inline constexpr std::uint8_t kIn98 = 4;   // InPort98
inline constexpr std::uint8_t kInit = 5;   // InitWinIo
inline constexpr std::uint8_t kFree = 6;   // FreeWinIo
inline constexpr std::uint8_t kCheck = 7;  // check_io

}  // namespace winio

extern "C" {

// One recorded call, with the counter time (win::PerfCounter) at which it happened.
struct SimWinIoEntry {
  std::int64_t tick;
  std::uint32_t value;  // the byte written or read
  std::uint16_t port;   // the I/O port (16-bit, as on the bus)
  std::uint8_t kind;    // winio::kOut ...
  std::uint8_t reserved;
};

}  // extern "C"

static_assert(sizeof(SimWinIoEntry) == 16);

namespace winio {

// The extra exports of the simulation.
using SimRecordCountFn = std::size_t (*)();
// Copies up to max entries from index first on into out; returns the number copied.
using SimReadRecordFn = std::size_t (*)(std::size_t first, SimWinIoEntry* out, std::size_t max);
using SimClearRecordFn = void (*)();
// Recording is off when the library is loaded (a running program keeps no record); on, the
// record holds a bounded number of entries and SimWinIo_RecordDropped (a SimRecordCountFn)
// counts the calls left out since it was cleared. Off, calls still act but leave no entry.
using SimSetRecordingFn = void (*)(bool on);
// The byte that InPort(0x2A8) returns (0 when the library is loaded).
using SimSetInputFn = void (*)(std::uint8_t value);
// The last byte written to a port (0 before the first write).
using SimPortStateFn = std::uint8_t (*)(std::int32_t port);
// Writes out the hardware log and appends to path from now on (null or empty: no log).
using SimSetLogFn = void (*)(const char* path);
// Forgets every port byte, the input byte and the record; recording on again.
using SimResetFn = void (*)();

}  // namespace winio
