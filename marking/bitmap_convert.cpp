// Error diffusion runs row by row, the five built-in kernels two rows at a time: the errors
// a row sends farther down are added once the row (or, for a pair, a stretch of it) is
// done, in plain loops the compiler can vectorise, in AVX2 where the processor has it; and
// each neighbour's share is still its own truncated quotient, so the result is that of
// diffusing pixel by pixel.
#include "marking/bitmap_convert.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include "document/field_size.h"
#include "document/geometry.h"
#include "marking/bmp_reader.h"
#include "marking/system_parameters.h"

namespace {

// Neither matrix may hold more values than this (the grey image takes four bytes a value).
constexpr std::int64_t kMaxMatrixValues = kMaxBitmapValues;

// Rows top first, "1" a dot; levels 16 and 17 give an empty cell.
constexpr const char* kPatterns[16][4] = {
    {"1111", "1111", "1111", "1111"}, {"1111", "1011", "1111", "1111"},
    {"1111", "1011", "1101", "1111"}, {"0111", "1110", "1111", "1011"},
    {"1011", "0111", "1111", "1100"}, {"1011", "0111", "1110", "0101"},
    {"0101", "1110", "0111", "1010"}, {"0100", "1110", "0111", "1010"},
    {"1001", "0110", "0110", "1001"}, {"1011", "0001", "1000", "0101"},
    {"1010", "0001", "1000", "0101"}, {"0100", "1000", "0001", "1010"},
    {"0000", "0110", "0110", "0000"}, {"1000", "0001", "0000", "0100"},
    {"0000", "0100", "0010", "0000"}, {"0000", "0100", "0000", "0000"}};

// Each kernel as rows of weights for dx = -3 .. +4 (0: no entry), row 0 right of the pixel.
struct KernelTable {
  std::int32_t divisor;
  int rows;
  std::int32_t weights[5][8];
};
constexpr KernelTable kKernelTables[kDitherKernelCount] = {
    {32, 2, {{0, 0, 0, 0, 8, 4, 0, 0}, {0, 2, 4, 8, 4, 2, 0, 0}}},
    {48, 3, {{0, 0, 0, 0, 8, 4, 0, 0}, {0, 2, 4, 8, 4, 2, 0, 0}, {0, 1, 2, 4, 2, 1, 0, 0}}},
    {242, 4,
     {{0, 0, 0, 0, 60, 20, 5, 0},
      {1, 5, 20, 60, 20, 5, 1, 0},
      {1, 1, 5, 20, 5, 1, 1, 0},
      {1, 1, 1, 5, 1, 1, 1, 0}}},
    {492, 5,
     {{0, 0, 0, 0, 96, 48, 12, 2},
      {2, 12, 48, 96, 48, 12, 2, 1},
      {2, 2, 12, 48, 12, 2, 2, 1},
      {1, 2, 2, 12, 2, 2, 1, 1},
      {1, 1, 1, 1, 1, 1, 1, 1}}},
    {413, 3,
     {{0, 0, 0, 0, 96, 32, 5, 0}, {0, 5, 32, 96, 32, 5, 1, 0}, {0, 1, 5, 32, 5, 1, 1, 0}}}};

// The grey values of n pixels, in a loop the compiler packs; pictures go through it a
// block at a time.
constexpr std::size_t kGreyBlock = 1024;
[[gnu::always_inline]] inline void PackedGreys(const std::uint32_t* rgb, std::size_t n,
                                               std::int32_t* out) {
  for (std::size_t i = 0; i < n; ++i) out[i] = GreyOf(rgb[i]);
}
// The contrast stretch (min(max(g, low), high) - low) x 255 / range of n grey values, the
// quotient in single precision so that the loop packs: exact at these magnitudes, and the
// caller checks every grey value before it takes it.
[[gnu::always_inline]] inline void PackedStretch(std::int32_t* g, std::size_t n, std::int32_t low,
                                                 std::int32_t high, float range) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t x = (std::min(std::max(g[i], low), high) - low) * 255;
    g[i] = static_cast<std::int32_t>(static_cast<float>(x) / range);
  }
}
#if defined(__GNUC__) && defined(__x86_64__)
[[gnu::target("avx2")]] void WideGreys(const std::uint32_t* rgb, std::size_t n,
                                       std::int32_t* out) {
  PackedGreys(rgb, n, out);
}
[[gnu::target("avx2")]] void WideStretch(std::int32_t* g, std::size_t n, std::int32_t low,
                                         std::int32_t high, float range) {
  PackedStretch(g, n, low, high, range);
}
bool ProcessorHasAvx2();
bool WideGreyLoops() { return DitherWideLoops && ProcessorHasAvx2(); }
#endif
// Integer arithmetic and single quotients: the wide forms give the same values.
void GreysOf(const std::uint32_t* rgb, std::size_t n, std::int32_t* out) {
#if defined(__GNUC__) && defined(__x86_64__)
  if (WideGreyLoops()) return WideGreys(rgb, n, out);
#endif
  PackedGreys(rgb, n, out);
}
void Stretch(std::int32_t* g, std::size_t n, std::int32_t low, std::int32_t high, float range) {
#if defined(__GNUC__) && defined(__x86_64__)
  if (WideGreyLoops()) return WideStretch(g, n, low, high, range);
#endif
  PackedStretch(g, n, low, high, range);
}

bool Refused(const BmpPicture& picture) {
  return picture.Format == 1 || (picture.Width < 2 && picture.Height < 2) || picture.Empty();
}

// ---- Error diffusion ------------------------------------------------------------------------

// The farthest reach to the right within the pixel's own row a kernel may have here.
constexpr std::int32_t kMostReach = 4;

// A kernel sorted for the row walk: the distinct weights, the entries of the pixel's own
// row and those of the rows below, each naming its weight by index.
struct Entry {
  std::int32_t dx, dy, weightIndex;
};
struct PreparedKernel {
  std::vector<std::int32_t> weights;
  std::vector<Entry> sameRow, below;
};

PreparedKernel Prepare(const DitherKernel& kernel) {
  PreparedKernel p;
  for (const DitherEntry& e : kernel.entries) {
    auto it = std::find(p.weights.begin(), p.weights.end(), e.weight);
    if (it == p.weights.end()) it = p.weights.insert(p.weights.end(), e.weight);
    const Entry entry{e.dx, e.dy, static_cast<std::int32_t>(it - p.weights.begin())};
    // A kernel entry above or left of the pixel in its own row would reach pixels already
    // decided; such entries are not part of any kernel and are left out.
    if (e.dy == 0 && e.dx > 0 && e.dx <= kMostReach) p.sameRow.push_back(entry);
    if (e.dy > 0) p.below.push_back(entry);
  }
  return p;
}

// The grey image is stored once for each scale x scale block of pixels.
struct DitherTarget {
  const std::int32_t* grey;
  std::uint8_t* dots;
  std::int32_t width, height, scale, dotCols, threshold;
  std::uint8_t reverse;
};

// The shares a pixel of value v sends: its error (v - 255 above the threshold, else v)
// x weight / divisor, each truncated, for every weight of the kernel and a last weight 0.
// From tables over the values a picture gives, computed beyond them.
constexpr std::int32_t kShareLow = -1024, kShareHigh = 1279;
constexpr std::size_t kShareStride = kShareHigh - kShareLow + 1;

template <typename Quotient>
class ShareTable {
 public:
  static constexpr std::int32_t kLow = kShareLow, kHigh = kShareHigh;
  ShareTable(const std::vector<std::int32_t>& weights, std::int32_t threshold, Quotient quotient)
      : weights_(weights), threshold_(threshold), quotient_(quotient),
        table_((weights.size() + 1) * kStride) {
    weights_.push_back(0);
    // Sixteen-bit entries keep the tables in the first-level cache; a kernel whose shares
    // would not fit them computes every share.
    for (std::size_t n = 0; n < weights_.size(); ++n)
      for (std::int32_t v = kLow; v <= kHigh; ++v) {
        const std::int32_t share = Compute(n, v);
        if (share < INT16_MIN || share > INT16_MAX) tabled_ = false;
        table_[n * kStride + static_cast<std::size_t>(v - kLow)] = static_cast<std::int16_t>(share);
      }
  }
  std::int32_t Share(std::size_t n, std::int32_t v) const {
    if (tabled_ && static_cast<std::uint32_t>(v - kLow) < static_cast<std::uint32_t>(kStride))
      return table_[n * kStride + static_cast<std::size_t>(v - kLow)];
    return Compute(n, v);
  }
  // Where value 0 of weight 0 stands: weight n's share of v is at origin[n * kStride + v]
  // for v in [kLow, kHigh]. Null when the shares did not fit the table.
  const std::int16_t* Origin() const { return tabled_ ? table_.data() - kLow : nullptr; }
  static constexpr std::size_t kStride = kShareStride;

 private:
  std::int32_t Compute(std::size_t n, std::int32_t v) const {
    const std::int32_t e = v > threshold_ ? v - 255 : v;
    return quotient_(e * weights_[n]);
  }
  std::vector<std::int32_t> weights_;
  std::int32_t threshold_;
  Quotient quotient_;
  std::vector<std::int16_t> table_;
  bool tabled_ = true;
};

// to[j] += from[0][j] + ... + from[N - 1][j]: the shares a row sends one row below, in one
// pass over that row, for the pixels [a, b) of it.
// Sixteen-bit shares are summed in sixteen bits: twice the values a packed addition takes.
template <std::size_t N, typename Share>
[[gnu::always_inline]] inline void AddShares(std::int32_t* to, const Share* const* from,
                                             std::int32_t a, std::int32_t b) {
  for (std::int32_t j = a; j < b; ++j) {
    Share sum = 0;
    for (std::size_t e = 0; e < N; ++e) sum = static_cast<Share>(sum + from[e][j]);
    to[j] += sum;
  }
}

template <typename Share>
[[gnu::always_inline]] inline void AddShares(std::int32_t* to, const Share* const* from,
                                             std::size_t n, std::int32_t a, std::int32_t b) {
  for (; n >= 8; n -= 8, from += 8) AddShares<8>(to, from, a, b);
  if (n >= 4) {
    AddShares<4>(to, from, a, b);
    n -= 4, from += 4;
  }
  switch (n) {
    case 3: AddShares<3>(to, from, a, b); break;
    case 2: AddShares<2>(to, from, a, b); break;
    case 1: AddShares<1>(to, from, a, b); break;
    default: break;
  }
}

// A built-in kernel's weights as constants, so that the walk of two rows below unrolls
// for it: its own row's weights right of the pixel and the next row's for dx = -3 .. 4.
template <int K>
struct BuiltInKernel {
  static constexpr const KernelTable& kTable = kKernelTables[K];
  static constexpr std::int32_t Right(int d) { return kTable.weights[0][3 + d]; }
  static constexpr std::int32_t Below(int dx) { return kTable.weights[1][3 + dx]; }
  // The place of a weight among the kernel's distinct weights, in the order Prepare finds
  // them: the share table's row of that weight.
  static constexpr std::size_t Slot(std::int32_t weight) {
    std::int32_t seen[40] = {};
    std::size_t count = 0;
    for (int dy = 0; dy < kTable.rows; ++dy)
      for (int c = 0; c < 8; ++c) {
        const std::int32_t x = kTable.weights[dy][c];
        if (x == 0) continue;
        std::size_t at = count;
        for (std::size_t n = 0; n < count; ++n)
          if (seen[n] == x) at = n;
        if (at == count) seen[count++] = x;
        if (x == weight) return at;
      }
    return count;
  }
  // How far left and right of the pixel the next row's entries reach.
  static constexpr int kLeft = [] {
    for (int dx = -3; dx < 0; ++dx)
      if (Below(dx) != 0) return -dx;
    return 0;
  }();
  static constexpr int kRight = [] {
    for (int dx = 4; dx > 0; --dx)
      if (Below(dx) != 0) return dx;
    return 0;
  }();
  static constexpr int kWindow = kLeft + kRight + 1;
  static constexpr std::size_t kSlots = Slot(0);  // 0 is no weight: the count of them
  // The distinct weights in that order.
  static constexpr std::array<std::int32_t, kSlots> kWeightOf = [] {
    std::array<std::int32_t, kSlots> of{};
    for (int dy = 0; dy < kTable.rows; ++dy)
      for (int c = 0; c < 8; ++c)
        if (kTable.weights[dy][c] != 0) of[Slot(kTable.weights[dy][c])] = kTable.weights[dy][c];
    return of;
  }();
  static_assert(kTable.rows >= 2);
};

// Whether a kernel is built-in kernel K as it stands.
bool IsBuiltIn(const DitherKernel& kernel, int k) {
  static const std::array<DitherKernel, kDitherKernelCount> builtIn = MakeDitherKernels();
  const DitherKernel& b = builtIn[static_cast<std::size_t>(k)];
  return kernel.divisor == b.divisor &&
         std::equal(kernel.entries.begin(), kernel.entries.end(), b.entries.begin(),
                    b.entries.end(), [](const DitherEntry& x, const DitherEntry& y) {
                      return x.dx == y.dx && x.dy == y.dy && x.weight == y.weight;
                    });
}

// Two rows decided in one walk, for a kernel of two rows: the upper row runs ahead by the
// kernel's left reach plus one, so that every value the lower row reads is complete; each
// chain of the same-row errors then waits on its own lookups only, and the two overlap. The
// shares each row sends one row down ride along in a window of registers, one for each
// pixel of that row they reach, and are added to it as the window leaves a pixel behind:
// the upper row's to the lower row, the lower row's to the row below the pair (r2).
template <int K, typename Slow>
void DiffusePair(std::int32_t* r0, std::int32_t* r1, std::int32_t* r2, std::uint8_t* d0,
                 std::uint8_t* d1, std::int32_t width, std::int32_t threshold,
                 std::uint8_t reverse, const std::int16_t* origin, Slow slow) {
  using B = BuiltInKernel<K>;
  static_assert(B::kTable.rows == 2);
  const auto share = [&]<std::size_t n>(std::int32_t v) -> std::int32_t {
    if (static_cast<std::uint32_t>(v - kShareLow) < static_cast<std::uint32_t>(kShareStride))
        [[likely]]
      return origin[static_cast<std::ptrdiff_t>(n * kShareStride) + v];
    return slow(n, v);
  };
  // Every distinct weight's share of v, looked up before anything is stored.
  const auto sharesOfValue = [&](std::int32_t v, std::int32_t (&out)[B::kSlots]) {
    [&]<std::size_t... n>(std::index_sequence<n...>) {
      ((out[n] = share.template operator()<n>(v)), ...);
    }(std::make_index_sequence<B::kSlots>{});
  };
  // The share of a weight known at compile time, 0 for no weight.
#define BREVIX_WEIGHT_SHARE(sh, weight) \
  ((weight) != 0 ? (sh)[std::integral_constant<std::size_t, B::Slot(weight)>::value] : 0)
  // window[q] gathers for pixel j - kLeft + q of the row below.
  using Window = std::int32_t[B::kWindow];
  Window upperWindow = {}, lowerWindow = {};
  // One pixel of a row decided: its value v from the row's own values and the errors
  // bound right (e1 .. e4), its dot, its shares to the right and to the row below.
  const auto decide = [&](std::int32_t* row, std::uint8_t* dots, std::int32_t* below,
                          Window& window, std::int32_t j, bool send, std::int32_t& e1,
                          std::int32_t& e2, std::int32_t& e3, std::int32_t& e4) {
    const std::int32_t v = row[j] + e1;
    std::int32_t sh[B::kSlots];
    sharesOfValue(v, sh);
    e1 = e2 + BREVIX_WEIGHT_SHARE(sh, B::Right(1));
    e2 = e3 + BREVIX_WEIGHT_SHARE(sh, B::Right(2));
    e3 = e4 + BREVIX_WEIGHT_SHARE(sh, B::Right(3));
    e4 = BREVIX_WEIGHT_SHARE(sh, B::Right(4));
    dots[j] = static_cast<std::uint8_t>((v <= threshold) ^ reverse);  // no branch to mispredict
    [&]<int... q>(std::integer_sequence<int, q...>) {
      ((window[q] += BREVIX_WEIGHT_SHARE(sh, B::Below(q - B::kLeft))), ...);
    }(std::make_integer_sequence<int, B::kWindow>{});
    if (send) below[j - B::kLeft] += window[0];
    for (int q = 0; q + 1 < B::kWindow; ++q) window[q] = window[q + 1];
    window[B::kWindow - 1] = 0;
  };
#undef BREVIX_WEIGHT_SHARE
  // What a window holds for the last pixels of its row below, once its row is done.
  const auto flush = [width](const Window& window, std::int32_t* below) {
    for (int q = 0; q + 1 < B::kWindow; ++q) {
      const std::int32_t at = width - B::kLeft + q;
      if (at >= 0 && at < width) below[at] += window[q];
    }
  };
  std::int32_t a1 = 0, a2 = 0, a3 = 0, a4 = 0;  // upper row: errors bound right
  std::int32_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;  // lower row
  const auto upper = [&](std::int32_t j, bool send) {
    decide(r0, d0, r1, upperWindow, j, send, a1, a2, a3, a4);
  };
  const auto lower = [&](std::int32_t j, bool send) {
    decide(r1, d1, r2, lowerWindow, j, send, c1, c2, c3, c4);
  };
  constexpr std::int32_t kLag = B::kLeft + 1;
  const std::int32_t ahead = std::min(kLag, width);
  for (std::int32_t j = 0; j < ahead; ++j) upper(j, j >= B::kLeft);
  for (std::int32_t j = kLag; j < width; ++j) {
    upper(j, true);
    lower(j - kLag, j - kLag >= B::kLeft);
  }
  flush(upperWindow, r1);
  for (std::int32_t j = std::max(width - kLag, 0); j < width; ++j) lower(j, j >= B::kLeft);
  flush(lowerWindow, r2);
}

// Each weight's share of an error as one multiplication in single precision: e x (weight /
// divisor), the factor nudged up by 2^-20, truncates to the integer quotient while |e x
// weight| stays below 2^19 (the product's error is then below the quotient's distance to
// the next integer, at least 1 / divisor). Every error the share tables hold is checked
// against the quotient all the same; the factors are used only if all agree.
template <typename Table>
std::vector<float> ShareFactors(const Table& table, const std::vector<std::int32_t>& weights,
                                std::int32_t divisor, std::int32_t threshold) {
  std::vector<float> factors(weights.size());
  for (std::size_t n = 0; n < weights.size(); ++n) {
    factors[n] = static_cast<float>(static_cast<double>(weights[n]) / divisor * (1 + 0x1p-20));
    for (std::int32_t v = kShareLow; v <= kShareHigh; ++v) {
      const std::int32_t e = v > threshold ? v - 255 : v;
      if (static_cast<std::int32_t>(static_cast<float>(e) * factors[n]) != table.Share(n, v))
        return {};
    }
  }
  return factors;
}

// A pair of rows of a kernel reaching farther down. The walk itself carries only the
// errors bound right and keeps each value; the dots and the shares of a stretch of decided pixels are then computed for all
// weights at once, in loops the compiler packs, and added to the rows below a stretch at a
// time while they are still in the cache: the upper row's to the lower row ahead of it, so
// the lower row trails the upper one by a stretch; both rows' to the rows below the pair.
// right: each row's shares to the right, four for each value (origin + 4 v, v in the share
// tables' range). shares[set][n]: weight n's shares of the upper (set 0) and lower row,
// zero as far as the kernel reaches either side. toLower: the upper row's sources for the
// lower row; far[d]: both rows' sources for row d below the upper one, farRows[d] that row
// (null past the picture).
struct KeptPair {
  std::int32_t *r0, *r1;
  std::uint8_t *d0, *d1;
  std::int32_t width, threshold;
  std::uint8_t reverse;
  const std::int16_t* right;
  std::int32_t* const* shares[2];
  const std::vector<const std::int32_t*>* toLower;
  const std::vector<std::vector<const std::int32_t*>>* far;
  std::int32_t* const* farRows;
  const float* factors;  // null: compute the shares by integer division
  // The same in sixteen bits, for the factors' shares: they and their sums stay within
  // 2 x 1279 there.
  std::int16_t* const* narrow[2];
  const std::vector<const std::int16_t*>* narrowToLower;
  const std::vector<std::vector<const std::int16_t*>>* narrowFar;
};

// The shares of n values at most kStretch, all weights: each its own packed loop.
constexpr std::int32_t kStretch = 256;
template <std::size_t kSlots>
[[gnu::always_inline]] inline void FactorShares(const std::int32_t* __restrict row,
                                                std::int32_t n, std::int32_t threshold,
                                                const float* factors, std::int16_t* const* to,
                                                std::int32_t at) {
  float errors[kStretch];
  for (std::int32_t j = 0; j < n; ++j) {
    const std::int32_t v = row[j];
    errors[j] = static_cast<float>(v - (v > threshold ? 255 : 0));  // packs, unlike v - 255 : v
  }
  for (std::size_t s = 0; s < kSlots; ++s) {
    std::int16_t* __restrict out = to[s] + at;
    const float f = factors[s];
    for (std::int32_t j = 0; j < n; ++j)
      out[j] = static_cast<std::int16_t>(static_cast<std::int32_t>(errors[j] * f));
  }
}
// The dots of n decided values.
[[gnu::always_inline]] inline void DotsOf(const std::int32_t* __restrict row, std::int32_t n, std::int32_t threshold,
            std::uint8_t reverse, std::uint8_t* __restrict dots) {
  for (std::int32_t j = 0; j < n; ++j)
    dots[j] = static_cast<std::uint8_t>((row[j] <= threshold) ^ reverse);
}
template <std::int32_t kDivisor>
void QuotientShares(const std::int32_t* __restrict row, std::int32_t n, std::int32_t threshold,
                    std::int32_t weight, std::int32_t* __restrict out) {
  for (std::int32_t j = 0; j < n; ++j) {
    const std::int32_t v = row[j];
    out[j] = (v - (v > threshold ? 255 : 0)) * weight / kDivisor;
  }
}

// The packed passes of a pair, once for plain SSE2 and once for AVX2, chosen at run time:
// integer sums and single products either way, so both give the same values.
struct PlainLoops {
  template <typename Share>
  static void Add(std::int32_t* to, const Share* const* from, std::size_t n, std::int32_t a,
                  std::int32_t b) {
    AddShares(to, from, n, a, b);
  }
  template <std::size_t kSlots>
  static void Factors(const std::int32_t* row, std::int32_t n, std::int32_t threshold,
                      const float* factors, std::int16_t* const* to, std::int32_t at) {
    FactorShares<kSlots>(row, n, threshold, factors, to, at);
  }
  static void Dots(const std::int32_t* row, std::int32_t n, std::int32_t threshold,
                   std::uint8_t reverse, std::uint8_t* dots) {
    DotsOf(row, n, threshold, reverse, dots);
  }
};
#if defined(__GNUC__) && defined(__x86_64__)
constexpr bool kWideLoops = true;
struct WideLoops {
  template <typename Share>
  [[gnu::target("avx2")]] static void Add(std::int32_t* to, const Share* const* from,
                                          std::size_t n, std::int32_t a, std::int32_t b) {
    AddShares(to, from, n, a, b);
  }
  template <std::size_t kSlots>
  [[gnu::target("avx2")]] static void Factors(const std::int32_t* row, std::int32_t n,
                                              std::int32_t threshold, const float* factors,
                                              std::int16_t* const* to, std::int32_t at) {
    FactorShares<kSlots>(row, n, threshold, factors, to, at);
  }
  [[gnu::target("avx2")]] static void Dots(const std::int32_t* row, std::int32_t n,
                                           std::int32_t threshold, std::uint8_t reverse,
                                           std::uint8_t* dots) {
    DotsOf(row, n, threshold, reverse, dots);
  }
};
bool ProcessorHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#else
constexpr bool kWideLoops = false;
using WideLoops = PlainLoops;
bool ProcessorHasAvx2() { return false; }
#endif

template <int K, std::int32_t kDivisor, typename Loops, typename Slow>
void DiffuseKeptPair(const KeptPair& p, Slow slow) {
  using B = BuiltInKernel<K>;
  constexpr std::size_t kSlots = B::kSlots;
  static_assert(kSlots <= 8);
  // The farthest any row below reaches left of its source.
  constexpr std::int32_t kLeftMost = [] {
    std::int32_t most = 0;
    for (int dy = 1; dy < B::kTable.rows; ++dy)
      for (int dx = -3; dx < 0; ++dx)
        if (B::kTable.weights[dy][3 + dx] != 0) most = std::max(most, -dx);
    return most;
  }();
  // A value outside the tables' range makes every later share an integer quotient.
  bool wild = p.factors == nullptr;
  // One pixel of a row decided: q is its value but for the share of the pixel before,
  // e2 .. e4 the errors bound farther right. The next pixel's own value and e2 are added
  // before the lookup, so that from one value to the next there is the lookup and one
  // addition. Reads one value past the row (the ring has room for it).
  const auto decide = [&](std::int32_t* row, std::int32_t j, std::int32_t& q, std::int32_t& e2,
                          std::int32_t& e3, std::int32_t& e4) {
    const std::int32_t v = q;
    const std::int32_t next = row[j + 1] + e2;
    std::int32_t s[4];
    if (static_cast<std::uint32_t>(v - kShareLow) < static_cast<std::uint32_t>(kShareStride))
        [[likely]] {
      const std::int16_t* at = p.right + 4 * static_cast<std::ptrdiff_t>(v);
      for (int d = 0; d < 4; ++d) s[d] = B::Right(d + 1) != 0 ? at[d] : 0;
    } else {
      for (int d = 0; d < 4; ++d) s[d] = slow(d, v);
      wild = true;
    }
    q = next + s[0];
    e2 = e3 + s[1];
    e3 = e4 + s[2];
    e4 = s[3];
    row[j] = v;
  };
  // The shares are sixteen-bit products until a value leaves the tables' range; those so
  // far are then widened, and the rest are quotients in 32 bits.
  bool narrow = !wild;
  // Weight n's shares of row[a, b) into those of its set (0 the upper row), at [a, b).
  const auto sharesOfRow = [&](const std::int32_t* row, std::int32_t a, std::int32_t b,
                               std::size_t set) {
    if (narrow)
      for (; a < b; a += kStretch)
        Loops::template Factors<kSlots>(row + a, std::min(b - a, kStretch), p.threshold,
                                        p.factors, p.narrow[set], a);
    else
      for (std::size_t n = 0; n < kSlots; ++n)
        QuotientShares<kDivisor>(row + a, b - a, p.threshold, B::kWeightOf[n],
                                 p.shares[set][n] + a);
  };
  const auto widen = [&](std::size_t set, std::int32_t done) {
    for (std::size_t n = 0; n < kSlots; ++n)
      std::copy_n(p.narrow[set][n], done, p.shares[set][n]);
  };
  const auto add = [&](std::int32_t* to, const std::vector<const std::int16_t*>& narrowFrom,
                       const std::vector<const std::int32_t*>& from, std::int32_t a,
                       std::int32_t b) {
    if (narrow)
      Loops::Add(to, narrowFrom.data(), narrowFrom.size(), a, b);
    else
      Loops::Add(to, from.data(), from.size(), a, b);
  };
  const std::int32_t width = p.width;
  std::int32_t a1 = 0, a2 = 0, a3 = 0, a4 = 0;  // upper row: errors bound right
  std::int32_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;  // lower row
  // Decided up to: upper, lower; complete up to: the lower row, the rows below the pair.
  std::int32_t upper = 0, lower = 0, lowerReady = 0, farReady = 0;
  while (lower < width) {
    const std::int32_t u0 = upper, l0 = lower;
    const std::int32_t nu = std::min(width - upper, kStretch);
    const std::int32_t nl = std::min(lowerReady - lower, kStretch);
    const std::int32_t both = std::min(nu, nl);
    // The first pixels' values; a stretch's last pixel read the one after it before that
    // was complete, and the errors bound for it are kept apart from it again.
    std::int32_t qa = p.r0[u0] + a1, qc = p.r1[l0] + c1;
    for (std::int32_t s = 0; s < both; ++s) {
      decide(p.r0, u0 + s, qa, a2, a3, a4);
      decide(p.r1, l0 + s, qc, c2, c3, c4);
    }
    for (std::int32_t s = both; s < nu; ++s) decide(p.r0, u0 + s, qa, a2, a3, a4);
    for (std::int32_t s = both; s < nl; ++s) decide(p.r1, l0 + s, qc, c2, c3, c4);
    upper += nu;
    lower += nl;
    a1 = qa - p.r0[upper];
    c1 = qc - p.r1[lower];
    if (narrow && wild) {
      widen(0, u0);
      widen(1, l0);
      narrow = false;
    }
    sharesOfRow(p.r0, u0, upper, 0);
    sharesOfRow(p.r1, l0, lower, 1);
    Loops::Dots(p.r0 + u0, upper - u0, p.threshold, p.reverse, p.d0 + u0);
    Loops::Dots(p.r1 + l0, lower - l0, p.threshold, p.reverse, p.d1 + l0);
    // A pixel below is complete once every pixel reaching it is decided.
    const std::int32_t toLower = upper == width ? width : std::max(lowerReady, upper - kLeftMost);
    add(p.r1, *p.narrowToLower, *p.toLower, lowerReady, toLower);
    lowerReady = toLower;
    const std::int32_t toFar = lower == width ? width : std::max(farReady, lower - kLeftMost);
    for (std::size_t d = 2; d < p.far->size(); ++d)
      if (p.farRows[d])
        add(p.farRows[d], (*p.narrowFar)[d], (*p.far)[d], farReady, toFar);
    farReady = toFar;
  }
}

// kDivisor 0 divides by the kernel's own divisor at run time; the five kernels' divisors
// are constants, so their divisions become multiplications. Within a row the errors bound
// for the next four pixels ride along in c1 .. c4 instead of going through memory; the
// shares for the rows below are taken from the row's final values once it is done. The
// rows the kernel reaches live in a ring of a few rows: each starts as its grey values and
// gathers the errors sent to it, and once decided takes the grey values of the row that
// comes in its place. A built-in kernel (kBuiltIn its number) decides its rows in pairs.
template <std::int32_t kDivisor, int kBuiltIn = -1>
void DiffuseRows(const DitherTarget& t, const PreparedKernel& k, std::int32_t divisor) {
  const auto quotient = [divisor](std::int32_t a) {
    return kDivisor != 0 ? a / kDivisor : a / divisor;
  };
  const auto w = static_cast<std::size_t>(t.width);
  const std::size_t nw = k.weights.size();
  const ShareTable table(k.weights, t.threshold, quotient);
  const std::int16_t* origin = table.Origin();
  const bool pairs = kBuiltIn >= 0 && origin != nullptr;
  constexpr int kBuiltInRows = kBuiltIn >= 0 ? kKernelTables[kBuiltIn >= 0 ? kBuiltIn : 0].rows : 0;
  // The weight of each place to the right, the table's 0 where the kernel has none.
  std::size_t right[kMostReach + 1];
  std::fill(std::begin(right), std::end(right), nw);
  for (const Entry& s : k.sameRow) right[s.dx] = static_cast<std::size_t>(s.weightIndex);
  // Each weight's shares of a row with zeros either side, as far as the kernel reaches: a
  // source left or right of the picture gives nothing. An entry reaching past the picture
  // reaches no pixel.
  const auto reaches = [&](const Entry& b) {
    return std::abs(b.dx) < t.width && b.dy < t.height;
  };
  std::size_t pad = 0;
  std::int32_t reach = 0;
  for (const Entry& b : k.below) {
    if (!reaches(b)) continue;
    pad = std::max(pad, static_cast<std::size_t>(std::abs(b.dx)));
    reach = std::max(reach, b.dy);
  }
  // A pair reads its upper row's shares back across the kernel's whole reach.
  if (pairs) pad = std::max(pad, static_cast<std::size_t>(kMostReach));
  const std::size_t stride = w + 2 * pad;
  // A pair of rows keeps the shares of both: the lower row's follow the upper row's.
  const std::size_t shareSets = pairs ? 2 : 1;
  std::vector<std::int32_t> shares(shareSets * nw * stride, 0);
  const auto sharesOf = [&](std::size_t n, std::size_t set = 0) {
    return shares.data() + (set * nw + n) * stride + pad;
  };
  // The sources of each row below, by the pixel they reach: from[j] is the share of j - dx.
  using Sources = std::vector<std::vector<const std::int32_t*>>;
  std::vector<Sources> sources(shareSets, Sources(static_cast<std::size_t>(reach) + 1));
  for (std::size_t set = 0; set < shareSets; ++set)
    for (const Entry& b : k.below)
      if (reaches(b))
        sources[set][static_cast<std::size_t>(b.dy)].push_back(
            sharesOf(static_cast<std::size_t>(b.weightIndex), set) - b.dx);
  // A pair of rows needs one row more: the lower one's reach.
  const auto ringRows = static_cast<std::size_t>(reach) + (pairs ? 2 : 1);
  // One value more: a pair's walk reads one past its row.
  std::vector<std::int32_t> ring(ringRows * w + 1, 0);
  const auto ringRow = [&](std::int32_t r) {
    return ring.data() + static_cast<std::size_t>(r) % ringRows * w;
  };
  std::vector<std::int32_t> spare(pairs ? w : 0);
  const auto sourceWidth = static_cast<std::size_t>(t.width / t.scale);
  // A ring row starts as the grey values of the row it stands for.
  const auto greyInto = [&](std::int32_t i, std::int32_t* row) {
    const std::int32_t* source = t.grey + static_cast<std::size_t>(i / t.scale) * sourceWidth;
    if (t.scale == 1) {
      std::copy_n(source, w, row);
    } else if (t.scale == 2) {
      // Pairs of the same value, in a loop the compiler packs.
      for (std::size_t s = 0; s < w / 2; ++s) row[2 * s] = row[2 * s + 1] = source[s];
      if (w % 2 != 0) row[w - 1] = source[w / 2];
    } else {
      const auto scale = static_cast<std::size_t>(t.scale);
      for (std::size_t j = 0; j < w; ++j) row[j] = source[j / scale];
    }
  };
  for (std::int32_t i = 0; i < t.height && static_cast<std::size_t>(i) < ringRows; ++i)
    greyInto(i, ringRow(i));
  // A pair's kept shares, both rows' at once for each row they reach: pairSources[d] for
  // the row d below the upper one.
  std::vector<std::vector<const std::int32_t*>> pairSources;
  if (pairs) {
    pairSources.resize(static_cast<std::size_t>(reach) + 2);
    for (std::int32_t d = 2; d <= reach + 1; ++d) {
      auto& into = pairSources[static_cast<std::size_t>(d)];
      if (d <= reach) into = sources[0][static_cast<std::size_t>(d)];
      const auto& lower = sources[1][static_cast<std::size_t>(d - 1)];
      into.insert(into.end(), lower.begin(), lower.end());
    }
  }
  // The shares to the right of a pair's rows, four for each value the tables hold, and
  // the single-precision factors of the shares below.
  std::vector<std::int16_t> rightShares;
  std::vector<float> factors;
  std::vector<std::int32_t*> farRows;
  std::int32_t* pairShares[2][8] = {};
  std::int16_t* narrowShares[2][8] = {};
  std::vector<std::int16_t> narrow;
  std::vector<const std::int16_t*> narrowToLower;
  std::vector<std::vector<const std::int16_t*>> narrowFar;
  const bool wide = kWideLoops && DitherWideLoops && ProcessorHasAvx2();
  if (pairs && kBuiltInRows > 2) {
    rightShares.resize(4 * kShareStride);
    for (std::int32_t v = kShareLow; v <= kShareHigh; ++v)
      for (std::size_t d = 0; d < 4; ++d)
        rightShares[4 * static_cast<std::size_t>(v - kShareLow) + d] =
            static_cast<std::int16_t>(table.Share(right[d + 1], v));
    factors = ShareFactors(table, k.weights, divisor, t.threshold);
    farRows.resize(pairSources.size());
    for (std::size_t set = 0; set < 2; ++set)
      for (std::size_t n = 0; n < nw && n < 8; ++n) pairShares[set][n] = sharesOf(n, set);
    // The same lists over sixteen-bit rows laid out as the shares are.
    narrow.assign(shares.size(), 0);
    const auto narrowOf = [&](const std::int32_t* at) {
      return narrow.data() + (at - shares.data());
    };
    for (std::size_t set = 0; set < 2; ++set)
      for (std::size_t n = 0; n < nw && n < 8; ++n) narrowShares[set][n] = narrowOf(pairShares[set][n]);
    if (reach >= 1)
      for (const std::int32_t* from : sources[0][1]) narrowToLower.push_back(narrowOf(from));
    narrowFar.resize(pairSources.size());
    for (std::size_t d = 0; d < pairSources.size(); ++d)
      for (const std::int32_t* from : pairSources[d]) narrowFar[d].push_back(narrowOf(from));
  }
  // Row i's shares to the rows from firstDy below on, taken from its decided values.
  const auto sendBelow = [&](std::int32_t i, std::int32_t firstDy) {
    if (firstDy > reach || i + firstDy >= t.height) return;
    const std::int32_t* row = ringRow(i);
    for (std::size_t n = 0; n < nw; ++n) {
      std::int32_t* to = sharesOf(n);
      if constexpr (kDivisor != 0) {
        // The table's own sums, in a loop the compiler packs: faster than looking them up.
        const std::int32_t weight = k.weights[n], threshold = t.threshold;
        for (std::size_t j = 0; j < w; ++j) {
          const std::int32_t v = row[j];
          to[j] = (v > threshold ? v - 255 : v) * weight / kDivisor;
        }
      } else {
        for (std::size_t j = 0; j < w; ++j) to[j] = table.Share(n, row[j]);
      }
    }
    for (std::int32_t dy = firstDy; dy <= reach && i + dy < t.height; ++dy) {
      const auto& from = sources[0][static_cast<std::size_t>(dy)];
      AddShares(ringRow(i + dy), from.data(), from.size(), 0, t.width);
    }
  };
  const auto refill = [&](std::int32_t i) {
    const std::int32_t next = i + static_cast<std::int32_t>(ringRows);
    if (next < t.height) greyInto(next, ringRow(i));
  };
  const std::uint8_t dot = t.reverse ? 0 : 1, gap = t.reverse ? 1 : 0;
  const auto dotsOf = [&](std::int32_t i) {
    return t.dots + static_cast<std::size_t>(i) * static_cast<std::size_t>(t.dotCols);
  };
  for (std::int32_t i = 0; i < t.height;) {
    if constexpr (kBuiltIn >= 0) {
      if (pairs && i + 1 < t.height) {
        constexpr int kK = kBuiltIn >= 0 ? kBuiltIn : 0;
        if constexpr (kBuiltInRows > 2) {
          for (std::size_t d = 2; d < farRows.size(); ++d)
            farRows[d] = i + static_cast<std::int32_t>(d) < t.height
                             ? ringRow(i + static_cast<std::int32_t>(d))
                             : nullptr;
          const KeptPair pair{ringRow(i), ringRow(i + 1), dotsOf(i), dotsOf(i + 1), t.width,
                              t.threshold, static_cast<std::uint8_t>(t.reverse ? 1 : 0),
                              rightShares.data() - 4 * kShareLow,
                              {pairShares[0], pairShares[1]}, &sources[0][1], &pairSources,
                              farRows.data(), factors.empty() ? nullptr : factors.data(),
                              {narrowShares[0], narrowShares[1]}, &narrowToLower, &narrowFar};
          const auto slow = [&](int d, std::int32_t v) { return table.Share(right[d + 1], v); };
          if (wide)
            DiffuseKeptPair<kK, kDivisor, WideLoops>(pair, slow);
          else
            DiffuseKeptPair<kK, kDivisor, PlainLoops>(pair, slow);
        } else {
          // The lower row's shares one row down go to a row of no use below the last.
          std::int32_t* third = i + 2 < t.height ? ringRow(i + 2) : spare.data();
          DiffusePair<kK>(ringRow(i), ringRow(i + 1), third, dotsOf(i), dotsOf(i + 1), t.width,
                          t.threshold, static_cast<std::uint8_t>(t.reverse ? 1 : 0), origin,
                          [&](std::size_t n, std::int32_t v) { return table.Share(n, v); });
        }
        refill(i);
        refill(i + 1);
        i += 2;
        continue;
      }
    }
    std::int32_t* row = ringRow(i);
    std::uint8_t* dots = dotsOf(i);
    std::int32_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    for (std::size_t j = 0; j < w; ++j) {
      const std::int32_t v = row[j] + c1;
      row[j] = v;
      dots[j] = v > t.threshold ? gap : dot;
      c1 = c2 + table.Share(right[1], v);
      c2 = c3 + table.Share(right[2], v);
      c3 = c4 + table.Share(right[3], v);
      c4 = table.Share(right[4], v);
    }
    if (i + 1 >= t.height) break;
    sendBelow(i, 1);
    refill(i);
    ++i;
  }
}

}  // namespace

std::array<DitherKernel, kDitherKernelCount> MakeDitherKernels() {
  std::array<DitherKernel, kDitherKernelCount> kernels;
  for (int k = 0; k < kDitherKernelCount; ++k) {
    const KernelTable& t = kKernelTables[k];
    kernels[k].divisor = t.divisor;
    for (int dy = 0; dy < t.rows; ++dy)
      for (int c = 0; c < 8; ++c)
        if (t.weights[dy][c] != 0) kernels[k].entries.push_back({c - 3, dy, t.weights[dy][c]});
  }
  return kernels;
}

std::uint16_t PatternCell(std::int32_t level) {
  if (level < 0 || level >= 16) return 0;
  std::uint16_t cell = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (kPatterns[level][r][c] == '1') cell |= static_cast<std::uint16_t>(1u << (4 * r + c));
  return cell;
}

BitmapConverter::BitmapConverter() : DitherKernels(MakeDitherKernels()) { BuildLevelMap(0); }

std::int64_t BitmapConverter::MaxDotsPerSide() {
  const double spanX = FieldWidthUm / UmPerCodeX, spanY = FieldHeightUm / UmPerCodeY;
  const double span = std::min(spanX, spanY);
  if (!(span >= 0)) return 1;
  return static_cast<std::int64_t>(std::min(span, 1e9)) + 1;
}

bool BitmapConverter::GreyImageFits(const BmpPicture& picture, std::int32_t scale) {
  const std::int64_t side = std::int64_t{scale};
  return side * picture.Width * side * picture.Height <= kMaxMatrixValues;
}

bool BitmapConverter::BuildHistogram(const BmpPicture& picture, std::int32_t levels) {
  if (Refused(picture)) return false;
  GreyHistogram.fill(0);
  // Neighbouring pixels often share a level: four counts in turn keep each increment from
  // waiting on the one before. The grey values come a block at a time from a packed loop.
  std::array<std::array<std::uint32_t, 256>, 4> counts{};
  std::int32_t greys[kGreyBlock];
  const std::size_t total = picture.Pixels.size();
  for (std::size_t at = 0; at < total; at += kGreyBlock) {
    const std::size_t n = std::min(kGreyBlock, total - at);
    GreysOf(picture.Pixels.data() + at, n, greys);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
      for (std::size_t q = 0; q < 4; ++q) ++counts[q][static_cast<std::size_t>(greys[i + q])];
    for (; i < n; ++i) ++counts[0][static_cast<std::size_t>(greys[i])];
  }
  for (std::size_t g = 0; g < 256; ++g)
    GreyHistogram[g] = counts[0][g] + counts[1][g] + counts[2][g] + counts[3][g];
  int low = 0;
  while (low < 256 && GreyHistogram[static_cast<std::size_t>(low)] == 0) ++low;
  if (low < 256) {
    int high = 255;
    while (GreyHistogram[static_cast<std::size_t>(high)] == 0) --high;
    GreyMin = low;
    GreyMax = high;
  }
  const std::uint64_t pixels = static_cast<std::uint64_t>(picture.Width) *
                               static_cast<std::uint64_t>(picture.Height);
  if (levels < GreyMax - GreyMin + 1) {
    const std::uint64_t p = pixels * 5 / 100;
    auto& h = GreyHistogram;
    for (int i = 0;; ++i) {
      if (i == 255) {
        GreyMax = 255;
        break;
      }
      if (h[i] > 0 && h[i] < p) {
        h[i + 1] += h[i];
        h[i] = 0;
      } else if (h[i] > p) {
        GreyMin = i;
        break;
      }
    }
    for (int i = 255;; --i) {
      if (i == 0) {
        GreyMax = 0;
        break;
      }
      if (h[i] > 0 && h[i] < p) {
        h[i - 1] += h[i];
        h[i] = 0;
      }
      if (h[i] > p) {
        GreyMax = i;
        break;
      }
    }
  }
  double sum = 0;
  for (int i = GreyMin; i <= GreyMax; ++i) sum += static_cast<double>(GreyHistogram[i]) * i;
  GreyThreshold = RoundHalfUp(sum / static_cast<double>(pixels));
  return true;
}

bool BitmapConverter::BuildGreyImage(const BmpPicture& picture, std::int32_t scale) {
  if (Refused(picture) || scale < 1) return false;
  const std::int64_t width = std::int64_t{scale} * picture.Width;
  const std::int64_t height = std::int64_t{scale} * picture.Height;
  GreyWidth = GreyHeight = 0;
  if (width * height > kMaxMatrixValues) {
    ClearGrey();
    return false;
  }
  // The storage of the last conversion is reused: a setting changed converts the same
  // picture again, and every value is written below. One value stands for each scale x
  // scale block: the conversions read it so.
  try {
    GreyImage.resize(static_cast<std::size_t>(picture.Width) *
                     static_cast<std::size_t>(picture.Height));
  } catch (const std::bad_alloc&) {
    ClearGrey();
    return false;
  }
  GreyWidth = static_cast<std::int32_t>(width);
  GreyHeight = static_cast<std::int32_t>(height);
  GreyScale = scale;
  const std::int32_t range = GreyMax - GreyMin > 0 ? GreyMax - GreyMin : 1;
  // The stretch of every grey value a pixel can have, once.
  std::array<std::int32_t, 256> stretched{};
  for (std::int32_t g = 0; g < 256; ++g)
    stretched[static_cast<std::size_t>(g)] = (std::min(std::max(g, GreyMin), GreyMax) - GreyMin) * 255 / range;
  // The packed stretch where it agrees with the table for every grey value.
  std::array<std::int32_t, 256> packed{};
  for (std::int32_t g = 0; g < 256; ++g) packed[static_cast<std::size_t>(g)] = g;
  Stretch(packed.data(), packed.size(), GreyMin, GreyMax, static_cast<float>(range));
  const bool exact = packed == stretched;
  const std::size_t total = GreyImage.size();
  std::int32_t* out = GreyImage.data();
  for (std::size_t at = 0; at < total; at += kGreyBlock) {
    const std::size_t n = std::min(kGreyBlock, total - at);
    GreysOf(picture.Pixels.data() + at, n, out + at);
    if (exact)
      Stretch(out + at, n, GreyMin, GreyMax, static_cast<float>(range));
    else
      for (std::size_t i = at; i < at + n; ++i) out[i] = stretched[static_cast<std::size_t>(out[i])];
  }
  GreyThreshold = (GreyThreshold - GreyMin) * 255 / range;
  return true;
}

void BitmapConverter::BuildLevelMap(std::int32_t levels) {
  for (int i = 0; i < 256; ++i) LevelMap[i] = levels == 16 ? i / 15 : i;
}

void BitmapConverter::ClearDots() {
  DotMatrix.clear();
  DotMatrix.shrink_to_fit();
  DotRows = DotCols = 0;
}

void BitmapConverter::ClearGrey() {
  GreyImage.clear();
  GreyImage.shrink_to_fit();
  GreyWidth = GreyHeight = 0;
  GreyScale = 1;
}

ConvertResult BitmapConverter::BuildDotMatrix() {
  if (MarkMode == 0) BuildLevelMap(CellSize == 4 ? 16 : 0);
  DotRows = DotCols = 0;
  const std::int64_t rows = std::int64_t{GreyHeight} * CellSize;
  const std::int64_t cols = std::int64_t{GreyWidth} * CellSize;
  const std::int64_t most = MaxDotsPerSide();
  if (rows > most || cols > most || rows * cols > kMaxMatrixValues) {
    ClearDots();
    return ConvertResult::TooLarge;
  }
  try {
    // Error diffusion into single dots writes every one of them: the storage of the last
    // conversion needs no clearing first.
    const std::size_t count = static_cast<std::size_t>(rows * cols);
    const bool overwritten =
        MarkMode != 0 && CellSize == 1 && DiffusionKernel() && DotMatrix.size() == count;
    if (!overwritten) DotMatrix.assign(count, ReverseDots);
  } catch (const std::bad_alloc&) {
    ClearDots();
    return ConvertResult::OutOfMemory;
  }
  DotRows = static_cast<std::int32_t>(rows);
  DotCols = static_cast<std::int32_t>(cols);
  if (MarkMode == 0)
    PatternConvert();
  else
    DitherConvert();
  return ConvertResult::Ok;
}

void BitmapConverter::PatternConvert() {
  for (std::int32_t i = 0; i < GreyHeight; ++i)
    for (std::int32_t j = 0; j < GreyWidth; ++j) {
      const std::int32_t grey = GreyValue(i, j);
      SetCell(LevelMap[static_cast<std::size_t>(std::clamp(grey, 0, 255))], j, i);
    }
}

void BitmapConverter::SetCell(std::int32_t level, std::int32_t column, std::int32_t row) {
  if (CellSize == 1)
    SetDotBW(level, column, row);
  else if (CellSize == 4)
    SetPatternCell(level, column, row);
}

void BitmapConverter::SetDotBW(std::int32_t level, std::int32_t column, std::int32_t row) {
  const bool dot = level <= GreyThreshold;
  DotAt(row, column) = (dot != (ReverseDots != 0)) ? 1 : 0;
}

void BitmapConverter::SetPatternCell(std::int32_t level, std::int32_t column, std::int32_t row) {
  const std::uint16_t cell = PatternCell(level);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      const bool dot = (cell >> (4 * r + c)) & 1;
      DotAt(4 * row + r, 4 * column + c) = (dot != (ReverseDots != 0)) ? 1 : 0;
    }
}

const DitherKernel* BitmapConverter::DiffusionKernel() const {
  if (DitherMethod < 0 || DitherMethod >= kDitherKernelCount || GreyImage.empty()) return nullptr;
  const DitherKernel& kernel = DitherKernels[static_cast<std::size_t>(DitherMethod)];
  return kernel.divisor != 0 ? &kernel : nullptr;
}

void BitmapConverter::DitherConvert() {
  const DitherKernel* chosen = DiffusionKernel();
  if (!chosen) return;
  const DitherKernel& kernel = *chosen;
  const PreparedKernel prepared = Prepare(kernel);
  const DitherTarget t{GreyImage.data(), DotMatrix.data(), GreyWidth,    GreyHeight,
                       GreyScale,        DotCols,          GreyThreshold, ReverseDots};
  if (IsBuiltIn(kernel, DitherMethod)) {
    switch (DitherMethod) {
      case 0: DiffuseRows<32, 0>(t, prepared, kernel.divisor); return;
      case 1: DiffuseRows<48, 1>(t, prepared, kernel.divisor); return;
      case 2: DiffuseRows<242, 2>(t, prepared, kernel.divisor); return;
      case 3: DiffuseRows<492, 3>(t, prepared, kernel.divisor); return;
      case 4: DiffuseRows<413, 4>(t, prepared, kernel.divisor); return;
      default: break;
    }
  }
  switch (kernel.divisor) {
    case 32: DiffuseRows<32>(t, prepared, kernel.divisor); break;
    case 48: DiffuseRows<48>(t, prepared, kernel.divisor); break;
    case 242: DiffuseRows<242>(t, prepared, kernel.divisor); break;
    case 413: DiffuseRows<413>(t, prepared, kernel.divisor); break;
    case 492: DiffuseRows<492>(t, prepared, kernel.divisor); break;
    default: DiffuseRows<0>(t, prepared, kernel.divisor); break;
  }
}
