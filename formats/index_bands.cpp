#include "formats/index_bands.h"

#include <algorithm>

#include "imageio/parallel.h"

namespace pictavo {

namespace {

// Bands of several shares a thread, so that the threads are woken (and spin after the
// join) a few times a picture, not hundreds; a band stays within a few megabytes unless
// the threads' single shares alone need more.
constexpr std::int64_t kSharesPerThread = 8;
constexpr std::int64_t kBandBytes = std::int64_t(4) << 20;

std::int32_t DefaultBandRows(std::int32_t width, std::int32_t height) {
  const std::int64_t shares = ThreadCount() * MinRowsPerThread(width);
  const std::int64_t rows = std::min(kSharesPerThread * shares, std::max(shares, kBandBytes / std::max(width, 1)));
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
