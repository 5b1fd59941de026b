#pragma once
// Morphological maximum, minimum, opening and closing by gray value over a square window.
#include <cstdint>

#include "processing/effects/effect_common.h"

namespace pictavo {

enum TMorphKind : std::int32_t { mkMaximum = 0, mkMinimum = 1, mkOpening = 2, mkClosing = 3 };

// Each pixel of the region takes the colour of the neighbour with the largest (smallest)
// gray value within Size pixels; ties go to the first neighbour row by row. Opening is
// minimum then maximum, closing the reverse. Other kinds, Size <= 0 and pixel formats other
// than pxRgb24 leave the bitmap unchanged.
void MorphFilter(TBitmap& bmp, std::int32_t size, std::int32_t kind, const TRect& region,
                 const TWorkerProgress& progress = {});

}  // namespace pictavo
