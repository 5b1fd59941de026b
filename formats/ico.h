#pragma once
// Windows icon and cursor files: one image of the file, its AND mask into the alpha mask.
#include "imageio/bitmap.h"
#include "imageio/mask.h"
#include "imageio/params.h"
#include "imageio/progress.h"
#include "imageio/stream.h"

namespace pictavo {

// Read image IcoImageIndex (CurImageIndex) of the file at the stream's position. `mask`
// (8 bits a pixel, 0 transparent) receives the transparency when given.
void ReadIcoStream(TStream& stream, TBitmap& bitmap, TImageParams& params, TImageMask* mask,
                   TIOProgress& progress, bool paramsOnly);
void ReadCurStream(TStream& stream, TBitmap& bitmap, TImageParams& params, TImageMask* mask,
                   TIOProgress& progress, bool paramsOnly);

// Content tests: a plausible directory of icons (cursors). The position is kept.
bool IsIcoStream(TStream& stream);
bool IsCurStream(TStream& stream);

}  // namespace pictavo
