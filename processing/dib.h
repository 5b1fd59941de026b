#pragma once
// Packed device-independent bitmaps, the clipboard's picture format (also what scanners
// deliver): a BITMAPINFOHEADER, an optional colour table or bit masks, then the rows.
#include <cstdint>
#include <span>
#include <string>

#include "imageio/bitmap.h"
#include "processing/clipboard.h"

namespace pictavo {

// The rectangle (Right and Bottom exclusive; 0 means the image's width or height) of a
// pxRgb24 or pxMono1 image as a bottom-up DIB of 24 or 1 bits a pixel.
TDibBytes BitmapToClipboardDib(const TBitmap& image, std::int32_t left, std::int32_t top, std::int32_t bottom,
                               std::int32_t right);

// Converts a DIB of 1, 4, 8, 16, 24 or 32 bits a pixel (uncompressed, or bit fields for
// 16 and 32), bottom-up or top-down, with any header of at least 40 bytes. Returns the
// DIB's bit count; on anything it cannot convert it returns 0, leaves `bitmap` as it was
// and, when `reason` is given, says why.
int DibToBitmap(std::span<const std::uint8_t> dib, TBitmap& bitmap, std::string* reason = nullptr);

}  // namespace pictavo
