#pragma once
// The 1-bit picture a black-and-white writer stores.
#include "imageio/bitmap.h"

namespace pictavo {

// A pxMono1 raster is returned as it is. A pxRgb24 raster of exactly two colours becomes
// `converted` with the darker colour black (its colours go to `dark` and `light`);
// any other becomes an ordered-dither copy in `converted`, `dark` black and `light` white.
const TBitmap& BilevelVersion(const TBitmap& bitmap, TBitmap& converted, TBgrTriple& dark, TBgrTriple& light);

}  // namespace pictavo
