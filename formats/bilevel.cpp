/*
 * Chooses the 1-bit raster for black-and-white writers: mono is kept, two colours reduced,
 * anything else dithered.
 */
#include "formats/bilevel.h"

#include "formats/quantize.h"

namespace pictavo {

const TBitmap& BilevelVersion(const TBitmap& bitmap, TBitmap& converted, TBgrTriple& dark, TBgrTriple& light) {
  if (bitmap.PixelFormat() != pxMono1) {
    if (ReduceToTwoColors(bitmap, converted, dark, light)) return converted;
    converted = bitmap;
    DitherToBlackWhite(converted);
  }
  // Only the dithered and mono cases get black and white here.
  dark = {0, 0, 0};
  light = {255, 255, 255};
  return bitmap.PixelFormat() == pxMono1 ? bitmap : converted;
}

}  // namespace pictavo
