/*
 * Turns a decoded TIFF image upright. The bitmap is flipped, transposed or rotated with the raster
 * operations for each Orientation value. An 8-bit alpha mask with the bitmap's stored size that is
 * not fully opaque is rebuilt pixel by pixel through StoredPixel. Otherwise the mask is only reset
 * to opaque with swapped sides when the orientation swaps them.
 */
#include "formats/tiff_orientation.h"

#include "imageio/raster_ops.h"

namespace pictavo {

namespace {

// The stored pixel shown at (x, y) for a stored image w x h.
struct TSource { std::int32_t X, Y; };
// For orientation 6, display (x, y) comes from stored (y, h-1-x). The displayed image is therefore
// h wide, and display column 0 reads the stored bottom row.
TSource StoredPixel(std::uint32_t orientation, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {y, h - 1 - x};
    case 7: return {w - 1 - y, h - 1 - x};
    case 8: return {w - 1 - y, x};
    default: return {x, y};
  }
}

void OrientMask(std::uint32_t orientation, TImageMask& mask) {
  const std::int32_t w = mask.Width(), h = mask.Height();
  // Orientations 5 to 8 exchange width and height.
  const bool swaps = orientation >= 5;
  TImageMask turned;
  turned.Allocate(swaps ? h : w, swaps ? w : h, 8);
  for (std::int32_t y = 0; y < turned.Height(); ++y) {
    std::uint8_t* out = turned.Row(y);
    for (std::int32_t x = 0; x < turned.Width(); ++x) {
      const TSource s = StoredPixel(orientation, x, y, w, h);
      out[x] = mask.Row(s.Y)[s.X];
    }
  }
  turned.Full = mask.Full;
  mask.CopyFrom(turned);
}

}  // namespace

void ApplyTiffOrientation(std::uint32_t orientation, TBitmap& bitmap, TImageMask* mask) {
  if (orientation < 2 || orientation > 8) return;
  // The mask is tested against the bitmap before the bitmap is turned, so the sizes compared are
  // the stored ones.
  if (mask && mask->BitsPerPixel() == 8 && mask->SameSize(bitmap.Width(), bitmap.Height()) && !mask->FullyOpaque())
    OrientMask(orientation, *mask);
  else if (mask && mask->BitsPerPixel() == 8 && orientation >= 5)
    mask->ResetOpaque(bitmap.Height(), bitmap.Width());
  switch (orientation) {
    case 2: FlipHorizontal(bitmap); break;
    case 3: FlipVertical(bitmap); FlipHorizontal(bitmap); break;
    case 4: FlipVertical(bitmap); break;
    case 5: Transpose(bitmap); break;
    case 6: RotateQuarterTurns(bitmap, -1); break;
    case 7: RotateQuarterTurns(bitmap, 1); FlipHorizontal(bitmap); break;
    case 8: RotateQuarterTurns(bitmap, 1); break;
  }
}

}  // namespace pictavo
