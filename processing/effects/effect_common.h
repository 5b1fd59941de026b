#pragma once
// What the effect workers share: the region and progress types of the processing workers,
// and the clamps that keep hostile parameters from overflowing integer conversions.
#include <algorithm>
#include <cstdint>

#include "imageio/bitmap.h"
#include "processing/region.h"
#include "processing/worker_progress.h"

namespace pictavo {

inline TRect WholeImage(const TBitmap& bmp) { return {0, 0, bmp.Width(), bmp.Height()}; }

inline std::uint8_t ClampByte(std::int64_t v) { return std::uint8_t(std::clamp<std::int64_t>(v, 0, 255)); }

// Truncates toward zero into lo..hi; NaN gives lo. Coordinates computed from caller
// parameters may be far outside int range, so they are limited before converting.
inline std::int32_t TruncClamped(double v, std::int32_t lo, std::int32_t hi) {
  if (!(v >= double(lo))) return lo;
  if (v >= double(hi)) return hi;
  return std::int32_t(v);
}

inline bool IsRgb24(const TBitmap& bmp) { return bmp.PixelFormat() == pxRgb24 && !bmp.Empty(); }

}  // namespace pictavo
