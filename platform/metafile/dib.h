#pragma once
// Bitmaps embedded in records, decoded by the program's BMP reader (and so held to its
// limits) into a 24-bit raster, with the alpha of 32-bit bitmaps kept for blending.
#include <cstdint>
#include <vector>

#include "imageio/bitmap.h"
#include "platform/metafile/bytes.h"
#include "platform/metafile/canvas.h"

namespace pictavo::metafile {

struct TDecodedImage {
  TBitmap Pixels;                  // pxRgb24
  std::vector<std::uint8_t> Alpha;  // empty, or Width x Height top-down
  bool BottomUp = true;            // as stored: source rectangles of DIB calls count from the bottom
  TImageView View() const;
};

// `info` is the BITMAPINFO (header and colour table); `bits` the pixel data, or empty when
// the pixels follow the colour table inside `info` (packed DIBs of Windows metafiles).
// Returns false for a bitmap the reader refuses; the record is then skipped.
bool DecodeDib(TBytes info, TBytes bits, bool keepAlpha, TDecodedImage& out);

}  // namespace pictavo::metafile
