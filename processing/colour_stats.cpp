/*
 * Computes read-only statistics by scanning the clamped rectangle row by row. A bit set with one
 * bit per 24-bit colour counts distinct colours, a 256-entry histogram counts channel and gray
 * levels, and 64-bit sums give the average colour of the whole bitmap. Non-RGB bitmaps yield zero
 * counts or the gray default.
 */
#include "processing/colour_stats.h"

#include <vector>

namespace pictavo {

namespace {

// Every 24-bit colour has one bit: exact, and linear in the number of pixels.
class TColorSet {
 public:
  // 2^18 words of 64 bits give one bit for each of the 2^24 colours, 2 MiB per set.
  TColorSet() : bits_(std::size_t(1) << 18, 0) {}
  // Adds a colour; true when it was not there yet.
  bool Insert(std::uint32_t rgb) {
    // The upper 18 bits pick the word and the lower 6 bits pick the bit: colour 0x000041 sets bit
    // 1 of word 1.
    std::uint64_t& word = bits_[rgb >> 6];
    const std::uint64_t bit = std::uint64_t(1) << (rgb & 63);
    if (word & bit) return false;
    word |= bit;
    return true;
  }

 private:
  std::vector<std::uint64_t> bits_;
};

}  // namespace

std::uint32_t CountDistinctColors(const TBitmap& bitmap, const TRect& region) {
  if (bitmap.PixelFormat() != pxRgb24) return 0;
  const TRect r = ClampRect(region, bitmap.Width(), bitmap.Height());
  TColorSet set;
  std::uint32_t count = 0;
  for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
    const std::uint8_t* p = bitmap.RowStart(y) + 3 * std::size_t(r.Left);
    for (std::int32_t x = r.Left; x < r.Right; ++x, p += 3)
      count += set.Insert(std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
  }
  return count;
}

void HistogramOf(const TBitmap& bitmap, const TRect& region, THistogram& histogram) {
  // Cleared before the format check, so a non-RGB bitmap yields an all-zero histogram.
  histogram = {};
  if (bitmap.PixelFormat() != pxRgb24) return;
  const TRect r = ClampRect(region, bitmap.Width(), bitmap.Height());
  for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
    const std::uint8_t* p = bitmap.RowStart(y) + 3 * std::size_t(r.Left);
    for (std::int32_t x = r.Left; x < r.Right; ++x, p += 3) {
      ++histogram[p[2]].Red;
      ++histogram[p[1]].Green;
      ++histogram[p[0]].Blue;
      ++histogram[GrayValue(p[2], p[1], p[0])].Gray;
    }
  }
}

TBgrTriple AverageColor(const TBitmap& bitmap) {
  if (bitmap.Empty() || bitmap.PixelFormat() != pxRgb24) return {128, 128, 128};
  // 64-bit sums: a 12-megapixel photo already overflows 32 bits.
  std::uint64_t sum[3] = {0, 0, 0};
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* p = bitmap.RowStart(y);
    for (std::int32_t x = 0; x < bitmap.Width(); ++x, p += 3) {
      sum[0] += p[0];
      sum[1] += p[1];
      sum[2] += p[2];
    }
  }
  const std::uint64_t n = std::uint64_t(bitmap.Width()) * std::uint64_t(bitmap.Height());
  // Each channel is divided separately and truncated: blue values 100 and 101 average to 100.
  return {std::uint8_t(sum[0] / n), std::uint8_t(sum[1] / n), std::uint8_t(sum[2] / n)};
}

}  // namespace pictavo
