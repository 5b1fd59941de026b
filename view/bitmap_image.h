#pragma once
// Qt's view of a document raster: the rows are shared, never copied, so painting costs
// only what is visible.
#include <QImage>

#include "imageio/bitmap.h"

namespace pictavo {

// A QImage over the bitmap's own rows (pxRgb24 as BGR888, pxMono1 as Mono with set bits
// white). It stays valid until the bitmap is resized or destroyed. An empty bitmap gives a
// null image.
QImage WrapBitmap(TBitmap& bitmap);

// A deep copy as a 32-bit image, for clipboard and dialog use where the copy must outlive
// the bitmap.
QImage BitmapToQImage(const TBitmap& bitmap);

// The image converted into a bitmap (pxRgb24, or pxMono1 for one-bit images); false when
// it is empty or past the raster limits.
bool QImageToBitmap(const QImage& image, TBitmap& out);

}  // namespace pictavo
