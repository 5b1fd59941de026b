/*
 * Builds the streamed --resample stage: it parses "WxH:FILTER", checks the input and target sizes,
 * and picks one of two row-band stages over the upstream source. Filtered 24-bit RGB goes through
 * TResampleEngine, which pulls source rows in order and returns bands of destination rows. Every
 * other case uses a nearest-neighbour stretch, which pulls source rows a band at a time and copies
 * each chosen row's columns. Both stages only pull forward, so the upstream is read once from top
 * to bottom.
 */
#include "processing/resample_stage.h"

#include <algorithm>
#include <vector>

#include "processing/operation_args.h"
#include "processing/resample_engine.h"
#include "processing/row_band_stage.h"

namespace pictavo {

namespace {

// The filters' rows: the same engine as the whole-raster resample.
class TFilteredRows final : public TRowBandStage {
 public:
  TFilteredRows(std::unique_ptr<TRowSource> upstream, const TRowLayout& out, TResampleFilter filter)
      : TRowBandStage(std::move(upstream), out),
        engine_(3, Upstream().Width, Upstream().Height, out.Width, out.Height, filter) {
    // The stage's band follows the engine's, so one MakeRows call never asks for more rows than
    // NextBand produces.
    SetBandRows(engine_.BandRows());
  }

 private:
  std::int32_t MakeRows(std::uint8_t* const* rows) override {
    // The count NextBand returns, 0 once all rows are out, is the stage's row count; no per-row
    // callback is passed.
    return engine_.NextBand(rows, [this](std::int32_t first, std::int32_t count) { return Pull(first, count); });
  }
  TResampleEngine engine_;
};

// Nearest-neighbour rows, for the filter none, 1-bit rows and a single pixel.
class TStretchedRows final : public TRowBandStage {
 public:
  TStretchedRows(std::unique_ptr<TRowSource> upstream, const TRowLayout& out)
      : TRowBandStage(std::move(upstream), out), pullRows_(BandRowsFor(Upstream().RowBytes())),
        columns_(StretchColumns(Upstream().Width, out.Width)) {}

 private:
  std::int32_t MakeRows(std::uint8_t* const* rows) override {
    // Capped by the destination rows left, so the count falls to 0 at the end.
    const std::int32_t h = Upstream().Height, count = std::min(PreferredRows(), layout_.Height - next_);
    for (std::int32_t i = 0; i < count; ++i, ++next_) {
      const std::int32_t source = StretchSource(next_, h, layout_.Height);
      // The rows in between are read too, a band at a time, as an in-order source wants.
      while (source >= pulledEnd_) {
        pulledFirst_ = pulledEnd_;
        // Clamped to h, so the last pull may be short.
        pulledEnd_ = std::min(h, pulledFirst_ + pullRows_);
        pulled_ = Pull(pulledFirst_, pulledEnd_ - pulledFirst_);
      }
      StretchRow(pulled_[source - pulledFirst_], rows[i], layout_.Format, columns_);
    }
    return count;
  }
  std::int32_t pullRows_;
  std::vector<std::int32_t> columns_;
  const std::uint8_t* const* pulled_ = nullptr;
  std::int32_t next_ = 0, pulledFirst_ = 0, pulledEnd_ = 0;
};

}  // namespace

std::string ParseResample(const std::string& arg, std::int32_t& width, std::int32_t& height,
                          TResampleFilter& filter) {
  std::string size, filterName;
  bool hasFilter = false;
  SplitOnce(arg, ':', size, filterName, hasFilter);
  if (auto e = ParseSize(size, true, width, height); !e.empty()) return e;
  if (!hasFilter) return "expected WxH:FILTER, got \"" + arg + "\"";
  return ParseFilter(filterName, filter);
}

std::unique_ptr<TRowSource> StreamResample(std::unique_ptr<TRowSource> upstream, const std::string& arg,
                                           TOperationContext&) {
  std::int32_t W = 0, H = 0;
  TResampleFilter filter = rfNone;
  if (!ParseResample(arg, W, H, filter).empty()) return nullptr;
  const TRowLayout in = upstream->Layout();
  // The size is checked both before and after ResampleTargetSize.
  if (in.Width <= 0 || in.Height <= 0 || !ResampleTargetSize(in.Width, in.Height, W, H) || W <= 0 || H <= 0)
    return nullptr;
  // A single pixel is copied everywhere by the filters as by the stretch.
  if (filter == rfNone || in.Format != pxRgb24 || (in.Width == 1 && in.Height == 1))
    return std::make_unique<TStretchedRows>(std::move(upstream), TRowLayout{W, H, in.Format, in.RgbOrder});
  // Only pxRgb24 input reaches this line, so the output format is fixed to it.
  return std::make_unique<TFilteredRows>(std::move(upstream), TRowLayout{W, H, pxRgb24, in.RgbOrder}, filter);
}

}  // namespace pictavo
