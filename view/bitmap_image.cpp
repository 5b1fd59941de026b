/*
 * Connects document rasters to Qt images in both directions. WrapBitmap lays a QImage over the
 * bitmap's own rows without copying; BitmapToQImage converts that wrapper into an independent
 * 32-bit image. QImageToBitmap converts any QImage to BGR888 or black-and-white mono and copies
 * its rows into a new raster, replacing the output only on success.
 */
#include "view/bitmap_image.h"

#include <algorithm>
#include <cstring>

namespace pictavo {

QImage WrapBitmap(TBitmap& bitmap) {
  if (bitmap.Empty()) return {};
  // The bitmap's own row length is given as the stride, so Qt steps over each row's padding.
  const qsizetype stride = qsizetype(bitmap.RowBytes());
  if (bitmap.PixelFormat() == pxMono1) {
    QImage image(bitmap.Bits(), bitmap.Width(), bitmap.Height(), stride, QImage::Format_Mono);
    // Index 0 black and index 1 white, so a set bit shows as white.
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    return image;
  }
  return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), stride, QImage::Format_BGR888);
}

QImage BitmapToQImage(const TBitmap& bitmap) {
  // The wrapper is only read here; convertToFormat returns a new image with its own pixels.
  return WrapBitmap(const_cast<TBitmap&>(bitmap)).convertToFormat(QImage::Format_RGB32);
}

bool QImageToBitmap(const QImage& image, TBitmap& out) {
  if (image.isNull() || !DimensionsAllowed(image.width(), image.height())) return false;
  // Only a black-and-white picture fits the 1-bit raster; two other colours stay colours.
  const QList<QRgb> table = image.colorTable();
  // Every colour table entry must be pure black or white; a one-bit image of, say, red and blue
  // converts to 24-bit colour instead. An empty table also counts as mono.
  const bool mono = image.depth() == 1 && std::all_of(table.begin(), table.end(), [](QRgb c) {
                      return c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255);
                    });
  // The explicit table fixes index 0 as black and 1 as white, matching the mono raster's bits.
  const QImage source = mono ? image.convertToFormat(QImage::Format_Mono, {qRgb(0, 0, 0), qRgb(255, 255, 255)})
                             : image.convertToFormat(QImage::Format_BGR888);
  TBitmap result(0, 0, mono ? pxMono1 : pxRgb24);
  if (!result.SetSize(source.width(), source.height())) return false;
  // Only each row's pixel bytes are copied, not Qt's padding: width 10 gives (10 + 7) / 8 = 2
  // bytes mono or 30 bytes colour.
  const std::size_t rowBytes = std::size_t((std::int64_t(source.width()) * BitsPerPixel(result.PixelFormat()) + 7) / 8);
  for (int y = 0; y < source.height(); ++y) std::memcpy(result.RowStart(y), source.constScanLine(y), rowBytes);
  // out is replaced only here, so every earlier failure leaves it as it was.
  out = std::move(result);
  return true;
}

}  // namespace pictavo
