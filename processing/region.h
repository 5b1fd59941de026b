#pragma once
// Whole-bitmap and rectangle copies, and the masked write-back by which every operation
// is limited to a selection.
#include <cstdint>

#include "imageio/bitmap.h"
#include "imageio/mask.h"

namespace pictavo {

// A pixel rectangle; Right and Bottom are exclusive.
struct TRect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  std::int32_t Width() const { return Right - Left; }
  std::int32_t Height() const { return Bottom - Top; }
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// The rectangle limited to 0..width, 0..height on every side; an inverted rectangle
// becomes empty.
TRect ClampRect(TRect r, std::int32_t width, std::int32_t height);

// Dest becomes a copy of Source (size, format, pixels).
void CopyBitmap(const TBitmap& source, TBitmap& dest);

// Dest becomes the given rectangle of Source in Source's pixel format. Right = 0 means the
// source width, Bottom = 0 the source height; every side is limited to the source.
void CopyRegion(const TBitmap& source, TBitmap& dest, std::int32_t left, std::int32_t top,
                std::int32_t right, std::int32_t bottom);

// Copies `count` bits, most significant bit first, from bit `sourceBit` of `source` to bit
// `destBit` of `dest`; the other bits of dest keep their values.
void CopyBits(std::uint8_t* dest, const std::uint8_t* source, std::int64_t destBit, std::int64_t count,
              std::int64_t sourceBit);

// For every set pixel (x, y) of the mask's box, Dest(x - dx, y - dy) takes
// Source(x - sx, y - sy), where (sx, sy) is the box's corner when sourceOffset is true,
// else (0, 0), and (dx, dy) likewise. An 8-bit mask blends RGB pixels by its value. Pixels
// that fall outside either bitmap are skipped; a mask whose format does not match
// (different pixel formats) or which is empty does nothing.
void MergeThroughMask(const TImageMask& mask, TBitmap& dest, const TBitmap& source, bool sourceOffset,
                      bool destOffset);

// Copies `source` into `dest` with its top-left corner at (x, y), clipped to `dest`. Both
// bitmaps must share a pixel format.
void Blit(const TBitmap& source, TBitmap& dest, std::int32_t x, std::int32_t y);

}  // namespace pictavo
