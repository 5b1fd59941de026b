#pragma once
// Streamed conversions: the pieces between a reader's rows and a writer (row_source.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "imageio/row_source.h"

namespace pictavo {

// Wraps a reader's rows in the operations' stages, in order; null when one of them cannot
// stream these rows exactly (the conversion then loads the whole raster).
using TRowStages = std::function<std::unique_ptr<TRowSource>(std::unique_ptr<TRowSource>)>;

// One row of `layout` from `in` into `out` (the same bytes, or rows that do not overlap);
// the kernel an operation applies to each row of a whole raster as well, so both give the
// same bytes. It leaves any padding after the row alone.
using TRowKernel = std::function<void(const std::uint8_t* in, std::uint8_t* out, const TRowLayout& layout)>;

// A stage whose every output row depends on the same input row only. It keeps the
// layout and the row padding (which the kernel leaves alone, as on a whole raster), so it
// streams wherever its upstream does; a band's rows are shared among the
// threads (imageio/parallel.h), and the writer that pulls the rows reports progress from
// the calling thread.
class TRowMapStage final : public TRowSource {
 public:
  TRowMapStage(std::unique_ptr<TRowSource> upstream, TRowKernel kernel);
  TRowBand Rows(std::int32_t y, std::int32_t count) override;
  bool RandomAccess() const override { return upstream_->RandomAccess(); }
  std::int32_t PreferredRows() const override { return upstream_->PreferredRows(); }
  bool KeepsRowPadding() const override { return upstream_->KeepsRowPadding(); }

 private:
  std::unique_ptr<TRowSource> upstream_;
  TRowKernel kernel_;
  std::vector<std::uint8_t> band_;
};

}  // namespace pictavo
