// The call record and the text log shared by the two simulated hardware libraries.
// A recorded call costs a spinlock and one 16-byte store into a mapped block; the record
// is off unless a test switches it on, and holds a bounded number of entries. The text log
// (only when BREVIX_HARDWARE_LOG names a file) is buffered and written in large pieces.
// Each library keeps its own objects of these classes: nothing here has static state.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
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

// Appends one line of text per output to the file named by BREVIX_HARDWARE_LOG (read once,
// when the library is loaded). Not synchronised: the owner holds its lock.
class HardwareLog {
 public:
  static constexpr int kFlushLines = 1000;

  explicit HardwareLog(const char* library) : library_(library) {
    Open(std::getenv("BREVIX_HARDWARE_LOG"));
  }
  ~HardwareLog() { Open(nullptr); }
  HardwareLog(const HardwareLog&) = delete;
  HardwareLog& operator=(const HardwareLog&) = delete;

  bool Enabled() const noexcept { return fd_ >= 0; }

  // Writes out and closes the present log, then appends to path from now on (none: no log).
  void Open(const char* path) noexcept {
    Flush();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path || !*path) return;
    fd_ = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) std::fprintf(stderr, "%s: cannot open the hardware log %s\n", library_, path);
  }

  __attribute__((format(printf, 2, 3))) void Line(const char* format, ...) noexcept {
    if (fd_ < 0) return;
    if (sizeof buffer_ - used_ < kMaxLine) Flush();
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer_ + used_, kMaxLine, format, args);
    va_end(args);
    if (n > 0) used_ += std::min<std::size_t>(static_cast<std::size_t>(n), kMaxLine - 1);
    if (++lines_ >= kFlushLines) Flush();
  }

  void Flush() noexcept {
    std::size_t done = 0;
    while (fd_ >= 0 && done < used_) {
      const ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // a full disk loses the log, never the run
      done += static_cast<std::size_t>(n);
    }
    used_ = 0;
    lines_ = 0;
  }

 private:
  static constexpr std::size_t kMaxLine = 128;
  const char* library_;
  int fd_ = -1;
  int lines_ = 0;
  std::size_t used_ = 0;
  char buffer_[64 * 1024];
};

}  // namespace simhw
