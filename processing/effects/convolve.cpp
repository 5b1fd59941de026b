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
    PadRow(bmp.RowStart(y), r.Left, r.Width(), bmp.Width(), bytes_.data());
  }
  // The first byte of the region's first pixel.
  const std::uint8_t* Center() const { return bytes_.data() + 3; }
 private:
  std::vector<std::uint8_t> bytes_;
};

// Convolves one row of the region. Divide is false for divisor 1, which saves the
// division in the most common presets. The quotient goes through floating point, which
// the processor divides several at a time: the truncated quotient is exactly the integer
// one as long as sum and divisor together stay below 2^24 (float, for 16-bit sums) or
// 2^53 (double).
template <typename Acc, bool Divide>
[[gnu::always_inline]] inline void ConvolveRow(const std::array<Acc, 9>& c, Acc divisor, const std::uint8_t* above,
                                               const std::uint8_t* here, const std::uint8_t* below,
                                               std::uint8_t* out, std::int32_t bytes) {
  using TQuotient = std::conditional_t<sizeof(Acc) == 2, float, double>;
  const TQuotient d = TQuotient(divisor);
  for (std::int32_t i = 0; i < bytes; ++i) {
    Acc sum = c[0] * Acc(above[i - 3]) + c[1] * Acc(above[i]) + c[2] * Acc(above[i + 3]) + c[3] * Acc(here[i - 3]) +
              c[4] * Acc(here[i]) + c[5] * Acc(here[i + 3]) + c[6] * Acc(below[i - 3]) + c[7] * Acc(below[i]) +
              c[8] * Acc(below[i + 3]);
    if constexpr (Divide) sum = Acc(TQuotient(sum) / d);
    out[i] = std::uint8_t(sum < 0 ? 0 : sum > 255 ? 255 : sum);
  }
}

// The row loops of 16-bit sums, which every preset uses, and of 32-bit ones are compiled
// for the baseline processor and for one with 256-bit integer vectors (twice as fast);
// the loader picks.
#if defined(__x86_64__) && defined(__clang__)
#define PICTAVO_CONVOLVE_CLONES __attribute__((target_clones("avx2", "default")))
#elif defined(__x86_64__) && defined(__GNUC__)
#define PICTAVO_CONVOLVE_CLONES __attribute__((target_clones("avx2", "default"), optimize("tree-vectorize")))
#else
#define PICTAVO_CONVOLVE_CLONES
#endif

PICTAVO_CONVOLVE_CLONES void ConvolveShortRow(const std::array<std::int16_t, 9>& c, std::int16_t divisor,
                                              bool divide, const std::uint8_t* above, const std::uint8_t* here,
                                              const std::uint8_t* below, std::uint8_t* out, std::int32_t bytes) {
  if (divide) ConvolveRow<std::int16_t, true>(c, divisor, above, here, below, out, bytes);
  else ConvolveRow<std::int16_t, false>(c, divisor, above, here, below, out, bytes);
}

PICTAVO_CONVOLVE_CLONES void ConvolveNarrowRow(const std::array<std::int32_t, 9>& c, std::int32_t divisor,
                                               bool divide, const std::uint8_t* above, const std::uint8_t* here,
                                               const std::uint8_t* below, std::uint8_t* out, std::int32_t bytes) {
  if (divide) ConvolveRow<std::int32_t, true>(c, divisor, above, here, below, out, bytes);
  else ConvolveRow<std::int32_t, false>(c, divisor, above, here, below, out, bytes);
}

// Sums fit 32 bits when no coefficient exceeds this; filter files may hold any value.
constexpr std::int64_t kMaxNarrowCoefficient = std::numeric_limits<std::int32_t>::max() / (9 * 255);

// Every partial sum fits 16 bits and the float quotient is exact: the presets' case.
bool FitsShortSums(const TConvolutionFilter& f) {
  std::int64_t reach = 0;
  for (std::int32_t c : f.Coefficients) reach += std::llabs(std::int64_t(c));
  return reach * 255 <= std::numeric_limits<std::int16_t>::max() && std::llabs(std::int64_t(f.Divisor)) <= 255;
}

bool NeedsWideSums(const TConvolutionFilter& f) {
  for (std::int32_t c : f.Coefficients)
    if (std::llabs(std::int64_t(c)) > kMaxNarrowCoefficient) return true;
  return false;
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

void ConvolveRegion(TBitmap& bmp, const TConvolver& convolver, const TRect& r, const TWorkerProgress& progress) {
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
          convolver.Row(above->Center(), here->Center(), below->Center(), out, r.Width());
          std::swap(above, here);
          std::swap(here, below);
          done(y);
        }
      },
      [&](std::int64_t y) { progress.RowDone(y - r.Top, r.Height()); }, MinBandRows(r));
}

}  // namespace

void PadRow(const std::uint8_t* row, std::int32_t left, std::int32_t width, std::int32_t rowWidth,
            std::uint8_t* padded) {
  std::memcpy(padded, row + 3 * std::max(left - 1, 0), 3);
  std::memcpy(padded + 3, row + 3 * left, std::size_t(width) * 3);
  std::memcpy(padded + 3 * (std::size_t(width) + 1), row + 3 * std::min(left + width, rowWidth - 1), 3);
}

TConvolver::TConvolver(const TConvolutionFilter& filter)
    : sums_(FitsShortSums(filter) ? 16 : NeedsWideSums(filter) ? 64 : 32), divide_(filter.Divisor != 0 && filter.Divisor != 1),
      divisor_(filter.Divisor == 0 ? 1 : filter.Divisor) {
  for (int i = 0; i < 9; ++i) {
    short_[std::size_t(i)] = std::int16_t(filter.Coefficients[std::size_t(i)]);
    narrow_[std::size_t(i)] = filter.Coefficients[std::size_t(i)];
    wideCoefficients_[std::size_t(i)] = filter.Coefficients[std::size_t(i)];
  }
}

void TConvolver::Row(const std::uint8_t* above, const std::uint8_t* here, const std::uint8_t* below,
                     std::uint8_t* out, std::int32_t width) const {
  const std::int32_t bytes = 3 * width;
  if (sums_ == 16) ConvolveShortRow(short_, std::int16_t(divisor_), divide_, above, here, below, out, bytes);
  else if (sums_ == 32) ConvolveNarrowRow(narrow_, divisor_, divide_, above, here, below, out, bytes);
  else if (divide_) ConvolveRow<std::int64_t, true>(wideCoefficients_, divisor_, above, here, below, out, bytes);
  else ConvolveRow<std::int64_t, false>(wideCoefficients_, divisor_, above, here, below, out, bytes);
}

void Convolve3x3(TBitmap& bmp, const TConvolutionFilter& filter, const TRect& region,
                 const TWorkerProgress& progress) {
  if (!IsRgb24(bmp)) return;
  const TRect r = ClampRect(region, bmp.Width(), bmp.Height());
  if (r.Empty()) return;
  ConvolveRegion(bmp, TConvolver(filter), r, progress);
}

}  // namespace pictavo
