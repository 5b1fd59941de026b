#include "processing/effects/convolve.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "imageio/parallel.h"

namespace pictavo {

namespace {

// One source row of the region with a pixel of edge repetition on either side, so the
// inner loop reads its three columns without tests.
class TPaddedRow {
 public:
  explicit TPaddedRow(std::int32_t width) : bytes_(std::size_t(width + 2) * 3) {}
  void Load(const TBitmap& bmp, std::int32_t y, const TRect& r) {
    const std::uint8_t* src = bmp.RowStart(y);
    const std::int32_t left = std::max(r.Left - 1, 0);
    const std::int32_t right = std::min(r.Right, bmp.Width() - 1);
    std::memcpy(bytes_.data(), src + 3 * left, 3);
    std::memcpy(bytes_.data() + 3, src + 3 * r.Left, std::size_t(r.Width()) * 3);
    std::memcpy(bytes_.data() + 3 * (std::size_t(r.Width()) + 1), src + 3 * right, 3);
  }
  // The first byte of the region's first pixel.
  const std::uint8_t* Center() const { return bytes_.data() + 3; }
 private:
  std::vector<std::uint8_t> bytes_;
};

// The nine coefficients in the accumulator's type.
template <typename Acc>
using TCoefficients = std::array<Acc, 9>;

template <typename Acc>
TCoefficients<Acc> CoefficientsOf(const TConvolutionFilter& f) {
  TCoefficients<Acc> c;
  for (int i = 0; i < 9; ++i) c[i] = Acc(f.Coefficients[i]);
  return c;
}

// Convolves one row of the region. Divide is false for divisor 1, which saves the
// division in the most common presets. The quotient goes through double, which the
// processor divides several at a time: for sums and divisors of this size the truncated
// double quotient is exactly the integer one.
template <typename Acc, bool Divide>
[[gnu::always_inline]] inline void ConvolveRow(const TCoefficients<Acc>& c, Acc divisor, const std::uint8_t* above,
                                               const std::uint8_t* here, const std::uint8_t* below,
                                               std::uint8_t* out, std::int32_t bytes) {
  const double d = double(divisor);
  for (std::int32_t i = 0; i < bytes; ++i) {
    Acc sum = c[0] * Acc(above[i - 3]) + c[1] * Acc(above[i]) + c[2] * Acc(above[i + 3]) + c[3] * Acc(here[i - 3]) +
              c[4] * Acc(here[i]) + c[5] * Acc(here[i + 3]) + c[6] * Acc(below[i - 3]) + c[7] * Acc(below[i]) +
              c[8] * Acc(below[i + 3]);
    if constexpr (Divide) sum = Acc(double(sum) / d);
    out[i] = std::uint8_t(sum < 0 ? 0 : sum > 255 ? 255 : sum);
  }
}

// The row loop of 32-bit sums, which every preset uses, is compiled for the baseline
// processor and for one with 256-bit integer vectors (twice as fast); the loader picks.
#if defined(__x86_64__) && defined(__clang__)
#define PICTAVO_CONVOLVE_CLONES __attribute__((target_clones("avx2", "default")))
#elif defined(__x86_64__) && defined(__GNUC__)
#define PICTAVO_CONVOLVE_CLONES __attribute__((target_clones("avx2", "default"), optimize("tree-vectorize")))
#else
#define PICTAVO_CONVOLVE_CLONES
#endif

PICTAVO_CONVOLVE_CLONES void ConvolveNarrowRow(const TCoefficients<std::int32_t>& c, std::int32_t divisor,
                                               bool divide, const std::uint8_t* above, const std::uint8_t* here,
                                               const std::uint8_t* below, std::uint8_t* out, std::int32_t bytes) {
  if (divide) ConvolveRow<std::int32_t, true>(c, divisor, above, here, below, out, bytes);
  else ConvolveRow<std::int32_t, false>(c, divisor, above, here, below, out, bytes);
}

// The fewest rows a band may have: each band reads two rows beyond its own.
std::int64_t MinBandRows(const TRect& r) { return std::max<std::int64_t>(16, MinRowsPerThread(r.Width())); }

// The rows a band of the region reads beyond its own, as they were before any band ran:
// its neighbours overwrite them.
struct TBandEdges {
  std::int64_t First;
  TPaddedRow Above, Below;
};

std::vector<TBandEdges> BandEdges(const TBitmap& bmp, const TRect& r) {
  std::vector<TBandEdges> edges;
  const std::int64_t bands = ChunkCount(r.Height(), MinBandRows(r));
  for (std::int64_t k = 0; k < bands; ++k) {
    const std::int64_t first = ChunkStart(r.Top, r.Height(), k, bands);
    const std::int64_t end = ChunkStart(r.Top, r.Height(), k + 1, bands);
    edges.push_back({first, TPaddedRow(r.Width()), TPaddedRow(r.Width())});
    edges.back().Above.Load(bmp, std::int32_t(std::max<std::int64_t>(first - 1, 0)), r);
    edges.back().Below.Load(bmp, std::int32_t(std::min<std::int64_t>(end, bmp.Height() - 1)), r);
  }
  return edges;
}

template <typename Acc, bool Divide>
void ConvolveRegion(TBitmap& bmp, const TConvolutionFilter& filter, const TRect& r,
                    const TWorkerProgress& progress) {
  const TCoefficients<Acc> coefficients = CoefficientsOf<Acc>(filter);
  const Acc divisor = filter.Divisor == 0 ? 1 : filter.Divisor;
  const std::vector<TBandEdges> edges = BandEdges(bmp, r);
  ParallelRows(
      r.Top, r.Bottom,
      [&](std::int64_t first, std::int64_t end, auto done) {
        const TBandEdges& band = *std::find_if(edges.begin(), edges.end(), [&](const TBandEdges& e) { return e.First == first; });
        // The row above and the row at y are kept as they were before y - 1 was
        // overwritten; the row below is loaded before row y is written.
        TPaddedRow rows[3] = {band.Above, TPaddedRow(r.Width()), TPaddedRow(r.Width())};
        TPaddedRow* above = &rows[0];
        TPaddedRow* here = &rows[1];
        TPaddedRow* below = &rows[2];
        here->Load(bmp, std::int32_t(first), r);
        for (std::int32_t y = std::int32_t(first); y < end; ++y) {
          if (y + 1 < end) below->Load(bmp, y + 1, r);
          else *below = band.Below;
          std::uint8_t* out = bmp.RowStart(y) + 3 * std::size_t(r.Left);
          if constexpr (std::is_same_v<Acc, std::int32_t>)
            ConvolveNarrowRow(coefficients, divisor, Divide, above->Center(), here->Center(), below->Center(), out,
                              r.Width() * 3);
          else
            ConvolveRow<Acc, Divide>(coefficients, divisor, above->Center(), here->Center(), below->Center(), out,
                                     r.Width() * 3);
          std::swap(above, here);
          std::swap(here, below);
          done(y);
        }
      },
      [&](std::int64_t y) { progress.RowDone(y - r.Top, r.Height()); }, MinBandRows(r));
}

// Sums fit 32 bits when no coefficient exceeds this; filter files may hold any value.
constexpr std::int64_t kMaxNarrowCoefficient = std::numeric_limits<std::int32_t>::max() / (9 * 255);

bool NeedsWideSums(const TConvolutionFilter& f) {
  for (std::int32_t c : f.Coefficients)
    if (std::llabs(std::int64_t(c)) > kMaxNarrowCoefficient) return true;
  return false;
}

}  // namespace

void Convolve3x3(TBitmap& bmp, const TConvolutionFilter& filter, const TRect& region,
                 const TWorkerProgress& progress) {
  if (!IsRgb24(bmp)) return;
  const TRect r = ClampRect(region, bmp.Width(), bmp.Height());
  if (r.Empty()) return;
  const bool divide = filter.Divisor != 0 && filter.Divisor != 1;
  if (NeedsWideSums(filter)) {
    if (divide) ConvolveRegion<std::int64_t, true>(bmp, filter, r, progress);
    else ConvolveRegion<std::int64_t, false>(bmp, filter, r, progress);
  } else {
    if (divide) ConvolveRegion<std::int32_t, true>(bmp, filter, r, progress);
    else ConvolveRegion<std::int32_t, false>(bmp, filter, r, progress);
  }
}

}  // namespace pictavo
