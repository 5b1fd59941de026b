/*
 * Helpers for streaming-stage tests. TInOrderRows serves a bitmap's rows as a row source and
 * records the first request made out of order. DrainRows pulls a stage's output in chosen band
 * sizes into a bitmap. WholeRaster and Streamed run one option both ways so the results can be
 * compared. In RGB order, channels are swapped on the way in and swapped back on the way out, so
 * both results compare in BGR.
 */
#include "row_stage_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "imageio/parallel.h"
#include "processing/operation_table.h"
#include "processing/row_band_stage.h"

namespace pictavo::test {

namespace {
// Extra bytes after each row, so the stride differs from the row length and a stage must use the
// stride to find the next row.
constexpr std::int64_t kPadding = 13;

// Swaps the first and third byte of each 3-byte pixel, turning BGR into RGB and back.
void SwapChannels(std::uint8_t* row, std::int32_t width) {
  for (std::int32_t x = 0; x < width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
}
}  // namespace

TInOrderRows::TInOrderRows(const TBitmap& bitmap, bool rgbOrder)
    : TRowSource({bitmap.Width(), bitmap.Height(), bitmap.PixelFormat(), rgbOrder}), bitmap_(bitmap) {}

TRowBand TInOrderRows::Rows(std::int32_t y, std::int32_t count) {
  // Only the first misuse is kept. Each band must start where the last one ended, hold at least
  // one row and not pass the last row.
  if (misuse_.empty() && (y != next_ || count < 1 || y + count > layout_.Height))
    misuse_ = "asked for rows " + std::to_string(y) + "+" + std::to_string(count) + " after " + std::to_string(next_);
  // Even a misused request is clamped into range before copying: on 10 rows, y=8 with count=5
  // serves rows 8 and 9.
  y = std::clamp(y, 0, layout_.Height - 1);
  count = std::clamp(count, 1, layout_.Height - y);
  next_ = y + count;
  const std::int64_t stride = layout_.RowBytes() + kPadding;
  // A new buffer each band: a stage still reading the previous one reads freed memory.
  band_ = std::vector<std::uint8_t>(std::size_t(stride * count), 0x5A);
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint8_t* row = band_.data() + i * stride;
    std::memcpy(row, bitmap_.RowStart(y + i), std::size_t(layout_.RowBytes()));
    if (layout_.RgbOrder) SwapChannels(row, layout_.Width);
  }
  return {band_.data(), stride, count};
}

// Grain and band bytes of 1, so even small test images are split into many bands.
void TStageTest::SetUp() {
  SetParallelGrain(1);
  SetBandBytes(1);
}

// Sets all three settings back to 0 so they do not carry into later tests.
void TStageTest::TearDown() {
  SetParallelGrain(0);
  SetBandBytes(0);
  SetThreadCount(0);
}

TBitmap DrainRows(TRowSource& stage, const std::vector<std::int32_t>& bands) {
  const TRowLayout& layout = stage.Layout();
  TBitmap out(layout.Width, layout.Height, layout.Format);
  std::size_t k = 0;
  for (std::int32_t y = 0; y < layout.Height;) {
    // Band sizes are used in order and the last one repeats, and the final band is cut to the rows
    // left: {3, 64} over 45 rows gives 3 and then 42.
    const std::int32_t count = std::min(bands[std::min(k++, bands.size() - 1)], layout.Height - y);
    const TRowBand band = stage.Rows(y, count);
    for (std::int32_t i = 0; i < count; ++i) {
      std::memcpy(out.RowStart(y + i), band.Row(i), std::size_t(layout.RowBytes()));
      // Rows delivered in RGB order are swapped back, so the result compares with a BGR bitmap.
      if (layout.RgbOrder) SwapChannels(out.RowStart(y + i), layout.Width);
    }
    y += count;
  }
  return out;
}

// The operation on the whole raster, as the CLI runs it when it cannot stream.
TBitmap WholeRaster(const TBitmap& source, const std::string& option, const std::string& arg) {
  THeadlessView view;
  std::ostringstream out;
  TOperationContext ctx{view, out};
  view.Image() = source;
  // Any non-empty return is an error message, and it fails the test.
  EXPECT_EQ(FindOperation(option)->Apply(ctx, arg), "") << option << " " << arg;
  return view.Image();
}

// The operation as a stage over rows read in order, gathered in bands of `bands` rows.
TBitmap Streamed(const TBitmap& source, const std::string& option, const std::string& arg,
                 const std::vector<std::int32_t>& bands, bool rgbOrder) {
  THeadlessView view;
  std::ostringstream out;
  TOperationContext ctx{view, out};
  auto rows = std::make_unique<TInOrderRows>(source, rgbOrder);
  // The reference is taken before ownership moves into the stage, so its misuse record can be read
  // after draining.
  const TInOrderRows& reader = *rows;
  const std::unique_ptr<TRowSource> stage = FindOperation(option)->Stream(std::move(rows), arg, ctx);
  if (!stage) {
    ADD_FAILURE() << option << " " << arg << " did not stream";
    // An empty bitmap, so the caller's comparison fails as well.
    return TBitmap(0, 0);
  }
  EXPECT_EQ(stage->Layout().RgbOrder, rgbOrder);
  TBitmap result = DrainRows(*stage, bands);
  // Checked only after draining, once every band has been requested.
  EXPECT_EQ(reader.Misuse(), "") << option << " " << arg;
  return result;
}

}  // namespace pictavo::test
