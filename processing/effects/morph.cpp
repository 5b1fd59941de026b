#include "processing/effects/morph.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "imageio/parallel.h"

namespace pictavo {

namespace {

// The window's best gray value and where it lies. The window is separable: within one row
// the leftmost best column wins, then over the rows the topmost best row wins, which is the
// first best neighbour of a row-by-row scan.
template <bool Max>
bool Better(std::uint8_t candidate, std::uint8_t current) {
  return Max ? candidate > current : candidate < current;
}

// One pass over a band of the region's rows, reading `source` and writing `dest`. Rows are
// read into a ring of 2 * size + 1 rows as the window reaches them, each with its colours,
// so a band needs memory for the window's rows only.
class TMorphPass {
 public:
  TMorphPass(const TBitmap& source, TBitmap& dest, const TRect& r, std::int32_t size)
      : src_(source), bmp_(dest), r_(r), size_(size), w_(r.Width()), h_(r.Height()),
        ringRows_(std::min<std::int64_t>(2 * std::int64_t(size) + 1, h_)),
        colours_(std::size_t(w_) * ringRows_ * 3), rowGray_(std::size_t(w_) * ringRows_),
        rowColumn_(std::size_t(w_) * ringRows_), gray_(std::size_t(w_)),
        best_(std::size_t(w_)), bestRow_(std::size_t(w_)), bestColumn_(std::size_t(w_)) {}

  // Rows first..last - 1 of the region; done(y) after each.
  template <bool Max, typename Done>
  void Run(std::int32_t first, std::int32_t last, Done done) {
    std::int32_t loaded = std::max(0, first - size_);
    for (std::int32_t y = first; y < last; ++y) {
      const std::int32_t top = std::max(0, y - size_), bottom = std::min(h_ - 1, y + size_);
      for (; loaded <= bottom; ++loaded) LoadRow<Max>(loaded);
      // The reference starts past every real value, so a window of all-extreme pixels
      // keeps the pixel's own colour.
      std::fill(best_.begin(), best_.end(), Max ? 0 : 255);
      std::fill(bestRow_.begin(), bestRow_.end(), y);
      for (std::int32_t x = 0; x < w_; ++x) bestColumn_[x] = x;
      for (std::int32_t yy = top; yy <= bottom; ++yy) {
        const std::uint8_t* g = RowGray(yy);
        const std::int32_t* c = RowColumn(yy);
        for (std::int32_t x = 0; x < w_; ++x)
          if (Better<Max>(g[x], best_[x])) {
            best_[x] = g[x];
            bestRow_[x] = yy;
            bestColumn_[x] = c[x];
          }
      }
      std::uint8_t* out = bmp_.RowStart(r_.Top + y) + 3 * std::size_t(r_.Left);
      for (std::int32_t x = 0; x < w_; ++x) std::memcpy(out + 3 * x, Colours(bestRow_[x]) + 3 * bestColumn_[x], 3);
      done(y);
    }
  }

 private:
  std::size_t Slot(std::int32_t y) const { return std::size_t(y % ringRows_); }
  std::uint8_t* Colours(std::int32_t y) { return &colours_[Slot(y) * w_ * 3]; }
  std::uint8_t* RowGray(std::int32_t y) { return &rowGray_[Slot(y) * w_]; }
  std::int32_t* RowColumn(std::int32_t y) { return &rowColumn_[Slot(y) * w_]; }

  // Copies row y of the region into the ring and finds, for each pixel, the best gray value
  // of its horizontal window and the leftmost column holding it.
  template <bool Max>
  void LoadRow(std::int32_t y) {
    std::uint8_t* colours = Colours(y);
    std::memcpy(colours, src_.RowStart(r_.Top + y) + 3 * std::size_t(r_.Left), std::size_t(w_) * 3);
    for (std::int32_t x = 0; x < w_; ++x) gray_[x] = GrayValue(colours[3 * x + 2], colours[3 * x + 1], colours[3 * x]);
    std::uint8_t* outGray = RowGray(y);
    std::int32_t* outColumn = RowColumn(y);
    for (std::int32_t x = 0; x < w_; ++x) {
      const std::int32_t left = std::max(0, x - size_), right = std::min(w_ - 1, x + size_);
      std::int32_t at = left;
      for (std::int32_t xx = left + 1; xx <= right; ++xx)
        if (Better<Max>(gray_[xx], gray_[at])) at = xx;
      outGray[x] = gray_[at];
      outColumn[x] = at;
    }
  }

  const TBitmap& src_;
  TBitmap& bmp_;
  TRect r_;
  std::int32_t size_, w_, h_;
  std::int32_t ringRows_;
  std::vector<std::uint8_t> colours_;
  // Per ring row: the best gray value of each pixel's horizontal window and its column.
  std::vector<std::uint8_t> rowGray_;
  std::vector<std::int32_t> rowColumn_;
  std::vector<std::uint8_t> gray_;
  std::vector<std::uint8_t> best_;
  std::vector<std::int32_t> bestRow_, bestColumn_;
};

// One pass over the whole region in bands of rows, one band a thread, each reading the
// region as it was before the pass.
void RunPass(TBitmap& bmp, const TRect& r, std::int32_t size, bool max, const TWorkerProgress& progress,
             std::int32_t pass, double step) {
  const TBitmap source = bmp;
  ParallelRows(
      0, r.Height(),
      [&](std::int64_t first, std::int64_t last, auto done) {
        TMorphPass band(source, bmp, r, size);
        if (max) band.Run<true>(std::int32_t(first), std::int32_t(last), done);
        else band.Run<false>(std::int32_t(first), std::int32_t(last), done);
      },
      [&](std::int64_t y) { progress.Report(int(std::trunc((double(y) + pass * r.Height() + 1) * step))); },
      MinRowsPerThread(std::int64_t(r.Width()) * (2 * size + 1)));
}

}  // namespace

void MorphFilter(TBitmap& bmp, std::int32_t size, std::int32_t kind, const TRect& region,
                 const TWorkerProgress& progress) {
  if (!IsRgb24(bmp) || size <= 0 || kind < mkMaximum || kind > mkClosing) return;
  const TRect r = ClampRect(region, bmp.Width(), bmp.Height());
  if (r.Empty()) return;
  // A window wider than the region sees the whole region, whatever its size.
  const std::int32_t s = std::min(size, std::max(r.Width(), r.Height()));
  const bool twoPasses = kind >= mkOpening;
  double step = 100.0 / (r.Height() - 1 + 0.5);
  if (twoPasses) step /= 2;
  const bool firstIsMax = kind == mkMaximum || kind == mkClosing;
  RunPass(bmp, r, s, firstIsMax, progress, 0, step);
  if (twoPasses) RunPass(bmp, r, s, !firstIsMax, progress, 1, step);
}

}  // namespace pictavo
