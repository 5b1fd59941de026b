#include "imageio/row_pipeline.h"

#include "imageio/parallel.h"

namespace pictavo {

TRowMapStage::TRowMapStage(std::unique_ptr<TRowSource> upstream, TRowKernel kernel)
    : TRowSource(upstream->Layout()), upstream_(std::move(upstream)), kernel_(std::move(kernel)) {}

TRowBand TRowMapStage::Rows(std::int32_t y, std::int32_t count) {
  const TRowBand in = upstream_->Rows(y, count);
  const std::int64_t rowBytes = layout_.RowBytes();
  if (band_.size() < std::size_t(rowBytes * count)) band_.resize(std::size_t(rowBytes * count));
  std::uint8_t* out = band_.data();
  ParallelRange(
      0, count,
      [&](std::int64_t first, std::int64_t last) {
        for (std::int64_t i = first; i < last; ++i) kernel_(in.Row(std::int32_t(i)), out + i * rowBytes, layout_);
      },
      MinRowsPerThread(layout_.Width));
  return {out, rowBytes, count};
}

}  // namespace pictavo
