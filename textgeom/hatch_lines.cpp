#include "textgeom/hatch_lines.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "document/object_data.h"
#include "document/text_fill_flags.h"

namespace {

constexpr double kTolerance = 1e-9;

double Tangent(double angle) { return std::tan(angle * M_PI / 180.0); }

struct Pt {
  double x, y;
};

struct Edge {
  double x1, y1, x2, y2;
};

// An edge with what its crossings share whatever the line: the slope and intercept of
// the edge's own line, and for sloping fill lines the slope difference that divides.
struct CrossingEdge {
  Edge e;
  double m = 0, c = 0, d = 0;
};

CrossingEdge PrepareEdge(const Edge& e, double t) {
  CrossingEdge p{e};
  if (e.x1 != e.x2) {
    p.m = (e.y2 - e.y1) / (e.x2 - e.x1);
    p.c = e.y1 - e.x1 * p.m;
    p.d = p.m - t;
  }
  return p;
}

// The crossing of one edge with the line, by the side values of its ends, written at out;
// returns the end of what was written. A vertical line crosses a vertical edge never (the
// ends' side values are equal). A vertex on the line counts for each edge that leaves it
// towards the larger side value. Every candidate is written and only the ones that count
// are kept, so the crossings take no branch; an edge gives at most two points (one vertex
// excludes the other) and writes nothing past them, so two points of room per edge do.
template <bool vertical>
Pt* CrossEdgeOf(const CrossingEdge& p, double t, double k, Pt* out) {
  const double x1 = p.e.x1, y1 = p.e.y1, x2 = p.e.x2, y2 = p.e.y2;
  double u1, u2;
  Pt crossing;
  if constexpr (vertical) {
    u1 = x1 - k, u2 = x2 - k;
    crossing = {k, k * p.m + p.c};
  } else {
    u1 = k + t * x1 - y1, u2 = k + t * x2 - y2;
    // Chosen by mask, not by a branch: a character's stems make vertical edges common.
    const std::uint64_t sloped = -static_cast<std::uint64_t>(x1 != x2);
    const double x = std::bit_cast<double>((std::bit_cast<std::uint64_t>((k - p.c) / p.d) & sloped) |
                                           (std::bit_cast<std::uint64_t>(x1) & ~sloped));
    crossing = {x, k + t * x};
  }
  const bool rising = vertical ? x1 < x2 : u1 < u2;
  const bool falling = vertical ? x1 > x2 : u1 > u2;
  *out = {x1, y1};
  out += std::fabs(u1) < kTolerance && rising;
  *out = {x2, y2};
  out += std::fabs(u2) < kTolerance && falling;
  *out = crossing;
  out += u1 * u2 < -kTolerance;
  return out;
}

constexpr std::size_t kRanked = 16;

bool Coincide(const Pt& a, const Pt& b) {
  return (std::fabs(a.x - b.x) < kTolerance) & (std::fabs(a.y - b.y) < kTolerance);
}

// The order the last ranked line's points took: lines a step apart mostly cross the same
// edges in the same order, so it is tried first. Empty (n 0) at the start of each fill.
struct LastOrder {
  std::size_t n = 0;
  std::uint8_t from[kRanked];  // the place in the crossings of each sorted point
};

// A line of a character crosses a handful of edges: each point's place is counted without
// a branch to mispredict, equal keys keeping their order as an insertion sort keeps them.
// The count n is known when compiled, so no loop ends on a guess. False, nothing placed,
// for a key that is not a number.
template <bool vertical, std::size_t n>
bool PlaceByRankOf(const Pt* p, Pt* sorted, LastOrder& order) {
  double key[n];
  bool number = true;
  for (std::size_t i = 0; i < n; ++i) {
    key[i] = vertical ? p[i].y : p[i].x;
    number &= key[i] == key[i];
  }
  if (!number) return false;
  std::size_t rank[n];
#pragma GCC unroll 16
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t r = 0;
#pragma GCC unroll 16
    for (std::size_t j = 0; j < i; ++j) r += key[j] <= key[i];
#pragma GCC unroll 16
    for (std::size_t j = i + 1; j < n; ++j) r += key[j] < key[i];
    rank[i] = r;
  }
  for (std::size_t i = 0; i < n; ++i) {
    sorted[rank[i]] = p[i];
    order.from[rank[i]] = static_cast<std::uint8_t>(i);
  }
  order.n = n;
  return true;
}

// The points placed in the last line's order when that is their order: each key below the
// next, or equal with the earlier crossing first. That is the one order the ranking gives,
// so it stands for it; false when any neighbours (or a key not a number) break it.
template <bool vertical, std::size_t n>
bool PlaceInLastOrderOf(const Pt* p, Pt* sorted, const LastOrder& order) {
  for (std::size_t i = 0; i < n; ++i) sorted[i] = p[order.from[i]];
  bool inOrder = true;
#pragma GCC unroll 16
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double a = vertical ? sorted[i].y : sorted[i].x;
    const double b = vertical ? sorted[i + 1].y : sorted[i + 1].x;
    inOrder &= (a < b) | ((a == b) & (order.from[i] < order.from[i + 1]));
  }
  return inOrder;
}

// The ordering for n from 3 to kRanked.
template <bool vertical, std::size_t... counts>
bool PlaceByRankFor(const Pt* p, std::size_t n, Pt* sorted, LastOrder& order,
                    std::index_sequence<counts...>) {
  bool placed = false;
  (void)((n == counts + 3 &&
          (placed = (order.n == n && PlaceInLastOrderOf<vertical, counts + 3>(p, sorted, order)) ||
                    PlaceByRankOf<vertical, counts + 3>(p, sorted, order),
           true)) ||
         ...);
  return placed;
}

template <bool vertical>
bool PlaceByRank(const Pt* p, std::size_t n, Pt* sorted, LastOrder& order) {
  return PlaceByRankFor<vertical>(p, n, sorted, order, std::make_index_sequence<kRanked - 2>());
}

// The n points at p sorted along the line, then coincident neighbours removed in pairs;
// returns where the kept points are (at p or in ranked), n becoming their count. Equal keys
// are equal points of one line, so the order among them does not matter. A single point
// stays.
template <bool vertical>
const Pt* SortAndCleanAlong(Pt* p, std::size_t& n, Pt (&ranked)[kRanked], LastOrder& order) {
  const auto less = [](const Pt& a, const Pt& b) { return vertical ? a.y < b.y : a.x < b.x; };
  const Pt* sorted = p;
  if (n == 2) {
    // The most common line: one piece. Swapped only when strictly out of order, as the
    // insertion keeps equal keys.
    if (less(p[1], p[0])) std::swap(p[0], p[1]);
  } else if (n <= kRanked && PlaceByRank<vertical>(p, n, ranked, order)) {
    sorted = ranked;
  } else if (n <= kRanked) {
    for (std::size_t i = 1; i < n; ++i) {
      const Pt v = p[i];
      std::size_t j = i;
      for (; j > 0 && less(v, p[j - 1]); --j) p[j] = p[j - 1];
      p[j] = v;
    }
  } else {
    std::sort(p, p + n, less);
  }
  // Most lines have no coincident neighbours: that is found without a branch per point.
  bool coincide = false;
  for (std::size_t i = 0; i + 1 < n; ++i)
    coincide |= Coincide(sorted[i], sorted[i + 1]);
  if (!coincide) return sorted;
  // Written back as it is cleaned; in place, no point is written before it was read.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n;) {
    if (i + 1 < n && Coincide(sorted[i], sorted[i + 1])) {
      i += 2;  // both go; the point that moves up is compared with its own next
    } else {
      p[kept++] = sorted[i++];
    }
  }
  n = kept;
  return p;
}

template <typename Fn>
void ForEachEdge(const PolylineArray& outlines, Fn fn) {
  ForEachPolyline(outlines, [&](const double* p, std::size_t count) {
    for (std::size_t i = 0; i + 1 < count; ++i)
      fn(Edge{p[2 * i], p[2 * i + 1], p[2 * i + 2], p[2 * i + 3]});
  });
}

// The edges of the outlines sorted into the lines of one fill that may meet them, each
// line's edges in outline order, so every line finds what a scan of all edges finds. The
// buffers are kept between fills: a text fills each character apart.
class EdgeBins {
 public:
  void Reset(const PolylineArray& outlines, double angle, double t, const std::vector<double>& ks) {
    ks_ = &ks;
    invStep_ = ks.size() > 1 ? 1.0 / (ks[1] - ks[0]) : 1.0;
    // Room for every edge, only grown: entries past edgeCount_ are left from earlier fills.
    std::size_t room = 0;
    ForEachPolyline(outlines, [&](const double*, std::size_t count) {
      if (count > 1) room += count - 1;
    });
    if (edges_.size() < room) edges_.resize(room), spans_.resize(room);
    edgeCount_ = 0;
    entryCount_ = 0;
    ForEachEdge(outlines, [&](const Edge& e) {
      std::size_t from = 0, to = 0;
      if (!Span(e, angle, t, from, to)) return;
      edges_[edgeCount_] = PrepareEdge(e, t);
      spans_[edgeCount_++] = {static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to)};
      entryCount_ += to - from;
    });
  }

  // The edges the lines may cross, counted once for each line: a piece takes two crossings.
  std::size_t EntryCount() const { return entryCount_; }
  // The most edges one line may cross; known after Build.
  std::size_t MostPerLine() const { return mostPerLine_; }

  // Sorts copies of the edges into their lines; once, after the count was found fit.
  void Build() {
    // Each span counts where it begins and stops; the running sum is the count of each
    // line, and the second running sum where each line's edges start.
    starts_.assign(ks_->size() + 2, 0);
    for (std::size_t index = 0; index < edgeCount_; ++index) {
      ++starts_[spans_[index].first + 1];
      --starts_[spans_[index].second + 1];
    }
    std::uint32_t covering = 0, at = 0;
    mostPerLine_ = 0;
    for (std::size_t i = 1; i < starts_.size(); ++i) {
      covering += starts_[i];
      mostPerLine_ = std::max(mostPerLine_, covering);
      starts_[i] = at += covering;
    }
    starts_.pop_back();
    // Only grown: every entry up to starts_.back() is written below, so none is cleared.
    if (entries_.size() < starts_.back()) entries_.resize(starts_.back());
    fill_.assign(starts_.begin(), starts_.end() - 1);
    for (std::size_t index = 0; index < edgeCount_; ++index) {
      for (std::size_t i = spans_[index].first; i < spans_[index].second; ++i)
        entries_[fill_[i]++] = static_cast<std::uint32_t>(index);
    }
  }

  // Gives back what a very large fill left behind; a character's fill stays well below.
  void Trim() {
    constexpr std::size_t kKeep = 1 << 16;
    if (edges_.capacity() > kKeep) std::vector<CrossingEdge>().swap(edges_);
    if (spans_.capacity() > kKeep) decltype(spans_)().swap(spans_);
    if (starts_.capacity() > kKeep) std::vector<std::uint32_t>().swap(starts_);
    if (fill_.capacity() > kKeep) std::vector<std::uint32_t>().swap(fill_);
    if (entries_.capacity() > kKeep) std::vector<std::uint32_t>().swap(entries_);
  }

  template <typename Fn>
  void ForLine(std::size_t line, Fn fn) const {
    for (auto i = starts_[line]; i < starts_[line + 1]; ++i) fn(edges_[entries_[i]]);
  }

 private:
  // The lines [from, to) whose intercepts lie between those of lines through the edge's
  // ends; the margin is far wider than the rounding of the side values.
  bool Span(const Edge& e, double angle, double t, std::size_t& from, std::size_t& to) const {
    constexpr double kMargin = 1e-6;
    const double k1 = angle == 90 ? e.x1 : e.y1 - t * e.x1;
    const double k2 = angle == 90 ? e.x2 : e.y2 - t * e.x2;
    if (!std::isfinite(k1) || !std::isfinite(k2)) return false;
    from = FirstAtLeast(std::min(k1, k2) - kMargin);
    to = FirstAtLeast(std::max(k1, k2) + kMargin, true);
    return from < to;
  }

  // The first line whose intercept is at least k (above k when after), found from the
  // evenly spaced intercepts' arithmetic guess and corrected for their rounding.
  std::size_t FirstAtLeast(double k, bool after = false) const {
    const std::vector<double>& ks = *ks_;
    const std::size_t n = ks.size();
    // Below n the cast truncates as floor would; at or below 0 the guess is 0 anyway.
    const double guess = (k - ks[0]) * invStep_;
    std::size_t i = !(guess > 0) ? 0 : guess >= double(n) ? n : static_cast<std::size_t>(guess);
    auto below = [&](std::size_t j) { return after ? ks[j] <= k : ks[j] < k; };
    while (i < n && below(i)) ++i;
    while (i > 0 && !below(i - 1)) --i;
    return i;
  }

  const std::vector<double>* ks_ = nullptr;
  double invStep_ = 1.0;
  std::vector<CrossingEdge> edges_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans_;
  std::size_t edgeCount_ = 0;  // of edges_ and spans_, the ones this fill's lines meet
  std::size_t entryCount_ = 0;
  std::uint32_t mostPerLine_ = 0;
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> fill_;
  // Each line's edges, by their place in edges_.
  std::vector<std::uint32_t> entries_;
};

// What one fill works in, kept per thread so characters after the first allocate nothing.
struct FillScratch {
  std::vector<double> ks;
  EdgeBins bins;
  std::vector<Pt> points;     // one line's crossings; two for each edge it may cross
  std::vector<double> lines;  // a batch of pieces, four doubles each
};

struct TrimOnExit {
  FillScratch& scratch;
  ~TrimOnExit() {
    scratch.bins.Trim();
    if (scratch.points.capacity() > (1 << 16)) std::vector<Pt>().swap(scratch.points);
    if (scratch.ks.capacity() > (1 << 16)) std::vector<double>().swap(scratch.ks);
  }
};

// The intercepts of a fill's lines, from one step above kMin while below kMax; none when
// there would be more than a fill may have.
void Intercepts(double kMin, double kMax, double step, std::vector<double>& ks) {
  ks.clear();
  if (!(step > 0) || !WithinFillBound((kMax - kMin) / step)) return;
  for (double k = kMin + step; k < kMax; k += step) {
    ks.push_back(k);
    if (k + step == k) break;
  }
}

// Each line's pieces as two-point curves, every other line reversed when the fill runs
// back and forth.
template <bool vertical>
void AddFillLines(CObjectData& object, const EdgeBins& bins, const std::vector<double>& ks,
                  double t, std::vector<Pt>& points, std::vector<double>& lines) {
  // Pieces go to the object in batches; the batch stays small whatever the fill.
  constexpr std::size_t kBatch = 1024;
  if (points.size() < 2 * bins.MostPerLine()) points.resize(2 * bins.MostPerLine());
  if (lines.size() < 4 * kBatch) lines.resize(4 * kBatch);
  double* const batch = lines.data();
  double* const full = batch + 4 * kBatch;
  double* out = batch;
  const auto Flush = [&] {
    object.AddTwoPointLines(batch, static_cast<std::size_t>(out - batch) / 4, 1);
    out = batch;
  };
  const bool zigzag = FillTypeFlag == 1;
  bool state = true;
  Pt* const p = points.data();
  Pt ranked[kRanked];
  LastOrder order;
  for (std::size_t line = 0; line < ks.size(); ++line) {
    const double k = ks[line];
    Pt* end = p;
    bins.ForLine(line, [&](const CrossingEdge& e) { end = CrossEdgeOf<vertical>(e, t, k, end); });
    std::size_t n = static_cast<std::size_t>(end - p);
    const Pt* q = n >= 2 ? SortAndCleanAlong<vertical>(p, n, ranked, order) : p;
    bool backward = false;
    if (zigzag) {
      state = !state;
      backward = state;
    }
    // Run backward, the pieces pair the points from the last one.
    for (std::size_t i = 0; i + 1 < n; i += 2) {
      const Pt& a = backward ? q[n - 1 - i] : q[i];
      const Pt& b = backward ? q[n - 2 - i] : q[i + 1];
      out[0] = a.x, out[1] = a.y, out[2] = b.x, out[3] = b.y;
      out += 4;
      if (out == full) Flush();
    }
  }
  Flush();
}

}  // namespace

bool PolylineBounds(const PolylineArray& outlines, double& minX, double& minY, double& maxX,
                    double& maxY) {
  bool any = false;
#ifdef __SSE2__
  // x and y side by side. minpd(q, low) is q where q < low, else low: std::min(low, q), lane
  // by lane, so the bounds are the scalar walk's to the bit (NaN and signed zeros too).
  __m128d low = _mm_setzero_pd(), high = _mm_setzero_pd();
  ForEachPolyline(outlines, [&](const double* p, std::size_t count) {
    if (count == 0) return;
    if (!any) low = high = _mm_loadu_pd(p), any = true;
    for (std::size_t i = 0; i < count; ++i) {
      const __m128d q = _mm_loadu_pd(p + 2 * i);
      low = _mm_min_pd(q, low);
      high = _mm_max_pd(q, high);
    }
  });
  if (any) {
    _mm_store_sd(&minX, low), _mm_storeh_pd(&minY, low);
    _mm_store_sd(&maxX, high), _mm_storeh_pd(&maxY, high);
  }
#else
  ForEachPolyline(outlines, [&](const double* p, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const double x = p[2 * i], y = p[2 * i + 1];
      if (!any) {
        minX = maxX = x;
        minY = maxY = y;
        any = true;
      }
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  });
#endif
  return any;
}

void HatchInterceptRange(double angle, double minX, double minY, double maxX, double maxY,
                         double& kMin, double& kMax) {
  if (angle == 90) {
    kMin = minX;
    kMax = maxX;
    return;
  }
  const double t = Tangent(angle);
  kMin = std::min(minY - t * minX, minY - t * maxX);
  kMax = std::max(maxY - t * minX, maxY - t * maxX);
}

void HatchLineIntersections(const PolylineArray& outlines, double angle, double k,
                            std::vector<double>& points) {
  const double t = angle == 90 ? 0.0 : Tangent(angle);
  std::size_t edges = 0;
  ForEachEdge(outlines, [&](const Edge&) { ++edges; });
  std::vector<Pt> found(2 * edges);
  Pt* end = found.data();
  const bool vertical = angle == 90;
  ForEachEdge(outlines, [&](const Edge& e) {
    end = vertical ? CrossEdgeOf<true>(PrepareEdge(e, t), t, k, end)
                   : CrossEdgeOf<false>(PrepareEdge(e, t), t, k, end);
  });
  std::size_t n = static_cast<std::size_t>(end - found.data());
  Pt ranked[kRanked];
  LastOrder order;
  const Pt* kept = found.data();
  if (n >= 2)
    kept = vertical ? SortAndCleanAlong<true>(found.data(), n, ranked, order)
                    : SortAndCleanAlong<false>(found.data(), n, ranked, order);
  points.clear();
  for (std::size_t i = 0; i < n; ++i) {
    points.push_back(kept[i].x);
    points.push_back(kept[i].y);
  }
}

void AddHatchFill(CObjectData& object, const PolylineArray& outlines, double angle,
                  double spacing, bool divideByCosine) {
  if (!(std::fabs(spacing) >= kMinFillSpacing)) return;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  if (!PolylineBounds(outlines, minX, minY, maxX, maxY)) return;
  const double step =
      divideByCosine ? std::fabs(spacing / std::cos(angle * M_PI / 180.0)) : spacing;
  double kMin = 0, kMax = 0;
  HatchInterceptRange(angle, minX, minY, maxX, maxY, kMin, kMax);
  thread_local FillScratch scratch;
  const TrimOnExit trim{scratch};
  const std::vector<double>& ks = scratch.ks;
  Intercepts(kMin, kMax, step, scratch.ks);
  if (ks.empty()) return;
  const double t = angle == 90 ? 0.0 : Tangent(angle);
  EdgeBins& bins = scratch.bins;
  bins.Reset(outlines, angle, t, ks);
  // The object's earlier fills count too: a text fills each of its characters apart.
  const double pieces = static_cast<double>(bins.EntryCount()) / 2 + object.SegmentCount;
  if (!WithinFillBound(pieces)) return;
  bins.Build();
  if (angle == 90)
    AddFillLines<true>(object, bins, ks, t, scratch.points, scratch.lines);
  else
    AddFillLines<false>(object, bins, ks, t, scratch.points, scratch.lines);
}
