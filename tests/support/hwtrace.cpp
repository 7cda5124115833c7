/*
 * Loads the simulated port-board and card libraries from the program folder on first use, binds
 * their test entry points, and forwards record, reset and input calls to them. Decoding merges the
 * two raw records by counter tick into one call order and feeds each entry to Decoder, which
 * gathers multi-call patterns (mirror-point and supply sequences, 8254 counter byte pairs, AO
 * channel 0 then 1) into single events. Incomplete patterns wait in the decoder until they are
 * completed or interrupted, then come out as plain events; Finish releases what is still held and
 * restores call order. The text helpers turn events into short lines for golden comparisons.
 */
#include "tests/support/hwtrace.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "tests/support/program_folder.h"

namespace testsupport {
namespace {

// Opened like the system opens them (absolute path in the program folder), so the handles
// are the system's libraries and their state is shared. Never closed.
void* OpenLibrary(const char* file) {
  const std::string path = ProgramFolder() + file;
  // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at a
  // later call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw std::runtime_error("cannot load " + path + ": " + dlerror());
  return handle;
}

template <class Fn>
Fn Bind(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  if (!symbol) throw std::runtime_error(std::string("simulated hardware lacks ") + name);
  return reinterpret_cast<Fn>(symbol);
}

// Members initialise in declaration order, so both handles are open before the Bind calls below
// use them; declaring a binding above its handle would read a handle not yet opened.
struct Libraries {
  void* ports = OpenLibrary("winio.so");
  void* card = OpenLibrary("PCI-Dask.so");
  winio::SimRecordCountFn portCount = Bind<winio::SimRecordCountFn>(ports, "SimWinIo_RecordCount");
  winio::SimReadRecordFn portRead = Bind<winio::SimReadRecordFn>(ports, "SimWinIo_ReadRecord");
  winio::SimRecordCountFn portDropped =
      Bind<winio::SimRecordCountFn>(ports, "SimWinIo_RecordDropped");
  winio::SimClearRecordFn portClear = Bind<winio::SimClearRecordFn>(ports, "SimWinIo_ClearRecord");
  winio::SimSetRecordingFn portRecording =
      Bind<winio::SimSetRecordingFn>(ports, "SimWinIo_SetRecording");
  winio::SimSetInputFn portInput = Bind<winio::SimSetInputFn>(ports, "SimWinIo_SetInput");
  winio::SimPortStateFn portState = Bind<winio::SimPortStateFn>(ports, "SimWinIo_PortState");
  winio::SimResetFn portReset = Bind<winio::SimResetFn>(ports, "SimWinIo_Reset");
  winio::SimSetLogFn portLog = Bind<winio::SimSetLogFn>(ports, "SimWinIo_SetLog");
  pcidask::SimRecordCountFn cardCount = Bind<pcidask::SimRecordCountFn>(card, "SimPci_RecordCount");
  pcidask::SimReadRecordFn cardRead = Bind<pcidask::SimReadRecordFn>(card, "SimPci_ReadRecord");
  pcidask::SimRecordCountFn cardDropped =
      Bind<pcidask::SimRecordCountFn>(card, "SimPci_RecordDropped");
  pcidask::SimClearRecordFn cardClear = Bind<pcidask::SimClearRecordFn>(card, "SimPci_ClearRecord");
  pcidask::SimSetRecordingFn cardRecording =
      Bind<pcidask::SimSetRecordingFn>(card, "SimPci_SetRecording");
  pcidask::SimSetInputFn cardInput = Bind<pcidask::SimSetInputFn>(card, "SimPci_SetInput");
  pcidask::SimFailRegisterFn cardFail =
      Bind<pcidask::SimFailRegisterFn>(card, "SimPci_FailRegister");
  pcidask::SimIsRegisteredFn cardRegistered =
      Bind<pcidask::SimIsRegisteredFn>(card, "SimPci_IsRegistered");
  pcidask::SimAnalogStateFn cardAnalog =
      Bind<pcidask::SimAnalogStateFn>(card, "SimPci_AnalogState");
  pcidask::SimOutputStateFn cardLines = Bind<pcidask::SimOutputStateFn>(card, "SimPci_OutputState");
  pcidask::SimResetFn cardReset = Bind<pcidask::SimResetFn>(card, "SimPci_Reset");
  pcidask::SimSetLogFn cardLog = Bind<pcidask::SimSetLogFn>(card, "SimPci_SetLog");
};

const Libraries& Hw() {
  // Built on first use; if loading throws, the static stays unbuilt and the next call tries again.
  static const Libraries libraries;
  return libraries;
}

// A record that was full left calls out: a test must not take it for the whole run.
template <class Entry, class CountFn, class ReadFn>
std::vector<Entry> ReadAll(CountFn count, ReadFn read, CountFn dropped) {
  // Checked before reading: any dropped call makes the record unfit for whole-run checks.
  if (const std::size_t lost = dropped())
    throw std::runtime_error("the hardware record was full: " + std::to_string(lost) +
                             " calls were not recorded");
  std::vector<Entry> entries(count());
  // read returns how many entries it stored, and the vector is cut to that count.
  entries.resize(read(0, entries.data(), entries.size()));
  return entries;
}

std::string Format(const char* format, auto... args) {
  char text[160];
  // Texts longer than 159 characters are cut off.
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

constexpr int kMirrorPort = 0x2A0;
constexpr int kSupplyStrobe = 0x2AA;
constexpr int kControlLow = 0x2A8;
constexpr int kControlHigh = 0x2A9;
constexpr int kCounterPort = 0x2AC;  // counters 0..2 at 0x2AC..0x2AE
constexpr int kTimerControl = 0x2AF;
constexpr std::uint16_t kLaserBit = 0x0200;
constexpr unsigned kLaserLine = 3;

struct PortWrite {
  SimWinIoEntry entry;
  // Position of the call in the merged record of both libraries, used to put events back in call
  // order.
  std::size_t order;
};

struct CardWrite {
  SimPciEntry entry;
  std::size_t order;
};

// One pass over the merged record; events are kept with the order of their first call.
class Decoder {
 public:
  // Room for an event per call of the record.
  Decoder(HwInclude include, std::size_t calls) : include_(include) {
    events_.reserve(calls);
    orders_.reserve(calls);
  }

  void Port(const SimWinIoEntry& entry, std::size_t order);
  void Card(const SimPciEntry& entry, std::size_t order);
  std::vector<HwEvent> Finish();

 private:
  void Emit(std::size_t order, HwEvent event) {
    events_.push_back(std::move(event));
    orders_.push_back(order);
  }
  void Output(const PortWrite& write);
  bool ContinuesSequence(int port) const;
  void CompleteSequence();
  void FlushSequence();
  void Raw(const PortWrite& write);
  void Control(const PortWrite& write);
  void TimerControl(const PortWrite& write);
  void Counter(const PortWrite& write);
  void CardOutput(const CardWrite& write);
  void FlushAnalog();

  HwInclude include_;
  std::vector<HwEvent> events_;
  std::vector<std::size_t> orders_;  // each event's order, beside it
  std::vector<PortWrite> sequence_;  // mirror point or supply command, from 0x2A0 on
  // Low byte of a counter loaded low-then-high, held until its high byte arrives.
  std::optional<PortWrite> counterLow_[3];
  int counterAccess_[3] = {3, 3, 3};  // 8254 read/load: 1 low byte, 2 high byte, 3 both
  // Image of the 16-bit control word, built from the bytes written to 0x2A8 and 0x2A9; it starts
  // at zero.
  std::uint16_t word_ = 0;
  // An accepted AO channel 0 write waiting for a channel 1 write to make a galvo point.
  std::optional<CardWrite> analogX_;
};

HwEvent Event(HwKind kind, std::int64_t tick, std::int64_t endTick = -1) {
  HwEvent event;
  event.kind = kind;
  event.tick = tick;
  // A negative endTick, the default, makes a one-call event that ends where it starts.
  event.endTick = endTick < 0 ? tick : endTick;
  return event;
}

void Decoder::Port(const SimWinIoEntry& entry, std::size_t order) {
  static const char* const kCalls[] = {"", "", "", "", "", "InitWinIo", "FreeWinIo", "check_io"};
  // Outputs are always decoded; reads and library calls are decoded only with HwInclude::All.
  if (entry.kind == winio::kOut || entry.kind == winio::kOut98) return Output({entry, order});
  if (include_ != HwInclude::All) return;
  HwEvent event = Event(HwKind::PortRead, entry.tick);
  if (entry.kind == winio::kIn || entry.kind == winio::kIn98) {
    event.id = entry.port;
    event.value = entry.value;
  } else {
    event.kind = HwKind::Call;
    // Kinds past the end of the table show as "?".
    event.detail = entry.kind < std::size(kCalls) ? kCalls[entry.kind] : "?";
  }
  Emit(order, event);
}

void Decoder::Output(const PortWrite& write) {
  const int port = write.entry.port;
  // A pending sequence either takes this write or is first released as raw writes; this write is
  // then classified afresh, so a 0x2A0 write after a broken sequence starts a new one.
  if (!sequence_.empty()) {
    if (ContinuesSequence(port)) {
      sequence_.push_back(write);
      return CompleteSequence();
    }
    FlushSequence();
  }
  if (port == kMirrorPort) return sequence_.push_back(write);
  if (port == kControlLow || port == kControlHigh) return Control(write);
  if (port == kTimerControl) return TimerControl(write);
  if (port >= kCounterPort && port < kCounterPort + 3) return Counter(write);
  Raw(write);
}

// 0x2A0, 0x2A1, then 0x2A2..0x2A7 for a mirror point or 0x2AA for a supply command.
bool Decoder::ContinuesSequence(int port) const {
  const std::size_t n = sequence_.size();
  if (n == 2) return port == kMirrorPort + 2 || port == kSupplyStrobe;
  // After 0x2A0 and 0x2A1 either 0x2A2 or the strobe port may follow; otherwise the next port must
  // be 0x2A0 plus the count so far, so with five writes held only 0x2A5 continues.
  return port == kMirrorPort + static_cast<int>(n);
}

void Decoder::CompleteSequence() {
  const auto byte = [this](std::size_t i) { return sequence_[i].entry.value; };
  const std::size_t n = sequence_.size();
  const bool supply = n == 3 && sequence_[2].entry.port == kSupplyStrobe;
  // A supply command is complete at three writes, a mirror point only at eight.
  if (!supply && n < 8) return;
  // A mirror point writes each coordinate twice. Bytes FF FF FF FF 2C 01 2C 01 pass, giving x =
  // int16(0xFFFF) = -1 and y = 0x012C = 300.
  const bool repeated = supply || (byte(0) == byte(2) && byte(1) == byte(3) && byte(4) == byte(6) &&
                                   byte(5) == byte(7));
  // A sequence that fails the repeat check, or a strobe byte other than 0xFF, is kept as plain
  // writes.
  if (!repeated || (supply && byte(2) != 0xFF)) return FlushSequence();
  HwEvent event = Event(supply ? HwKind::SupplyCommand : HwKind::GalvoPoint,
                        sequence_.front().entry.tick, sequence_.back().entry.tick);
  if (supply) {
    event.id = byte(0);
    event.value = byte(1);
  } else {
    event.x = static_cast<std::int16_t>(byte(1) << 8 | byte(0));
    event.y = static_cast<std::int16_t>(byte(5) << 8 | byte(4));
  }
  // Placed at its first write's order; reads and card calls logged between its writes may already
  // have been emitted with later orders, which is why Finish may need to sort.
  Emit(sequence_.front().order, event);
  sequence_.clear();
}

void Decoder::FlushSequence() {
  for (const PortWrite& write : sequence_) Raw(write);
  sequence_.clear();
}

void Decoder::Raw(const PortWrite& write) {
  HwEvent event = Event(HwKind::RawOut, write.entry.tick);
  event.id = write.entry.port;
  event.value = write.entry.value;
  Emit(write.order, event);
}

void Decoder::Control(const PortWrite& write) {
  const std::uint16_t before = word_;
  const auto byte = static_cast<std::uint16_t>(write.entry.value);
  const bool high = write.entry.port == kControlHigh;
  word_ = high ? static_cast<std::uint16_t>(byte << 8 | (word_ & 0xFF))
               : static_cast<std::uint16_t>((word_ & 0xFF00) | byte);
  HwKind kind = high ? HwKind::ControlHigh : HwKind::ControlLow;
  // Only a high-byte write can flip bit 0x0200. From word 0x0000, writing 0x02 to 0x2A9 gives
  // 0x0200 and a LaserOn event; writing 0x02 again changes nothing and stays ControlHigh.
  if (high && ((before ^ word_) & kLaserBit))
    kind = word_ & kLaserBit ? HwKind::LaserOn : HwKind::LaserOff;
  HwEvent event = Event(kind, write.entry.tick);
  event.value = byte;
  event.word = word_;
  Emit(write.order, event);
}

// A control byte selecting a counter restarts that counter's low/high byte sequence.
void Decoder::TimerControl(const PortWrite& write) {
  const unsigned byte = write.entry.value;
  // 8254 layout: bits 7-6 select the counter, bits 5-4 the access mode. Select 3 (read-back) and
  // access 0 (latch) leave the load sequences alone; 0x36 selects counter 0 with access 3.
  const unsigned counter = byte >> 6, access = (byte >> 4) & 3;
  if (counter < 3 && access != 0) {
    // A low byte still waiting is emitted on its own before the new mode applies.
    if (counterLow_[counter]) Raw(*counterLow_[counter]);
    counterLow_[counter].reset();
    counterAccess_[counter] = static_cast<int>(access);
  }
  HwEvent event = Event(HwKind::TimerControl, write.entry.tick);
  event.value = byte;
  Emit(write.order, event);
}

void Decoder::Counter(const PortWrite& write) {
  const int counter = write.entry.port - kCounterPort;
  const int access = counterAccess_[counter];
  // With access 3 the first write is held and the next one completes it: loading 0xD0 then 0x07
  // into counter 0 gives counter0=2000.
  if (access == 3 && !counterLow_[counter]) {
    counterLow_[counter] = write;
    return;
  }
  // Access 1 or 2 writes one byte, so a single write is a whole event.
  const PortWrite& first = access == 3 ? *counterLow_[counter] : write;
  HwEvent event = Event(HwKind::TimerCounter, first.entry.tick, write.entry.tick);
  event.id = static_cast<unsigned>(counter);
  event.value = access == 3   ? first.entry.value | write.entry.value << 8
                : access == 2 ? write.entry.value << 8
                              : write.entry.value;
  Emit(first.order, event);
  counterLow_[counter].reset();
}

std::string CardCallText(const SimPciEntry& e) {
  // The refused flag is masked off, so a refused call reads as its plain call.
  switch (e.kind & ~pcidask::kRefused) {
    case pcidask::kRegister:
      return Format("Register_Card(%u,%u)", e.value, e.card);
    case pcidask::kRelease:
      return Format("Release_Card(%u)", e.card);
    case pcidask::kAoWrite:
      return Format("AO%u=0x%04X", e.channel, e.value);
    case pcidask::kDoWriteLine:
      return Format("DO%u line%u=%u", e.channel, e.line, e.value);
    case pcidask::kDoWritePort:
      return Format("DO%u=0x%X", e.channel, e.value);
    case pcidask::kDoReadLine:
      return Format("DO%u line%u", e.channel, e.line);
    case pcidask::kDoReadPort:
      return Format("DO%u", e.channel);
    case pcidask::kDiReadPort:
      return Format("DI%u", e.channel);
  }
  return "?";
}

void Decoder::Card(const SimPciEntry& entry, std::size_t order) {
  const unsigned kind = entry.kind & ~pcidask::kRefused;
  const bool refused = entry.kind & pcidask::kRefused;
  const bool output =
      kind == pcidask::kAoWrite || kind == pcidask::kDoWriteLine || kind == pcidask::kDoWritePort;
  // Accepted outputs go to CardOutput; refused ones become Rejected events, kept even with
  // HwInclude::Outputs.
  if (output && !refused) return CardOutput({entry, order});
  // A refused output ends any held channel 0 write, so it cannot pair with a channel 1 write after
  // the refusal.
  if (output) FlushAnalog();
  if (!output && include_ != HwInclude::All) return;
  const bool read =
      kind == pcidask::kDoReadLine || kind == pcidask::kDoReadPort || kind == pcidask::kDiReadPort;
  HwEvent event = Event(output ? HwKind::Rejected
                        : read ? HwKind::CardRead
                               : HwKind::Call,
                        entry.tick);
  event.card = true;
  event.id = entry.channel;
  event.line = entry.line;
  event.value = entry.value;
  // Rejected texts already start with "rejected", so only other refused calls get " failed".
  event.detail = CardCallText(entry) + (refused && !output ? " failed" : "");
  Emit(order, event);
}

void Decoder::CardOutput(const CardWrite& write) {
  const SimPciEntry& e = write.entry;
  const bool analog = e.kind == pcidask::kAoWrite;
  // Both codes are taken as signed 16-bit values, so 0xFFFF gives -1.
  if (analog && e.channel == 1 && analogX_) {
    HwEvent event = Event(HwKind::GalvoPoint, analogX_->entry.tick, e.tick);
    event.card = true;
    event.x = static_cast<std::int16_t>(analogX_->entry.value);
    event.y = static_cast<std::int16_t>(e.value);
    Emit(analogX_->order, event);
    analogX_.reset();
    return;
  }
  // Any other card output releases a held channel 0 write as a lone AO event.
  FlushAnalog();
  if (analog && e.channel == 0) {
    analogX_ = write;
    return;
  }
  HwKind kind = analog                            ? HwKind::AO
                : e.kind == pcidask::kDoWritePort ? HwKind::CardPort
                                                  : HwKind::CardLine;
  if (kind == HwKind::CardLine && e.line == kLaserLine)
    kind = e.value ? HwKind::LaserOn : HwKind::LaserOff;
  HwEvent event = Event(kind, e.tick);
  event.card = true;
  // AO events carry the channel, DO events the line.
  event.id = analog ? e.channel : e.line;
  event.line = e.line;
  event.value = e.value;
  Emit(write.order, event);
}

void Decoder::FlushAnalog() {
  if (!analogX_) return;
  // id stays 0, the only channel ever held.
  HwEvent event = Event(HwKind::AO, analogX_->entry.tick);
  event.card = true;
  event.value = analogX_->entry.value;
  Emit(analogX_->order, event);
  analogX_.reset();
}

std::vector<HwEvent> Decoder::Finish() {
  // Called after the last entry: patterns still open are released as plain events, and events_ is
  // then moved out.
  FlushSequence();
  for (auto& low : counterLow_) {
    if (low) Raw(*low);
    low.reset();
  }
  FlushAnalog();
  // Most events come in order; the few a later call completes are put in place by an index
  // sort, as a record holds up to millions of them.
  if (std::is_sorted(orders_.begin(), orders_.end())) return std::move(events_);
  std::vector<std::size_t> index(events_.size());
  for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
  // Sorting indices moves each event only once.
  std::stable_sort(index.begin(), index.end(),
                   [this](std::size_t a, std::size_t b) { return orders_[a] < orders_[b]; });
  std::vector<HwEvent> events;
  events.reserve(events_.size());
  for (const std::size_t i : index) events.push_back(std::move(events_[i]));
  return events;
}

}  // namespace

std::vector<SimWinIoEntry> ReadWinIoRecord() {
  return ReadAll<SimWinIoEntry>(Hw().portCount, Hw().portRead, Hw().portDropped);
}

std::vector<SimPciEntry> ReadPciRecord() {
  return ReadAll<SimPciEntry>(Hw().cardCount, Hw().cardRead, Hw().cardDropped);
}

std::vector<HwEvent> DecodeHardwareRecord(HwInclude include) {
  return DecodeRecords(ReadWinIoRecord(), ReadPciRecord(), include);
}

std::vector<HwEvent> DecodeRecords(const std::vector<SimWinIoEntry>& ports,
                                   const std::vector<SimPciEntry>& card, HwInclude include) {
  Decoder decoder(include, ports.size() + card.size());
  std::size_t p = 0, c = 0;
  while (p < ports.size() || c < card.size()) {
    // Equal ticks take the port entry first. Ports at ticks 5 and 9 and card entries at 5 and 7
    // get orders port 5 = 0, card 5 = 1, card 7 = 2, port 9 = 3.
    const bool port = c == card.size() || (p < ports.size() && ports[p].tick <= card[c].tick);
    if (port)
      decoder.Port(ports[p], p + c), ++p;
    else
      decoder.Card(card[c], p + c), ++c;
  }
  return decoder.Finish();
}

std::string EventText(const HwEvent& e) {
  switch (e.kind) {
    case HwKind::GalvoPoint:
      return Format("point %d,%d", e.x, e.y);
    case HwKind::ControlLow:
      return Format("ctl-low 0x%02X word=0x%04X", e.value, e.word);
    case HwKind::ControlHigh:
      return Format("ctl-high 0x%02X word=0x%04X", e.value, e.word);
    case HwKind::LaserOn:
    case HwKind::LaserOff: {
      const char* name = e.kind == HwKind::LaserOn ? "laser-on" : "laser-off";
      // Port-board laser events also show the control word; card ones have none.
      return e.card ? std::string(name) : Format("%s word=0x%04X", name, e.word);
    }
    case HwKind::TimerControl:
      return Format("timer-ctl 0x%02X", e.value);
    case HwKind::TimerCounter:
      return Format("counter%u=%u", e.id, e.value);
    case HwKind::SupplyCommand:
      return Format("supply 0x%02X %u", e.id, e.value);
    case HwKind::CardLine:
      return Format("line%u=%u", e.id, e.value);
    case HwKind::CardPort:
      return Format("do-port 0x%X", e.value);
    case HwKind::AO:
      return Format("ao%u=0x%04X", e.id, e.value);
    case HwKind::RawOut:
      return Format("out 0x%03X=0x%02X", e.id, e.value);
    case HwKind::Rejected:
      return "rejected " + e.detail;
    case HwKind::PortRead:
      return Format("in 0x%03X=0x%02X", e.id, e.value);
    case HwKind::CardRead:
      return Format("read %s=0x%X", e.detail.c_str(), e.value);
    case HwKind::Call:
      return "call " + e.detail;
  }
  return "?";
}

std::vector<std::string> EventTexts(const std::vector<HwEvent>& events, HwTicks ticks) {
  std::vector<std::string> texts;
  for (const HwEvent& e : events) {
    std::string prefix;
    if (ticks == HwTicks::Absolute) prefix = Format("t=%lld ", static_cast<long long>(e.tick));
    if (ticks == HwTicks::Relative)
      prefix = Format("+%lld ", static_cast<long long>(e.tick - events.front().tick));
    texts.push_back(prefix + EventText(e));
  }
  return texts;
}

std::string Describe(const std::vector<HwEvent>& events) {
  std::string text;
  for (const std::string& line : EventTexts(events, HwTicks::Absolute)) text += line + "\n";
  // An empty list still gives a line, so a failure message never shows an empty description.
  return text.empty() ? "(no hardware events)\n" : text;
}

// googletest finds this overload by argument lookup to print an HwEvent in assertion messages.
void PrintTo(const HwEvent& event, std::ostream* out) {
  *out << "t=" << event.tick << ' ' << EventText(event);
}

std::vector<GalvoXY> GalvoPoints(const std::vector<HwEvent>& events) {
  std::vector<GalvoXY> points;
  for (const HwEvent& e : events) {
    if (e.kind == HwKind::GalvoPoint) points.push_back({e.x, e.y});
  }
  return points;
}

std::vector<HwEvent> OnlyKinds(const std::vector<HwEvent>& events, std::vector<HwKind> kinds) {
  std::vector<HwEvent> kept;
  for (const HwEvent& e : events) {
    // Keeps the events' order.
    if (std::find(kinds.begin(), kinds.end(), e.kind) != kinds.end()) kept.push_back(e);
  }
  return kept;
}

std::vector<std::int64_t> TickGaps(const std::vector<HwEvent>& events) {
  std::vector<std::int64_t> gaps;
  // Zero or one event gives no gaps.
  for (std::size_t i = 1; i < events.size(); ++i)
    gaps.push_back(events[i].tick - events[i - 1].tick);
  return gaps;
}

// The libraries keep no record until a test switches it on (the running program keeps none):
// emptying the record switches it on, as the libraries' own reset does.
void ClearHardwareRecord() {
  Hw().portClear();
  Hw().cardClear();
  // Recording is switched on only after both records are emptied.
  SetHardwareRecording(true);
}

void ResetHardware() {
  Hw().portReset();
  Hw().cardReset();
}

void SetHardwareRecording(bool on) {
  // Both libraries switch together, so the two records cover the same stretch of the run.
  Hw().portRecording(on);
  Hw().cardRecording(on);
}

void SetHardwareLog(const std::string& path) {
  Hw().portLog(path.c_str());
  Hw().cardLog(path.c_str());
}

// Each forwarder loads the libraries through Hw() on its first use.
void SetPortInput(std::uint8_t value) { Hw().portInput(value); }
void SetCardInput(std::uint32_t value) { Hw().cardInput(value); }
void FailRegisterCard(std::int32_t calls) { Hw().cardFail(calls); }
std::uint8_t PortState(std::int32_t port) { return Hw().portState(port); }
std::uint16_t CardAnalogState(std::uint16_t channel) { return Hw().cardAnalog(channel); }
std::uint32_t CardOutputLines() { return Hw().cardLines(); }
bool CardRegistered() { return Hw().cardRegistered(); }

}  // namespace testsupport
