// The doubles of one curve. Most curves of a filled drawing are two-point hatch lines, so
// up to two points live inside the curve itself; a curve's owner may also lend it storage
// from its own arena, and only growth beyond that goes to the heap. The interface is the
// part of std::vector<double> the walkers and codecs use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <span>
#include <vector>

class CurvePoints {
 public:
  using value_type = double;
  using size_type = std::size_t;
  using iterator = double*;
  using const_iterator = const double*;
  using reference = double&;
  using const_reference = const double&;

  static constexpr std::size_t kInline = 4;

  CurvePoints() noexcept = default;
  CurvePoints(std::initializer_list<double> values) { assign(values.begin(), values.end()); }
  CurvePoints(const CurvePoints& source) { assign(source.begin(), source.end()); }
  CurvePoints& operator=(const CurvePoints& source);
  CurvePoints& operator=(std::initializer_list<double> values);
  CurvePoints& operator=(const std::vector<double>& values);
  ~CurvePoints() { ReleaseHeap(); }

  // Takes storage the caller keeps alive for as long as these points, and never frees;
  // used until the points outgrow it. Only on empty points.
  void LendStorage(double* storage, std::size_t capacity) noexcept;

  std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  bool empty() const noexcept { return size_ == 0; }
  double* data() noexcept { return data_; }
  const double* data() const noexcept { return data_; }
  double& operator[](std::size_t i) noexcept { return data_[i]; }
  const double& operator[](std::size_t i) const noexcept { return data_[i]; }
  double& front() noexcept { return data_[0]; }
  double& back() noexcept { return data_[size_ - 1]; }
  const double& back() const noexcept { return data_[size_ - 1]; }
  iterator begin() noexcept { return data_; }
  iterator end() noexcept { return data_ + size_; }
  const_iterator begin() const noexcept { return data_; }
  const_iterator end() const noexcept { return data_ + size_; }

  void reserve(std::size_t n) {
    if (n > capacity_) Grow(n);
  }
  void clear() noexcept { size_ = 0; }
  static constexpr std::size_t kMaxSize = (std::size_t{1} << 31) - 1;
  void resize(std::size_t n, double value = 0.0);
  void push_back(double value) {
    if (size_ == capacity_) Grow(size_ + 1);
    data_[size_++] = value;
  }
  void pop_back() noexcept { --size_; }
  // resize without writing the new doubles: the caller writes them before reading.
  void ResizeForOverwrite(std::size_t n) {
    reserve(n);
    size_ = static_cast<std::uint32_t>(n);
  }
  void assign(const double* first, const double* last) {
    const auto n = static_cast<std::size_t>(last - first);
    if (n > capacity_) {
      size_ = 0;  // nothing to keep: the growth copies nothing
      Grow(n);
    }
    if (n) std::memmove(data_, first, n * sizeof(double));
    size_ = static_cast<std::uint32_t>(n);
  }
  void assign(std::size_t n, double value);
  // Inserts [first, last) before pos; the range must not lie in these points.
  iterator insert(const_iterator pos, const double* first, const double* last);
  iterator erase(const_iterator first, const_iterator last) noexcept;

  std::vector<double> ToVector() const { return {begin(), end()}; }

  // How many times points anywhere took heap storage; unchanged, no points have since.
  static std::uint64_t HeapGrowths() noexcept;
  operator std::span<const double>() const noexcept { return {data_, size_}; }

  friend bool operator==(const CurvePoints& a, const CurvePoints& b) noexcept {
    return Equal(a, b.data_, b.size_);
  }
  friend bool operator==(const CurvePoints& a, const std::vector<double>& b) noexcept {
    return Equal(a, b.data(), b.size());
  }

 private:
  static bool Equal(const CurvePoints& a, const double* b, std::size_t n) noexcept;
  // Room for at least n doubles, keeping the present ones.
  void Grow(std::size_t n);
  void ReleaseHeap() noexcept {
    if (heap_) ::operator delete(data_);
    heap_ = 0;
  }

  // 32-bit counts keep a curve small; Grow refuses more than 2^31 doubles.
  double* data_ = inline_;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ : 31 = kInline;
  std::uint32_t heap_ : 1 = 0;  // data_ came from the heap and is freed here
  double inline_[kInline];
};
