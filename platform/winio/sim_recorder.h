// The call record and the text log shared by the two simulated hardware libraries.
// A recorded call costs a spinlock and one 16-byte store into a mapped block; the record
// is off unless a test switches it on, and holds a bounded number of entries. The text log
// (only when BREVIX_HARDWARE_LOG names a file) is formatted and written by a thread of its own.
// Each library keeps its own objects of these classes: nothing here has static state.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace simhw {

// The most calls a record holds (128 MB of entries): far more than any test's run. Calls
// beyond it are counted as dropped, so a reader knows the record is not whole.
inline constexpr std::size_t kRecordLimit = std::size_t{8} << 20;

// Holds for a few nanoseconds at a time, so spinning beats sleeping on a mutex. Trivially
// destructible, so it stays usable while a library's state is destroyed at exit: Close marks
// the state gone, and a thread that still calls in then finds Closed() and does nothing.
class StateLock {
 public:
  void lock() noexcept {
    while (flag_.exchange(true, std::memory_order_acquire)) {
      for (int spins = 0; flag_.load(std::memory_order_relaxed); ++spins) {
        if (spins > 64)
          std::this_thread::yield();
        else
          __builtin_ia32_pause();
      }
    }
  }
  void unlock() noexcept { flag_.store(false, std::memory_order_release); }

  // Only with the lock held.
  bool Closed() const noexcept { return closed_; }
  void Close() noexcept {
    lock();
    closed_ = true;
    unlock();
  }

 private:
  std::atomic<bool> flag_{false};
  bool closed_ = false;
};

// Grows up to Limit entries in blocks that never move, so appending copies nothing old; what
// comes after is counted as dropped. A block is one transparent huge page where the system
// offers them: a fresh block then costs one page fault, not five hundred. Not synchronised:
// the owner holds its lock around every call.
template <class Entry, std::size_t Limit>
class CallRecord {
 public:
  static constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
  static constexpr std::size_t kBlockEntries = kBlockBytes / sizeof(Entry);
  static constexpr std::size_t kKeptBlocks = 8;
  static_assert(Limit % kBlockEntries == 0);
  static_assert(std::is_trivially_copyable_v<Entry> && kBlockBytes % sizeof(Entry) == 0);

  CallRecord() = default;
  CallRecord(const CallRecord&) = delete;
  CallRecord& operator=(const CallRecord&) = delete;
  ~CallRecord() {
    for (Entry* block : blocks_) ::munmap(block, kBlockBytes);
  }

  void Append(const Entry& entry) noexcept {
    if (next_ == end_ && (size_ == Limit || !NextBlock())) {  // full, or out of memory
      ++dropped_;
      return;
    }
    *next_++ = entry;
    ++size_;
  }

  std::size_t Size() const noexcept { return size_; }
  // Entries not kept since the last Clear.
  std::size_t Dropped() const noexcept { return dropped_; }

  // Copies up to max entries from index first on; returns the number copied.
  std::size_t Copy(std::size_t first, Entry* out, std::size_t max) const noexcept {
    if (!out || first >= size_) return 0;
    const std::size_t count = std::min(max, size_ - first);
    for (std::size_t done = 0; done < count;) {
      const std::size_t at = first + done;
      const std::size_t offset = at % kBlockEntries;
      const std::size_t n = std::min(count - done, kBlockEntries - offset);
      std::memcpy(out + done, blocks_[at / kBlockEntries] + offset, n * sizeof(Entry));
      done += n;
    }
    return count;
  }

  // Keeps the first blocks mapped: a fresh page costs far more than the entries written to
  // it (the kernel zeroes it), so a cleared record is refilled without faults.
  void Clear() noexcept {
    while (blocks_.size() > kKeptBlocks) {
      ::munmap(blocks_.back(), kBlockBytes);
      blocks_.pop_back();
    }
    size_ = 0;
    dropped_ = 0;
    used_ = blocks_.empty() ? 0 : 1;
    next_ = blocks_.empty() ? nullptr : blocks_[0];
    end_ = blocks_.empty() ? nullptr : next_ + kBlockEntries;
  }

 private:
  // A block aligned to its size, so that the kernel can back it with one huge page.
  static Entry* MapBlock() noexcept {
    void* area = ::mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + kBlockBytes - 1) & ~(kBlockBytes - 1);
    if (aligned > start) ::munmap(area, aligned - start);
    if (aligned + kBlockBytes < start + 2 * kBlockBytes)
      ::munmap(reinterpret_cast<void*>(aligned + kBlockBytes), start + kBlockBytes - aligned);
    ::madvise(reinterpret_cast<void*>(aligned), kBlockBytes, MADV_HUGEPAGE);
    return reinterpret_cast<Entry*>(aligned);
  }

  bool NextBlock() noexcept {
    if (used_ == blocks_.size()) {
      Entry* block = MapBlock();
      if (!block) return false;
      try {
        blocks_.push_back(block);
      } catch (const std::bad_alloc&) {
        ::munmap(block, kBlockBytes);
        return false;
      }
    }
    next_ = blocks_[used_++];
    end_ = next_ + kBlockEntries;
    return true;
  }

  std::vector<Entry*> blocks_;
  std::size_t used_ = 0;  // blocks holding entries (the last one possibly partly)
  std::size_t size_ = 0;
  std::size_t dropped_ = 0;
  Entry* next_ = nullptr;
  Entry* end_ = nullptr;
};

// One output or library call as the text log takes it: the owner's formatter makes its line.
struct LogEntry {
  std::int64_t tick;
  std::int64_t value;
  std::uint16_t port;     // or card number
  std::uint16_t channel;  // or line
  std::uint8_t kind;      // the owner's call kind; kLogWait and kLogDropped are the log's own
  std::int16_t result;
};
inline constexpr std::uint8_t kLogWait = 0xFF;     // tick: the wait's start, value: its ticks
inline constexpr std::uint8_t kLogDropped = 0xFE;  // tick: the drops' start, value: lines

// Appends one line of text per output to the file named by BREVIX_HARDWARE_LOG (read once,
// when the library is loaded). The caller only stores the entry into a large ring; a thread
// of the log turns the entries into lines and writes them, so the marking thread never
// waits on the disk or on the formatting. Only when the writer is a whole ring behind does a
// caller wait for it, at the start of an output only (never between the bytes of one mirror
// point), for as long as the file takes lines. Once the file has taken nothing for as long
// as a stop may take (a pipe whose reader stands still), callers wait no more: the log holds
// the latest outputs aside, drops the ones before them, counted, and when the file takes
// again, or when the library is released or goes, writes a line saying how many and then
// the outputs it held: the run's end is in the file however the run ends. A pipe whose
// reader has gone ends the log: a line on stderr says from which output on the file may lack
// them (what the pipe still held unread) and from which on it does, and the outputs go on
// without it. Put, Flush and Open are called with the owner's
// lock held.
class HardwareLog {
 public:
  using Clock = std::int64_t (*)();
  // The line of an entry into out (room for kMaxLine bytes); its length.
  using Formatter = int (*)(char* out, std::size_t size, const LogEntry& entry);
  // 16 MB: some 700,000 outputs, seconds of the busiest run.
  static constexpr std::size_t kBufferBytes = std::size_t{16} << 20;
  static constexpr std::size_t kMaxLine = 128;
  // How long entries wait at most for the writer, so the file follows a run.
  static constexpr auto kWritePeriod = std::chrono::milliseconds(20);
  // How long the file may take nothing before callers stop waiting: what a stop may take
  // to be seen.
  static constexpr std::chrono::milliseconds kRoomWait{50};

  // roomWait: tests that need a wait to end in room rather than in drops make it long, and
  // those that show a file taking lines is never given up on make it nothing.
  HardwareLog(const char* library, Clock clock, Formatter format,
              std::size_t bufferBytes = kBufferBytes,
              std::chrono::milliseconds roomWait = kRoomWait)
      : library_(library),
        clock_(clock),
        format_(format),
        capacity_(std::max(bufferBytes / sizeof(LogEntry), 4 * kOutputRoom)),
        heldCapacity_(std::max(capacity_ / 16, kOutputRoom)),
        roomWait_(roomWait) {
    Open(std::getenv("BREVIX_HARDWARE_LOG"));
  }
  ~HardwareLog() { Open(nullptr); }
  HardwareLog(const HardwareLog&) = delete;
  HardwareLog& operator=(const HardwareLog&) = delete;

  bool Enabled() const noexcept { return fd_ >= 0 && !ended_.load(std::memory_order_relaxed); }
  // The file's reader has gone: nothing more is written (until the next Open).
  bool Ended() const noexcept { return ended_.load(std::memory_order_relaxed); }
  // Times a caller waited (or waits now) for room since the log was opened.
  std::size_t Waits() const noexcept { return waits_.load(std::memory_order_relaxed); }
  // Entries dropped since the log was opened.
  std::size_t Dropped() const noexcept { return dropped_.load(std::memory_order_relaxed); }

  // Writes out and closes the present log, then appends to path from now on (none: no log).
  void Open(const char* path) noexcept {
    Close();
    if (!path || !*path) return;
    fd_ = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      std::fprintf(stderr, "%s: cannot open the hardware log %s\n", library_, path);
      return;
    }
    // A pipe or terminal that takes nothing then says so instead of holding the writer in
    // a write; a plain file takes everything, however slowly.
    if (const int flags = ::fcntl(fd_, F_GETFL); flags >= 0)
      ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    struct stat file {};
    pipe_ = ::fstat(fd_, &file) == 0 && S_ISFIFO(file.st_mode);
    try {
      path_ = path;
      if (!ring_) ring_.reset(new LogEntry[capacity_]);
      if (!marks_) marks_.reset(new LineMark[kMarkLines]);
      if (!held_) held_.reset(new Held[heldCapacity_]);
      stop_ = false;
      writer_ = std::thread([this] { Write(); });
    } catch (...) {
      std::fprintf(stderr, "%s: no memory or thread for the hardware log %s\n", library_, path);
      ::close(fd_);
      fd_ = -1;
    }
  }

  // continued: the entry is a later part of the output the entry before began (the further
  // bytes of a mirror point). It never waits: the output's start waited for room for all of
  // it, or was held aside, and then the rest goes with it.
  void Put(const LogEntry& entry, bool continued) noexcept {
    if (!Enabled()) return;
    if (continued ? heldCount_ == 0 && Free() > 0 : Admit())
      Store(entry);
    else
      Hold(entry, continued);
  }

  // Returns once every entry so far is in the file, the held ones and their line too.
  void Flush() noexcept {
    if (fd_ < 0) return;
    std::unique_lock guard(mutex_);
    ++waiting_;
    wake_.notify_one();
    StoreHeldWhenRoom(guard);
    const std::size_t head = head_.load(std::memory_order_relaxed);
    room_.wait(guard, [&] { return tail_.load(std::memory_order_acquire) == head; });
    --waiting_;
  }

 private:
  // A start waits for room for the longest output (a mirror point's eight bytes) and the
  // line of its wait; the lines of an earlier wait and of drops may go before them.
  static constexpr std::size_t kOutputRoom = 9;
  static constexpr std::size_t kMarks = 2;

  struct Held {
    LogEntry entry;
    bool continued;
  };

  std::size_t Free() const noexcept {
    return capacity_ - (head_.load(std::memory_order_relaxed) -
                        tail_.load(std::memory_order_acquire));
  }

  void Close() noexcept {
    if (writer_.joinable()) {
      {
        std::unique_lock guard(mutex_);
        ++waiting_;
        StoreHeldWhenRoom(guard);
        --waiting_;
        stop_ = true;
      }
      wake_.notify_one();
      writer_.join();  // the writer empties the ring before it ends
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    waits_ = 0;
    dropped_ = 0;
    heldFirst_ = 0;
    heldCount_ = 0;
    lost_ = 0;
    waitUnmarked_ = false;
    stuck_ = false;
    ended_ = false;
    taken_ = 0;
    markCount_ = 0;
  }

  void Store(const LogEntry& entry) noexcept {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    ring_[head % capacity_] = entry;
    head_.store(head + 1, std::memory_order_release);
  }

  // Keeps the entry aside; when that is full, the oldest whole output there is dropped.
  void Hold(const LogEntry& entry, bool continued) noexcept {
    if (heldCount_ == heldCapacity_) {
      DropOldestHeld();
      while (heldCount_ > 0 && held_[heldFirst_].continued) DropOldestHeld();
    }
    held_[(heldFirst_ + heldCount_++) % heldCapacity_] = {entry, continued};
  }

  // Drops that follow a wait start where the wait ended.
  void DropOldestHeld() noexcept {
    const LogEntry& entry = held_[heldFirst_].entry;
    if (lost_++ == 0) lostFrom_ = waitUnmarked_ ? waitMark_.tick + waitMark_.value : entry.tick;
    dropped_.fetch_add(1, std::memory_order_relaxed);
    heldFirst_ = (heldFirst_ + 1) % heldCapacity_;
    --heldCount_;
  }

  // Whether an output that starts now goes into the ring. While the file takes nothing it
  // is held aside without a wait; once the file takes again, the held outputs go first.
  bool Admit() noexcept {
    if (heldCount_ > 0 && stuck_.load(std::memory_order_acquire)) return false;
    const std::size_t need = kOutputRoom + (heldCount_ > 0 ? heldCount_ + kMarks : 0);
    if (Free() >= need) {
      StoreHeld();
      return true;
    }
    LogEntry wait;
    if (WaitForRoom(need, wait)) {
      StoreHeld();
      if (wait.value > 0) Store(wait);
      return true;
    }
    // The wait that began the holding gets its line with the drops'.
    if (heldCount_ == 0) {
      waitMark_ = wait;
      waitUnmarked_ = true;
    }
    return false;
  }

  // True once there is room for need entries; false once the file has taken nothing for
  // roomWait_. The wait's line into mark; it is written only when the wait took a tick or
  // more (the writer often gives room back at once).
  bool WaitForRoom(std::size_t need, LogEntry& mark) noexcept {
    const std::int64_t from = clock_();
    waits_.fetch_add(1, std::memory_order_relaxed);
    bool room = false;
    {
      std::unique_lock guard(mutex_);
      ++waiting_;
      wake_.notify_one();
      room_.wait(guard, [&] {
        room = Free() >= need;
        return room || stuck_.load(std::memory_order_acquire);
      });
      --waiting_;
    }
    mark = {from, clock_() - from, 0, 0, kLogWait, 0};
    return room;
  }

  // The lines of a wait that ended in holding, of the drops and the held outputs; room for
  // them needed.
  void StoreHeld() noexcept {
    if (heldCount_ == 0) return;
    if (waitUnmarked_ && waitMark_.value > 0) Store(waitMark_);
    if (lost_ > 0) Store({lostFrom_, static_cast<std::int64_t>(lost_), 0, 0, kLogDropped, 0});
    for (std::size_t i = 0; i < heldCount_; ++i)
      Store(held_[(heldFirst_ + i) % heldCapacity_].entry);
    heldCount_ = 0;
    heldFirst_ = 0;
    lost_ = 0;
    waitUnmarked_ = false;
  }

  // The log is being written out (with waiting_ counted, so the writer does not sleep its
  // period): the held outputs go into the ring as soon as there is room, the file taking
  // or not.
  void StoreHeldWhenRoom(std::unique_lock<std::mutex>& guard) noexcept {
    if (heldCount_ == 0) return;
    wake_.notify_one();
    room_.wait(guard, [&] { return Free() >= heldCount_ + kMarks; });
    StoreHeld();
  }

  // The writer thread: every period, or at once when a caller waits, every entry in the
  // ring becomes a line of the file; at the end the ring is emptied first.
  void Write() noexcept {
    // A reader that goes makes the next write fail (EPIPE) instead of ending the process.
    const sigset_t pipeSignal = PipeSignal();
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    std::vector<char> text;
    text.reserve(kTextBytes);
    std::unique_lock guard(mutex_);
    for (;;) {
      wake_.wait_for(guard, kWritePeriod, [&] { return stop_ || waiting_ > 0; });
      const bool last = stop_;
      guard.unlock();
      const std::size_t head = head_.load(std::memory_order_acquire);
      for (std::size_t tail = tail_.load(std::memory_order_relaxed); tail != head;) {
        // A batch of lines, then its entries' room goes back to the callers.
        const std::size_t end = std::min(head, tail + kTextBytes / kMaxLine);
        if (!ended_.load(std::memory_order_relaxed)) {
          text.clear();
          const std::uint64_t firstMark = markCount_;
          for (std::size_t at = tail; at != end; ++at) {
            Mark(taken_ + text.size(), ring_[at % capacity_].tick);
            AppendLine(text, ring_[at % capacity_]);
          }
          const std::uint64_t taken = taken_ + WriteOut(text.data(), text.size());
          if (ended_.load(std::memory_order_relaxed)) TellEnded(taken);
          // The lines the file did not take are none of its lines.
          while (markCount_ > firstMark && marks_[(markCount_ - 1) % kMarkLines].start >= taken)
            --markCount_;
          taken_ = taken;
        }
        tail = end;
        tail_.store(tail, std::memory_order_release);
        // A waiting caller goes on as soon as there is room, not after the whole ring:
        // otherwise a run would stand still with the laser on while the ring drains.
        const std::lock_guard room(mutex_);
        if (waiting_ > 0) room_.notify_all();
      }
      guard.lock();
      if (waiting_ > 0) room_.notify_all();
      if (last && head_.load(std::memory_order_relaxed) == tail_.load(std::memory_order_relaxed))
        return;
    }
  }

  void AppendLine(std::vector<char>& text, const LogEntry& entry) const noexcept {
    const std::size_t at = text.size();
    text.resize(at + kMaxLine);
    char* out = text.data() + at;
    const auto tick = static_cast<long long>(entry.tick);
    const auto value = static_cast<long long>(entry.value);
    const int n =
        entry.kind == kLogWait
            ? std::snprintf(out, kMaxLine,
                            "t=%lld log waited %lld ticks: its writer was a buffer behind\n",
                            tick, value)
        : entry.kind == kLogDropped
            ? std::snprintf(out, kMaxLine,
                            "t=%lld log dropped %lld lines: its reader did not keep up\n", tick,
                            value)
            : format_(out, kMaxLine, entry);
    text.resize(at + std::clamp<std::size_t>(n > 0 ? static_cast<std::size_t>(n) : 0, 0,
                                             kMaxLine - 1));
  }

  // The bytes written. A reader that has gone ends the log.
  std::size_t WriteOut(const char* data, std::size_t size) noexcept {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::write(fd_, data + done, size - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && AwaitReader()) continue;
      if (n < 0 && errno == EPIPE) End();
      break;  // a full disk loses the log, never the run
    }
    return done;
  }

  static sigset_t PipeSignal() noexcept {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
  }

  // Blocked, the write's SIGPIPE is left pending for this thread: taken, so none is left.
  void End() noexcept {
    const sigset_t pipeSignal = PipeSignal();
    const timespec now{0, 0};
    while (::sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
    }
    const std::lock_guard room(mutex_);
    ended_.store(true, std::memory_order_relaxed);
    stuck_.store(false, std::memory_order_release);
    room_.notify_all();
  }

  // A line of the file begins at byte start of what it took since Open.
  void Mark(std::uint64_t start, std::int64_t tick) noexcept {
    marks_[markCount_++ % kMarkLines] = {start, tick};
  }

  // The tick of the line that byte at of what the file took lies in (the line beginning
  // there, if one does); false when the kept lines begin after it.
  bool TickAt(std::uint64_t at, std::int64_t& tick) const noexcept {
    std::uint64_t low = markCount_ - std::min<std::uint64_t>(markCount_, kMarkLines);
    std::uint64_t high = markCount_;
    if (low == high || marks_[low % kMarkLines].start > at) return false;
    while (high - low > 1) {  // the last line beginning at or before at
      const std::uint64_t middle = low + (high - low) / 2;
      (marks_[middle % kMarkLines].start <= at ? low : high) = middle;
    }
    tick = marks_[low % kMarkLines].tick;
    return true;
  }

  // The line on stderr, once the file had taken taken bytes. A pipe may still hold some of
  // them unread: its reader read every byte but those, so the outputs before the line the
  // first of them lies in are in its file; how many of the unread bytes are this log's, and
  // not another writer's, no one can tell.
  void TellEnded(std::uint64_t taken) const noexcept {
    std::int64_t notTaken = 0;
    TickAt(taken, notTaken);  // the write that failed had a line to write
    int unread = -1;
    if (!pipe_ || ::ioctl(fd_, FIONREAD, &unread) != 0) unread = -1;
    const std::uint64_t readBytes = taken - std::min<std::uint64_t>(std::max(unread, 0), taken);
    std::int64_t mayLack = notTaken;
    const bool known = unread >= 0 && (readBytes == taken || TickAt(readBytes, mayLack));
    flockfile(stderr);  // one line, whatever the other library's log writes meanwhile
    std::fprintf(stderr, "%s: the hardware log %s ended: its reader has gone", library_,
                 path_.c_str());
    if (known && mayLack == notTaken)
      std::fprintf(stderr, "; the outputs from t=%lld on are not in it\n",
                   static_cast<long long>(notTaken));
    else if (known)
      std::fprintf(stderr,
                   ", %d bytes unread in the pipe; the outputs from t=%lld on may not be in "
                   "it, and those from t=%lld on are not\n",
                   unread, static_cast<long long>(mayLack), static_cast<long long>(notTaken));
    else
      std::fprintf(stderr,
                   "; the outputs from t=%lld on are not in it, nor perhaps some before them "
                   "that it had not read\n",
                   static_cast<long long>(notTaken));
    funlockfile(stderr);
  }

  // Until the file takes again. Once it has taken nothing for roomWait_, the callers are
  // told to wait no more; they go on holding outputs aside until it takes again.
  bool AwaitReader() noexcept {
    pollfd ready{fd_, POLLOUT, 0};
    for (;;) {
      const bool stuck = stuck_.load(std::memory_order_relaxed);
      const int n = ::poll(&ready, 1, stuck ? -1 : static_cast<int>(roomWait_.count()));
      if (n > 0) {
        stuck_.store(false, std::memory_order_release);
        return true;
      }
      if (n < 0 && errno != EINTR) return false;
      if (n == 0) {
        const std::lock_guard room(mutex_);
        stuck_.store(true, std::memory_order_release);
        room_.notify_all();
      }
    }
  }

  static constexpr std::size_t kTextBytes = 64 * 1024;
  const char* library_;
  Clock clock_;
  Formatter format_;
  const std::size_t capacity_;      // entries
  const std::size_t heldCapacity_;  // entries: more than the longest park walk and release
  const std::chrono::milliseconds roomWait_;
  int fd_ = -1;
  bool pipe_ = false;  // the file is a pipe: it can tell how much its reader left unread
  std::string path_;
  std::atomic<std::size_t> waits_{0};
  std::atomic<std::size_t> dropped_{0};
  // The callers' own (under the owner's lock): the outputs held aside, the entries dropped
  // since the last drops' line and the tick of the first of them, and the wait that ended
  // in holding.
  std::unique_ptr<Held[]> held_;
  std::size_t heldFirst_ = 0;
  std::size_t heldCount_ = 0;
  std::size_t lost_ = 0;
  std::int64_t lostFrom_ = 0;
  LogEntry waitMark_{};
  bool waitUnmarked_ = false;
  std::unique_ptr<LogEntry[]> ring_;
  // The writer's own: the bytes the file took since Open, and where the latest kMarkLines
  // lines begin in them (more than a pipe holds), so that the first line the reader of a
  // pipe did not read can be named once it has gone.
  struct LineMark {
    std::uint64_t start;
    std::int64_t tick;
  };
  static constexpr std::size_t kMarkLines = std::size_t{1} << 16;
  std::unique_ptr<LineMark[]> marks_;
  std::uint64_t markCount_ = 0;
  std::uint64_t taken_ = 0;
  // Entries ever put into the ring and ever written from it; the ring holds head - tail.
  std::atomic<std::size_t> head_{0};
  std::atomic<std::size_t> tail_{0};
  // The writer has found the file taking nothing for roomWait_, and it still takes nothing.
  std::atomic<bool> stuck_{false};
  // The file's reader has gone: the writer takes the entries without writing them.
  std::atomic<bool> ended_{false};
  std::mutex mutex_;
  std::condition_variable wake_;  // the writer's
  std::condition_variable room_;  // the callers'
  int waiting_ = 0;
  bool stop_ = false;
  std::thread writer_;
};

}  // namespace simhw
