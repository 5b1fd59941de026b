/*
 * Pulls each band from the upstream source, runs the kernel on every row across threads, and
 * writes the results into a buffer the stage owns and reuses. The caller gets that buffer as the
 * band.
 */
#include "imageio/row_pipeline.h"

#include <cstring>

#include "imageio/parallel.h"
#include "imageio/types.h"

namespace pictavo {

TRowMapStage::TRowMapStage(std::unique_ptr<TRowSource> upstream, TRowKernel kernel)
    : TRowSource(upstream->Layout()), upstream_(std::move(upstream)), kernel_(std::move(kernel)) {}

TRowBand TRowMapStage::Rows(std::int32_t y, std::int32_t count) {
  const TRowBand in = upstream_->Rows(y, count);
  const std::int64_t rowBytes = layout_.RowBytes();
  const bool padded = upstream_->KeepsRowPadding();
  // A padded upstream gets rows at the padded four-byte width, and the padding bytes after each
  // row are copied from the input unchanged, as a whole-raster save would keep them.
  const std::int64_t stride = padded ? PaddedRowBytes(layout_.Width, BitsPerPixel(layout_.Format)) : rowBytes;
  // The buffer only ever grows, so its bytes stay in place until the next call, as TRowBand
  // promises.
  if (band_.size() < std::size_t(stride * count)) band_.resize(std::size_t(stride * count));
  std::uint8_t* out = band_.data();
  ParallelRange(
      0, count,
      [&](std::int64_t first, std::int64_t last) {
        for (std::int64_t i = first; i < last; ++i) {
          const std::uint8_t* from = in.Row(std::int32_t(i));
          std::uint8_t* to = out + i * stride;
          kernel_(from, to, layout_);
          if (padded) std::memcpy(to + rowBytes, from + rowBytes, std::size_t(stride - rowBytes));
        }
      },
      MinRowsPerThread(layout_.Width));
  return {out, stride, count};
}

}  // namespace pictavo
