// The simulated port board behind the WinIo exports: one byte of state per I/O port, a
// settable input byte at 0x2A8, and, while a test has it on, a record of every call with
// its counter time.
// Every export holds one lock; after the board is destroyed (exit, unload) calls do nothing.
#include <array>
#include <cstdio>
#include <mutex>
#include <type_traits>

#include "platform/win/winclock.h"
#include "platform/winio/sim_recorder.h"
#include "platform/winio/winio_api.h"

namespace {

simhw::StateLock lock;  // outlives the board

const char* CallName(std::uint8_t kind) {
  switch (kind) {
    case winio::kInit: return "InitWinIo";
    case winio::kFree: return "FreeWinIo";
    case winio::kCheck: return "check_io";
    default: return "?";
  }
}

// The log's line of an output or library call, made on the log's writer thread.
int LogLine(char* out, std::size_t size, const simhw::LogEntry& e) {
  const auto t = static_cast<long long>(e.tick);
  if (e.kind == winio::kOut || e.kind == winio::kOut98)
    return std::snprintf(out, size, "t=%lld out 0x%03X 0x%02X\n", t, e.port,
                         static_cast<unsigned>(e.value));
  return std::snprintf(out, size, "t=%lld call %s\n", t, CallName(e.kind));
}

struct Board {
  ~Board() { lock.Close(); }
  simhw::CallRecord<SimWinIoEntry, simhw::kRecordLimit> record;
  simhw::HardwareLog log{"winio", &win::PerfCounter, &LogLine};
  bool recording = false;  // a running program keeps no record
  std::uint8_t input = 0;
  std::array<std::uint8_t, 0x10000> ports{};
};

Board board;

std::uint16_t BusPort(std::int32_t port) { return static_cast<std::uint16_t>(port & 0xFFFF); }

// A mirror position goes to the board as eight bytes, 0x2A0 to 0x2A7 in that order; the
// log makes a caller wait only before the first of them, never between them.
bool ContinuesOutput(std::uint8_t kind, std::uint16_t port) {
  return (kind == winio::kOut || kind == winio::kOut98) && port > 0x2A0 && port <= 0x2A7;
}

// Caller holds the lock. The counter is read only when the call leaves a trace. The log
// holds the outputs and the library calls, not the reads.
void Trace(std::uint8_t kind, std::uint16_t port, std::uint8_t value) {
  const bool log = board.log.Enabled() && kind != winio::kIn && kind != winio::kIn98;
  if (!board.recording && !log) return;
  const std::int64_t tick = win::PerfCounter();
  if (board.recording) board.record.Append({tick, value, port, kind, 0});
  if (log) board.log.Put({tick, value, port, 0, kind, 0}, ContinuesOutput(kind, port));
}

std::int32_t Write(std::uint8_t kind, std::int32_t port, std::int32_t value) {
  const std::uint16_t bus = BusPort(port);
  const auto byte = static_cast<std::uint8_t>(value & 0xFF);
  std::lock_guard guard(lock);
  if (lock.Closed()) return 0;
  board.ports[bus] = byte;
  Trace(kind, bus, byte);
  return 1;
}

std::int32_t Read(std::uint8_t kind, std::int32_t port) {
  const std::uint16_t bus = BusPort(port);
  std::lock_guard guard(lock);
  if (lock.Closed()) return 0;
  const std::uint8_t byte = bus == winio::kInputPort ? board.input : board.ports[bus];
  Trace(kind, bus, byte);
  return byte;
}

void Call(std::uint8_t kind) {
  std::lock_guard guard(lock);
  if (lock.Closed()) return;
  Trace(kind, 0, 0);
  if (kind == winio::kFree) board.log.Flush();
}

}  // namespace

extern "C" {

bool InitWinIo() {
  Call(winio::kInit);
  return true;
}

bool FreeWinIo() {
  Call(winio::kFree);
  return true;
}

std::int32_t check_io() {
  Call(winio::kCheck);
  return 1;
}

std::int32_t OutPort(std::int32_t port, std::int32_t value) {
  return Write(winio::kOut, port, value);
}
std::int32_t InPort(std::int32_t port) { return Read(winio::kIn, port); }
std::int32_t OutPort98(std::int32_t port, std::int32_t value) {
  return Write(winio::kOut98, port, value);
}
std::int32_t InPort98(std::int32_t port) { return Read(winio::kIn98, port); }

std::size_t SimWinIo_RecordCount() {
  std::lock_guard guard(lock);
  return lock.Closed() ? 0 : board.record.Size();
}

std::size_t SimWinIo_RecordDropped() {
  std::lock_guard guard(lock);
  return lock.Closed() ? 0 : board.record.Dropped();
}

std::size_t SimWinIo_ReadRecord(std::size_t first, SimWinIoEntry* out, std::size_t max) {
  std::lock_guard guard(lock);
  return lock.Closed() ? 0 : board.record.Copy(first, out, max);
}

void SimWinIo_ClearRecord() {
  std::lock_guard guard(lock);
  if (!lock.Closed()) board.record.Clear();
}

void SimWinIo_SetRecording(bool on) {
  std::lock_guard guard(lock);
  if (!lock.Closed()) board.recording = on;
}

void SimWinIo_SetInput(std::uint8_t value) {
  std::lock_guard guard(lock);
  if (!lock.Closed()) board.input = value;
}

std::uint8_t SimWinIo_PortState(std::int32_t port) {
  std::lock_guard guard(lock);
  return lock.Closed() ? 0 : board.ports[BusPort(port)];
}

void SimWinIo_SetLog(const char* path) {
  std::lock_guard guard(lock);
  if (!lock.Closed()) board.log.Open(path);
}

void SimWinIo_Reset() {
  std::lock_guard guard(lock);
  if (lock.Closed()) return;
  board.record.Clear();
  board.recording = true;
  board.input = 0;
  board.ports.fill(0);
}

}  // extern "C"

// The exports must have exactly the types the system binds.
static_assert(std::is_same_v<decltype(&InitWinIo), winio::InitWinIoFn>);
static_assert(std::is_same_v<decltype(&FreeWinIo), winio::FreeWinIoFn>);
static_assert(std::is_same_v<decltype(&check_io), winio::CheckIoFn>);
static_assert(std::is_same_v<decltype(&OutPort), winio::OutPortFn>);
static_assert(std::is_same_v<decltype(&InPort), winio::InPortFn>);
static_assert(std::is_same_v<decltype(&OutPort98), winio::OutPortFn>);
static_assert(std::is_same_v<decltype(&InPort98), winio::InPortFn>);
static_assert(std::is_same_v<decltype(&SimWinIo_RecordCount), winio::SimRecordCountFn>);
static_assert(std::is_same_v<decltype(&SimWinIo_ReadRecord), winio::SimReadRecordFn>);
static_assert(std::is_same_v<decltype(&SimWinIo_RecordDropped), winio::SimRecordCountFn>);
static_assert(std::is_same_v<decltype(&SimWinIo_ClearRecord), winio::SimClearRecordFn>);
static_assert(std::is_same_v<decltype(&SimWinIo_SetRecording), winio::SimSetRecordingFn>);
static_assert(std::is_same_v<decltype(&SimWinIo_SetInput), winio::SimSetInputFn>);
static_assert(std::is_same_v<decltype(&SimWinIo_PortState), winio::SimPortStateFn>);
static_assert(std::is_same_v<decltype(&SimWinIo_Reset), winio::SimResetFn>);
static_assert(std::is_same_v<decltype(&SimWinIo_SetLog), winio::SimSetLogFn>);
