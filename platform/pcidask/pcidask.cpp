// The simulated PCI-6208 card behind the PCI-DASK exports: card registration, analogue
// output codes, digital output lines, a settable digital input port, and, while a test has
// it on, a record of every call with its counter time. Calls on an unregistered card are refused and change nothing.
#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>
#include <type_traits>

#include "platform/pcidask/pcidask_api.h"
#include "platform/win/winclock.h"
#include "platform/winio/sim_recorder.h"

namespace {

using namespace pcidask;

// Being defined before card, it is destroyed after it, so Card's destructor can close it. Once
// closed, every export returns an error, 0 or nothing, and leaves no record.
simhw::StateLock lock;  // outlives the card

// The log's line of an output the card took or of a registration or release, made on the
// log's writer thread.
int LogLine(char* out, std::size_t size, const simhw::LogEntry& e) {
  // Returns the snprintf length. Kinds that are never logged, such as the reads, give 0. An
  // analogue code prints as four hex digits, so code 0x8000 on channel 1 prints "AO ch1 0x8000".
  const auto t = static_cast<long long>(e.tick);
  const auto value = static_cast<unsigned>(e.value);
  switch (e.kind) {
    case kAoWrite: return std::snprintf(out, size, "t=%lld AO ch%u 0x%04X\n", t, e.channel, value);
    case kDoWriteLine: return std::snprintf(out, size, "t=%lld DO line%u %u\n", t, e.channel, value);
    case kDoWritePort:
      return std::snprintf(out, size, "t=%lld DO port%u 0x%X\n", t, e.channel, value);
    case kRegister:
      // The first number printed is the card type, which Finish passes in the entry's value.
      return std::snprintf(out, size, "t=%lld call Register_Card(%u, %u) = %d\n", t, value,
                           e.port, e.result);
    case kRelease:
      return std::snprintf(out, size, "t=%lld call Release_Card(%u) = %d\n", t, e.port, e.result);
    default: return 0;
  }
}

struct Card {
  // Closing the lock here makes exports called during or after static teardown refuse rather than
  // touch a destroyed card.
  ~Card() { lock.Close(); }
  simhw::CallRecord<SimPciEntry, simhw::kRecordLimit> record;
  simhw::HardwareLog log{"PCI-Dask", &win::PerfCounter, &LogLine};
  bool recording = false;  // a running program keeps no record
  bool registered = false;
  // Positive: that many Register_Card calls still fail. Negative: every call fails. 0: no forced
  // failure.
  std::int32_t failRegister = 0;
  std::uint32_t input = kIdleInput;
  // Bit n is digital output line n. Only the low kDigitalLines bits are ever set.
  std::uint32_t lines = 0;
  std::array<std::uint16_t, kAnalogChannels> analog{};
};

Card card;

// With 4 lines this is (1 << 4) - 1 = 0xF.
constexpr std::uint32_t kLineMask = (1u << kDigitalLines) - 1;

// For example, channel 300 is stored in the record as 255.
std::uint8_t Small(std::uint16_t v) {
  return static_cast<std::uint8_t>(std::min<std::uint16_t>(v, 255));
}

// One call's entry; the caller holds the lock.
struct Call {
  std::uint8_t kind;
  std::uint16_t card;
  // For digital calls, channel holds the port.
  std::uint16_t channel = 0;
  std::uint16_t line = 0;
  std::uint32_t value = 0;
};

// Records the call and returns the result; the counter is read only when there is a trace.
// The log holds the outputs the card took and every registration and release.
std::int16_t Finish(const Call& call, std::int16_t result, bool output) {
  const bool libraryCall = call.kind == kRegister || call.kind == kRelease;
  // Registration and release are logged whenever the log is enabled. Outputs are logged only when
  // accepted. Reads pass output false and so are never logged.
  const bool log = card.log.Enabled() && (libraryCall || (output && result >= 0));
  // With neither a record nor a log, the counter is not read at all.
  if (!card.recording && !log) return result;
  const std::int64_t tick = win::PerfCounter();
  if (card.recording) {
    // For example, a refused analogue write records kind 0x83 (kAoWrite | kRefused).
    const auto kind = static_cast<std::uint8_t>(call.kind | (result < 0 ? kRefused : 0));
    card.record.Append(
        {tick, call.value, kind, Small(call.card), Small(call.channel), Small(call.line)});
  }
  if (log) {
    // A line write logs its line number in the channel slot. Other calls log their channel or
    // port.
    const std::uint16_t channel = call.kind == kDoWriteLine ? call.line : call.channel;
    // A mirror position is channel 0 then channel 1: the log makes a caller wait only before
    // the first, never between them.
    const bool continued = call.kind == kAoWrite && call.channel == 1;
    card.log.Put({tick, call.value, call.card, channel, call.kind, result}, continued);
  }
  return result;
}

std::int16_t CheckCard(std::uint16_t number) {
  // Only card 0 exists, and only between a successful registration and its release.
  return card.registered && number == 0 ? kNoError : kErrorCardNotRegistered;
}

std::int16_t CheckPort(std::uint16_t number, std::uint16_t port) {
  const std::int16_t result = CheckCard(number);
  // The card check comes first: an unregistered card asked for port 1 gives
  // kErrorCardNotRegistered, not kErrorInvalidIoChannel.
  return result < 0 || port == 0 ? result : kErrorInvalidIoChannel;
}

std::int16_t Register(std::uint16_t type, std::uint16_t number) {
  // Forced failure is checked before the arguments, so even a valid call fails and uses up one
  // count.
  if (card.failRegister != 0) {
    if (card.failRegister > 0) --card.failRegister;
    return kErrorOpenDriverFailed;
  }
  if (type != kCardPci6208) return kErrorUnknownCardType;
  if (number != 0) return kErrorInvalidCardNumber;
  // Registering an already registered card succeeds again.
  card.registered = true;
  return 0;
}

}  // namespace

extern "C" {

std::int16_t Register_Card(std::uint16_t cardType, std::uint16_t cardNumber) {
  std::lock_guard guard(lock);
  if (lock.Closed()) return kErrorCardNotRegistered;
  const std::int16_t result = Register(cardType, cardNumber);
  // The record gets the asked-for number as card and the card type as value.
  return Finish({kRegister, cardNumber, 0, 0, cardType}, result, false);
}

std::int16_t Release_Card(std::uint16_t number) {
  std::lock_guard guard(lock);
  if (lock.Closed()) return kErrorCardNotRegistered;
  const std::int16_t result = CheckCard(number);
  if (result == kNoError) card.registered = false;
  // Finish's return equals result. The log is flushed after every release attempt, so it is
  // written out by the time the card is let go.
  Finish({kRelease, number}, result, false);
  card.log.Flush();
  return result;
}

std::int16_t AO_WriteChannel(std::uint16_t number, std::uint16_t channel, std::int16_t value) {
  std::lock_guard guard(lock);
  if (lock.Closed()) return kErrorCardNotRegistered;
  std::int16_t result = CheckCard(number);
  // The channel is checked only once the card passes, so a card error takes priority.
  if (result == kNoError && channel >= kAnalogChannels) result = kErrorInvalidIoChannel;
  // The signed value is reinterpreted as a 16-bit code: -1 becomes 0xFFFF.
  const auto code = static_cast<std::uint16_t>(value);
  // A refused write leaves the stored code unchanged but is still recorded with the code asked
  // for.
  if (result == kNoError) card.analog[channel] = code;
  return Finish({kAoWrite, number, channel, 0, code}, result, true);
}

std::int16_t DO_WritePort(std::uint16_t number, std::uint16_t port, std::uint32_t value) {
  std::lock_guard guard(lock);
  if (lock.Closed()) return kErrorCardNotRegistered;
  const std::int16_t result = CheckPort(number, port);
  // Only the line bits are kept, while the record keeps the value as passed: 0x1F stores 0xF and
  // records 0x1F.
  if (result == kNoError) card.lines = value & kLineMask;
  return Finish({kDoWritePort, number, port, 0, value}, result, true);
}

std::int16_t DO_WriteLine(std::uint16_t number, std::uint16_t port, std::uint16_t line,
                          std::uint16_t state) {
  std::lock_guard guard(lock);
  if (lock.Closed()) return kErrorCardNotRegistered;
  std::int16_t result = CheckPort(number, port);
  if (result == kNoError && line >= kDigitalLines) result = kErrorInvalidIoChannel;
  // Any nonzero state counts as 1.
  const std::uint32_t level = state != 0 ? 1 : 0;
  if (result == kNoError) card.lines = (card.lines & ~(1u << line)) | (level << line);
  return Finish({kDoWriteLine, number, port, line, level}, result, true);
}

std::int16_t DO_ReadLine(std::uint16_t number, std::uint16_t port, std::uint16_t line,
                         std::uint16_t* state) {
  std::lock_guard guard(lock);
  if (lock.Closed()) return kErrorCardNotRegistered;
  std::int16_t result = CheckPort(number, port);
  if (result == kNoError && line >= kDigitalLines) result = kErrorInvalidIoChannel;
  // The null pointer is checked only after the card, port and line all pass.
  if (result == kNoError && !state) result = kErrorNullPointer;
  // A refused read records level 0 and leaves *state untouched.
  const std::uint16_t level = result == kNoError ? (card.lines >> line) & 1 : 0;
  if (result == kNoError) *state = level;
  return Finish({kDoReadLine, number, port, line, level}, result, false);
}

std::int16_t DO_ReadPort(std::uint16_t number, std::uint16_t port, std::uint32_t* value) {
  std::lock_guard guard(lock);
  if (lock.Closed()) return kErrorCardNotRegistered;
  std::int16_t result = CheckPort(number, port);
  if (result == kNoError && !value) result = kErrorNullPointer;
  const std::uint32_t read = result == kNoError ? card.lines : 0;
  if (result == kNoError) *value = read;
  return Finish({kDoReadPort, number, port, 0, read}, result, false);
}

std::int16_t DI_ReadPort(std::uint16_t number, std::uint16_t port, std::uint32_t* value) {
  std::lock_guard guard(lock);
  if (lock.Closed()) return kErrorCardNotRegistered;
  std::int16_t result = CheckPort(number, port);
  if (result == kNoError && !value) result = kErrorNullPointer;
  // Returns the input exactly as SimPci_SetInput stored it, without the line mask.
  const std::uint32_t read = result == kNoError ? card.input : 0;
  if (result == kNoError) *value = read;
  return Finish({kDiReadPort, number, port, 0, read}, result, false);
}

std::size_t SimPci_RecordCount() {
  std::lock_guard guard(lock);
  if (lock.Closed()) return 0;
  return card.record.Size();
}

std::size_t SimPci_RecordDropped() {
  std::lock_guard guard(lock);
  if (lock.Closed()) return 0;
  return card.record.Dropped();
}

std::size_t SimPci_ReadRecord(std::size_t first, SimPciEntry* out, std::size_t max) {
  std::lock_guard guard(lock);
  if (lock.Closed()) return 0;
  // Copies entries from index first onward. The number copied is returned and is at most max.
  return card.record.Copy(first, out, max);
}

void SimPci_ClearRecord() {
  std::lock_guard guard(lock);
  if (lock.Closed()) return;
  card.record.Clear();
}

void SimPci_SetRecording(bool on) {
  std::lock_guard guard(lock);
  if (lock.Closed()) return;
  // Recording starts off in a loaded library; SimPci_Reset turns it on.
  card.recording = on;
}

void SimPci_SetInput(std::uint32_t value) {
  std::lock_guard guard(lock);
  if (lock.Closed()) return;
  card.input = value;
}

void SimPci_FailRegister(std::int32_t calls) {
  std::lock_guard guard(lock);
  if (lock.Closed()) return;
  // Replaces any count left from an earlier call.
  card.failRegister = calls;
}

bool SimPci_IsRegistered() {
  std::lock_guard guard(lock);
  // 0 converts to false.
  if (lock.Closed()) return 0;
  return card.registered;
}

std::uint16_t SimPci_AnalogState(std::uint16_t channel) {
  std::lock_guard guard(lock);
  if (lock.Closed()) return 0;
  // A channel outside the card reads as 0 rather than being refused.
  return channel < kAnalogChannels ? card.analog[channel] : 0;
}

std::uint32_t SimPci_OutputState() {
  std::lock_guard guard(lock);
  if (lock.Closed()) return 0;
  return card.lines;
}

void SimPci_SetLog(const char* path) {
  std::lock_guard guard(lock);
  // Opening the log is skipped once the lock is closed.
  if (!lock.Closed()) card.log.Open(path);
}

// Leaves the hardware log as it is. Unlike the state at load, it turns recording on.
void SimPci_Reset() {
  std::lock_guard guard(lock);
  if (lock.Closed()) return;
  card.record.Clear();
  card.recording = true;
  card.registered = false;
  card.failRegister = 0;
  card.input = kIdleInput;
  card.lines = 0;
  card.analog.fill(0);
}

}  // extern "C"

// The exports must have exactly the types the system binds.
static_assert(std::is_same_v<decltype(&Register_Card), RegisterCardFn>);
static_assert(std::is_same_v<decltype(&Release_Card), ReleaseCardFn>);
static_assert(std::is_same_v<decltype(&AO_WriteChannel), AoWriteChannelFn>);
static_assert(std::is_same_v<decltype(&DO_WritePort), DoWritePortFn>);
static_assert(std::is_same_v<decltype(&DO_WriteLine), DoWriteLineFn>);
static_assert(std::is_same_v<decltype(&DO_ReadLine), DoReadLineFn>);
static_assert(std::is_same_v<decltype(&DO_ReadPort), DoReadPortFn>);
static_assert(std::is_same_v<decltype(&DI_ReadPort), DiReadPortFn>);
static_assert(std::is_same_v<decltype(&SimPci_RecordCount), SimRecordCountFn>);
static_assert(std::is_same_v<decltype(&SimPci_ReadRecord), SimReadRecordFn>);
// The dropped count shares SimRecordCountFn because it has the same signature as
// SimPci_RecordCount.
static_assert(std::is_same_v<decltype(&SimPci_RecordDropped), SimRecordCountFn>);
static_assert(std::is_same_v<decltype(&SimPci_ClearRecord), SimClearRecordFn>);
static_assert(std::is_same_v<decltype(&SimPci_SetRecording), SimSetRecordingFn>);
static_assert(std::is_same_v<decltype(&SimPci_SetInput), SimSetInputFn>);
static_assert(std::is_same_v<decltype(&SimPci_FailRegister), SimFailRegisterFn>);
static_assert(std::is_same_v<decltype(&SimPci_IsRegistered), SimIsRegisteredFn>);
static_assert(std::is_same_v<decltype(&SimPci_AnalogState), SimAnalogStateFn>);
static_assert(std::is_same_v<decltype(&SimPci_OutputState), SimOutputStateFn>);
static_assert(std::is_same_v<decltype(&SimPci_SetLog), SimSetLogFn>);
static_assert(std::is_same_v<decltype(&SimPci_Reset), SimResetFn>);
