#include "processing/effects/convolve_stage.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imageio/parallel.h"
#include "processing/effects/convolve.h"
#include "processing/effects/effect_arguments.h"
#include "processing/row_band_stage.h"

namespace pictavo {

namespace {

class TConvolvedRows final : public TRowBandStage {
 public:
  // The rows keep the upstream's layout.
  TConvolvedRows(std::unique_ptr<TRowSource> upstream, const TRowLayout& layout, const TConvolutionFilter& filter)
      : TRowBandStage(std::move(upstream), layout), convolver_(filter), ring_(PreferredRows() + 3),
        padded_(std::size_t(layout.Width + 2) * 3), slots_(std::size_t(ring_) * padded_) {}

 private:
  std::uint8_t* Slot(std::int32_t v) { return slots_.data() + std::size_t((v + 1) % ring_) * padded_; }

  std::int32_t MakeRows(std::uint8_t* const* rows) override {
    const std::int32_t w = layout_.Width, h = layout_.Height, first = next_;
    const std::int32_t count = std::min(PreferredRows(), h - first);
    // The rows up to the one below the band, less those the band before pulled.
    const std::int32_t last = std::min(first + count, h - 1);
    if (pulled_ <= last) {
      const std::uint8_t* const* in = Pull(pulled_, last + 1 - pulled_);
      for (std::int32_t r = pulled_; r <= last; ++r) PadRow(in[r - pulled_], 0, w, w, Slot(r));
      if (pulled_ == 0) std::memcpy(Slot(-1), Slot(0), padded_);
      if (last == h - 1) std::memcpy(Slot(h), Slot(h - 1), padded_);
      pulled_ = last + 1;
    }
    ParallelRange(
        first, first + count,
        [&](std::int64_t y0, std::int64_t y1) {
          for (std::int64_t y = y0; y < y1; ++y) {
            const std::int32_t v = std::int32_t(y);
            convolver_.Row(Slot(v - 1) + 3, Slot(v) + 3, Slot(v + 1) + 3, rows[y - first], w);
          }
        },
        MinRowsPerThread(w));
    next_ += count;
    return count;
  }

  TConvolver convolver_;
  // The band's rows and one on either side: row v (-1 .. Height, the outer two repeating
  // the edge rows) in slot (v + 1) % ring_. The band before the last may already load
  // the bottom edge's repetition, so one more than that.
  std::int32_t ring_;
  std::size_t padded_;  // bytes of a padded row
  std::vector<std::uint8_t> slots_;
  std::int32_t next_ = 0, pulled_ = 0;
};

}  // namespace

std::unique_ptr<TRowSource> StreamConvolve(std::unique_ptr<TRowSource> upstream, const std::string& arg,
                                           TOperationContext&) {
  TConvolutionFilter filter;
  if (!ParseConvolution(arg, filter).empty()) return nullptr;
  const TRowLayout in = upstream->Layout();
  if (in.Format != pxRgb24 || in.Width <= 0 || in.Height <= 0) return nullptr;
  return std::make_unique<TConvolvedRows>(std::move(upstream), in, filter);
}

}  // namespace pictavo
