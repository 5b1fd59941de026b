#pragma once
// Read-only colour statistics of a pxRgb24 bitmap: distinct colours, histogram, average.
#include <array>
#include <cstdint>

#include "imageio/bitmap.h"
#include "processing/region.h"

namespace pictavo {

struct THistogramEntry {
  std::uint32_t Red = 0, Green = 0, Blue = 0, Gray = 0;
};
using THistogram = std::array<THistogramEntry, 256>;

// Distinct colours in the rectangle of a pxRgb24 bitmap.
std::uint32_t CountDistinctColors(const TBitmap& bitmap, const TRect& region);
// Zeroes `histogram`, then counts each channel and the gray level of every pixel of the
// rectangle of a pxRgb24 bitmap.
void HistogramOf(const TBitmap& bitmap, const TRect& region, THistogram& histogram);
// The mean colour over every pixel, truncated; (128, 128, 128) for a bitmap without pixels.
TBgrTriple AverageColor(const TBitmap& bitmap);

}  // namespace pictavo
