#pragma once
// The picture as a zoomed-out view shows it: every screen pixel the average of the image
// pixels it covers, so thin lines and small print stay visible where dropping pixels
// would lose them.
#include <QImage>
#include <QRect>
#include <QSize>

#include "imageio/bitmap.h"

namespace pictavo {

// `source` (image pixels, inside the image) reduced to `target` pixels, each the mean of
// the source pixels whose centres fall in it. 1-bit pictures average to gray levels.
// `target` must be no larger than `source` in either direction.
QImage AverageDown(const TBitmap& image, const QRect& source, QSize target);

}  // namespace pictavo
