#pragma once
// Right-angle turns and mirror flips of a raster, exact for both pixel formats. They live
// in the image core because readers need them too (a TIFF's Orientation tag).
#include "imageio/bitmap.h"

namespace pictavo {

// Mirrors left to right.
void FlipHorizontal(TBitmap& bmp);
// Mirrors top to bottom.
void FlipVertical(TBitmap& bmp);
// Turns by quarterTurns x 90 degrees counter-clockwise (negative: clockwise).
void RotateQuarterTurns(TBitmap& bmp, int quarterTurns);
// Swaps rows and columns (mirror about the main diagonal).
void Transpose(TBitmap& bmp);
// Writes the complement of `count` bytes of `from` to `to`, which may be the same place.
void InvertBytes(const std::uint8_t* from, std::uint8_t* to, std::size_t count);

}  // namespace pictavo
