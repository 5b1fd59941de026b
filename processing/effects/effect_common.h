#pragma once
// What the effect workers share: the region they work on, how they report progress, and
// the clamps that keep hostile parameters from overflowing integer conversions.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imageio/bitmap.h"
#include "imageio/progress.h"

namespace pictavo {

// Right and bottom exclusive, in image coordinates (row 0 on top).
struct TEffectRegion {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;

  static TEffectRegion Whole(const TBitmap& bmp) { return {0, 0, bmp.Width(), bmp.Height()}; }
  std::int32_t Width() const { return Right - Left; }
  std::int32_t Height() const { return Bottom - Top; }
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  // The region limited to the bitmap; empty when nothing of it lies inside.
  TEffectRegion LimitedTo(const TBitmap& bmp) const {
    TEffectRegion r{std::clamp(Left, 0, bmp.Width()), std::clamp(Top, 0, bmp.Height()),
                    std::clamp(Right, 0, bmp.Width()), std::clamp(Bottom, 0, bmp.Height())};
    return r;
  }
};

// The progress handler of an effect; workers call it only when one is assigned.
struct TEffectProgress {
  TProgressEvent Handler;
  void* Sender = nullptr;

  bool Assigned() const { return bool(Handler); }
  void Report(int percent) const {
    if (Handler) Handler(Sender, percent);
  }
};

// Row progress shared by the convolution and the bump map: Trunc((row + 1) * (100 /
// (rows - 1 + 0.5))) for the row's index inside the region.
inline int RowProgress(std::int32_t rowIndex, std::int32_t rows) {
  return int(std::trunc(double(rowIndex + 1) * (100.0 / (double(rows) - 1 + 0.5))));
}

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
