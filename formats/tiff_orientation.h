#pragma once
// Turning a decoded TIFF image upright by its Orientation tag.
#include <cstdint>

#include "imageio/bitmap.h"
#include "imageio/mask.h"

namespace pictavo {

// Applies Orientation values 2 to 8 to the bitmap and, when it matches the stored image,
// the alpha mask; other values change nothing.
void ApplyTiffOrientation(std::uint32_t orientation, TBitmap& bitmap, TImageMask* mask);

}  // namespace pictavo
