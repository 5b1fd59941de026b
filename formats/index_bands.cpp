#include "formats/index_bands.h"

#include <algorithm>

#include "imageio/parallel.h"

namespace pictavo {

namespace {

// Bands of a few shares a thread: each fork and join is paid for by enough rows, and the
// band stays a small part of the picture.
constexpr std::int64_t kSharesPerThread = 2;

std::int32_t DefaultBandRows(std::int32_t width, std::int32_t height) {
  const std::int64_t rows = kSharesPerThread * ThreadCount() * MinRowsPerThread(width);
  return std::int32_t(std::clamp<std::int64_t>(rows, 1, std::max(height, 1)));
}

}  // namespace

TIndexBands::TIndexBands(const TColorQuantizer& quantizer, const TBitmap& bitmap, TOrder order,
                         std::int32_t bandRows)
    : quantizer_(quantizer), bitmap_(bitmap), order_(order),
      bandRows_(bandRows > 0 ? std::min(bandRows, std::max(bitmap.Height(), 1))
                             : DefaultBandRows(bitmap.Width(), bitmap.Height())),
      indices_(std::size_t(std::int64_t(bitmap.Width()) * bandRows_)) {}

const std::uint8_t* TIndexBands::Row(std::int32_t y) {
  const std::int64_t width = bitmap_.Width();
  if (y < first_ || y >= first_ + count_) {
    count_ = std::min(bandRows_, order_ == ioTopDown ? bitmap_.Height() - y : y + 1);
    first_ = order_ == ioTopDown ? y : y - count_ + 1;
    quantizer_.MapRows(bitmap_, first_, count_, indices_.data(), width);
  }
  return indices_.data() + (y - first_) * width;
}

void PackNibbles(const std::uint8_t* indices, std::int64_t width, std::uint8_t* out) {
  for (std::int64_t x = 0; x < width; x += 2)
    out[x / 2] = std::uint8_t((indices[x] << 4) | (x + 1 < width ? indices[x + 1] & 15 : 0));
}

}  // namespace pictavo
