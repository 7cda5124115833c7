// The card library "PCI-Dask.so" as the system binds it: the types of its exports for the
// PCI-6208 card (8 analogue outputs, 4 digital outputs and 4 digital inputs on port 0), and
// the extra exports of the simulation that tests use. Loaded by path, not linked.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pcidask {

// Results: 0 or a card number on success, negative on failure.
inline constexpr std::int16_t kNoError = 0;
inline constexpr std::int16_t kErrorUnknownCardType = -1;
inline constexpr std::int16_t kErrorInvalidCardNumber = -2;
inline constexpr std::int16_t kErrorCardNotRegistered = -4;
inline constexpr std::int16_t kErrorInvalidIoChannel = -6;
inline constexpr std::int16_t kErrorOpenDriverFailed = -13;
inline constexpr std::int16_t kErrorNullPointer = -50;

inline constexpr std::uint16_t kCardPci6208 = 1;  // the one card type in the machine
inline constexpr std::uint16_t kAnalogChannels = 8;
inline constexpr std::uint16_t kDigitalLines = 4;

// The exports the system binds by name.
using RegisterCardFn = std::int16_t (*)(std::uint16_t cardType, std::uint16_t cardNumber);
using ReleaseCardFn = std::int16_t (*)(std::uint16_t card);
using AoWriteChannelFn = std::int16_t (*)(std::uint16_t card, std::uint16_t channel,
                                          std::int16_t value);
using DoWritePortFn = std::int16_t (*)(std::uint16_t card, std::uint16_t port, std::uint32_t value);
using DoWriteLineFn = std::int16_t (*)(std::uint16_t card, std::uint16_t port, std::uint16_t line,
                                       std::uint16_t state);
using DoReadLineFn = std::int16_t (*)(std::uint16_t card, std::uint16_t port, std::uint16_t line,
                                      std::uint16_t* state);
using DoReadPortFn = std::int16_t (*)(std::uint16_t card, std::uint16_t port, std::uint32_t* value);
using DiReadPortFn = std::int16_t (*)(std::uint16_t card, std::uint16_t port, std::uint32_t* value);

// What a record entry stands for; kRefused is or-ed in when the call failed and changed nothing.
inline constexpr std::uint8_t kRegister = 1;     // card: number asked for, value: card type
inline constexpr std::uint8_t kRelease = 2;      // card
inline constexpr std::uint8_t kAoWrite = 3;      // channel, value: the 16-bit code
inline constexpr std::uint8_t kDoWriteLine = 4;  // channel: port, line, value: 0 or 1
inline constexpr std::uint8_t kDoWritePort = 5;  // channel: port, value as passed
inline constexpr std::uint8_t kDoReadLine = 6;   // channel: port, line, value read
inline constexpr std::uint8_t kDoReadPort = 7;   // channel: port, value read
inline constexpr std::uint8_t kDiReadPort = 8;   // channel: port, value read
inline constexpr std::uint8_t kRefused = 0x80;

// The digital input port value when the library is loaded: the trigger input (bit 3,
// active when clear) is released.
inline constexpr std::uint32_t kIdleInput = 0x08;

}  // namespace pcidask

extern "C" {

// One recorded call, with the counter time (win::PerfCounter) at which it happened.
// Arguments above 255 are stored as 255 (such calls are refused).
struct SimPciEntry {
  std::int64_t tick;
  std::uint32_t value;
  std::uint8_t kind;  // pcidask::kRegister ..., possibly with kRefused
  std::uint8_t card;
  std::uint8_t channel;  // analogue channel, or digital port
  std::uint8_t line;
};

}  // extern "C"

static_assert(sizeof(SimPciEntry) == 16);

namespace pcidask {

// The extra exports of the simulation.
using SimRecordCountFn = std::size_t (*)();
// Copies up to max entries from index first on into out; returns the number copied.
using SimReadRecordFn = std::size_t (*)(std::size_t first, SimPciEntry* out, std::size_t max);
using SimClearRecordFn = void (*)();
// Recording is off when the library is loaded (a running program keeps no record); on, the
// record holds a bounded number of entries and SimPci_RecordDropped (a SimRecordCountFn)
// counts the calls left out since it was cleared. Off, calls still act but leave no entry.
using SimSetRecordingFn = void (*)(bool on);
// The value that DI_ReadPort returns for port 0.
using SimSetInputFn = void (*)(std::uint32_t value);
// The next `calls` Register_Card calls fail (negative: every call, until set to 0 again).
using SimFailRegisterFn = void (*)(std::int32_t calls);
using SimIsRegisteredFn = bool (*)();
// The last code written to an analogue channel; 0 for a channel outside the card.
using SimAnalogStateFn = std::uint16_t (*)(std::uint16_t channel);
// The digital output lines as a port value (bit n = line n).
using SimOutputStateFn = std::uint32_t (*)();
// Writes out the hardware log and appends to path from now on (null or empty: no log).
using SimSetLogFn = void (*)(const char* path);
// Unregistered, outputs 0, input kIdleInput, no forced failure, record empty and on.
using SimResetFn = void (*)();

}  // namespace pcidask
