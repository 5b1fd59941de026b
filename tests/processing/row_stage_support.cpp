#include "row_stage_support.h"

#include <algorithm>
#include <cstring>

#include "imageio/raster_ops.h"

namespace pictavo::test {

namespace {
constexpr std::int64_t kPadding = 13;

void SwapChannels(std::uint8_t* row, std::int32_t width) {
  for (std::int32_t x = 0; x < width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
}
}  // namespace

TInOrderRows::TInOrderRows(const TBitmap& bitmap, bool rgbOrder)
    : TRowSource({bitmap.Width(), bitmap.Height(), bitmap.PixelFormat(), rgbOrder}), bitmap_(bitmap) {}

TRowBand TInOrderRows::Rows(std::int32_t y, std::int32_t count) {
  if (misuse_.empty() && (y != next_ || count < 1 || y + count > layout_.Height))
    misuse_ = "asked for rows " + std::to_string(y) + "+" + std::to_string(count) + " after " + std::to_string(next_);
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

TBitmap DrainRows(TRowSource& stage, const std::vector<std::int32_t>& bands) {
  const TRowLayout& layout = stage.Layout();
  TBitmap out(layout.Width, layout.Height, layout.Format);
  std::size_t k = 0;
  for (std::int32_t y = 0; y < layout.Height;) {
    const std::int32_t count = std::min(bands[std::min(k++, bands.size() - 1)], layout.Height - y);
    const TRowBand band = stage.Rows(y, count);
    for (std::int32_t i = 0; i < count; ++i) {
      std::memcpy(out.RowStart(y + i), band.Row(i), std::size_t(layout.RowBytes()));
      if (layout.RgbOrder) SwapChannels(out.RowStart(y + i), layout.Width);
    }
    y += count;
  }
  return out;
}

}  // namespace pictavo::test
