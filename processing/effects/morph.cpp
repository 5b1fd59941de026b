#include "processing/effects/morph.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace pictavo {

namespace {

// The window's best gray value and where it lies. The window is separable: within one row
// the leftmost best column wins, then over the rows the topmost best row wins, which is the
// first best neighbour of a row-by-row scan.
template <bool Max>
bool Better(std::uint8_t candidate, std::uint8_t current) {
  return Max ? candidate > current : candidate < current;
}

class TMorphPass {
 public:
  TMorphPass(TBitmap& bmp, const TRect& r, std::int32_t size)
      : bmp_(bmp), r_(r), size_(size), w_(r.Width()), h_(r.Height()),
        gray_(std::size_t(w_) * h_), colours_(std::size_t(w_) * h_ * 3),
        rowGray_(std::size_t(w_) * h_), rowColumn_(std::size_t(w_) * h_) {}

  template <bool Max>
  void Run(const TWorkerProgress& progress, std::int32_t pass, double step) {
    Snapshot();
    for (std::int32_t y = 0; y < h_; ++y) RowBest<Max>(y);
    const std::size_t w = static_cast<std::size_t>(w_);
    std::vector<std::uint8_t> best(w);
    std::vector<std::int32_t> bestRow(w), bestColumn(w);
    for (std::int32_t y = 0; y < h_; ++y) {
      // The reference starts past every real value, so a window of all-extreme pixels
      // keeps the pixel's own colour.
      std::fill(best.begin(), best.end(), Max ? 0 : 255);
      for (std::int32_t x = 0; x < w_; ++x) {
        bestRow[x] = y;
        bestColumn[x] = x;
      }
      const std::int32_t top = std::max(0, y - size_), bottom = std::min(h_ - 1, y + size_);
      for (std::int32_t yy = top; yy <= bottom; ++yy) {
        const std::uint8_t* g = &rowGray_[std::size_t(yy) * w_];
        const std::int32_t* c = &rowColumn_[std::size_t(yy) * w_];
        for (std::int32_t x = 0; x < w_; ++x)
          if (Better<Max>(g[x], best[x])) {
            best[x] = g[x];
            bestRow[x] = yy;
            bestColumn[x] = c[x];
          }
      }
      std::uint8_t* out = bmp_.RowStart(r_.Top + y) + 3 * std::size_t(r_.Left);
      for (std::int32_t x = 0; x < w_; ++x)
        std::memcpy(out + 3 * x, &colours_[(std::size_t(bestRow[x]) * w_ + bestColumn[x]) * 3], 3);
      progress.Report(int(std::trunc((y + pass * h_ + 1) * step)));
    }
  }

 private:
  void Snapshot() {
    for (std::int32_t y = 0; y < h_; ++y) {
      const std::uint8_t* p = bmp_.RowStart(r_.Top + y) + 3 * std::size_t(r_.Left);
      std::memcpy(&colours_[std::size_t(y) * w_ * 3], p, std::size_t(w_) * 3);
      std::uint8_t* g = &gray_[std::size_t(y) * w_];
      for (std::int32_t x = 0; x < w_; ++x, p += 3) g[x] = GrayValue(p[2], p[1], p[0]);
    }
  }

  template <bool Max>
  void RowBest(std::int32_t y) {
    const std::uint8_t* g = &gray_[std::size_t(y) * w_];
    std::uint8_t* outGray = &rowGray_[std::size_t(y) * w_];
    std::int32_t* outColumn = &rowColumn_[std::size_t(y) * w_];
    for (std::int32_t x = 0; x < w_; ++x) {
      const std::int32_t left = std::max(0, x - size_), right = std::min(w_ - 1, x + size_);
      std::int32_t at = left;
      for (std::int32_t xx = left + 1; xx <= right; ++xx)
        if (Better<Max>(g[xx], g[at])) at = xx;
      outGray[x] = g[at];
      outColumn[x] = at;
    }
  }

  TBitmap& bmp_;
  TRect r_;
  std::int32_t size_, w_, h_;
  std::vector<std::uint8_t> gray_, colours_;
  // Per row of the region: the best gray value of each pixel's horizontal window and its column.
  std::vector<std::uint8_t> rowGray_;
  std::vector<std::int32_t> rowColumn_;
};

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
  TMorphPass pass(bmp, r, s);
  const bool firstIsMax = kind == mkMaximum || kind == mkClosing;
  if (firstIsMax) pass.Run<true>(progress, 0, step);
  else pass.Run<false>(progress, 0, step);
  if (!twoPasses) return;
  if (firstIsMax) pass.Run<false>(progress, 1, step);
  else pass.Run<true>(progress, 1, step);
}

}  // namespace pictavo
