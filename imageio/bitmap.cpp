/*
 * Implements storage and pixel access for the raster. SetSize allocates the rows, and GetPixel and
 * SetPixel read or write one pixel in either format. Format conversion, filling and equality are
 * built on these. In 1-bit rows each byte holds eight pixels, with the leftmost pixel in the high
 * bit.
 */
#include "imageio/bitmap.h"

#include <algorithm>
#include <cstring>

namespace pictavo {

TBitmap::TBitmap(std::int32_t width, std::int32_t height, TPixelFormat format) : format_(format) {
  SetSize(width, height);
}

bool TBitmap::SetSize(std::int32_t width, std::int32_t height) {
  if (width < 0 || height < 0) return false;
  // A zero width or height skips the limit check, so 0 x N and N x 0 are always accepted and give
  // an empty raster.
  if (width != 0 && height != 0 && !DimensionsAllowed(width, height)) return false;
  width_ = width;
  height_ = height;
  rowBytes_ = PaddedRowBytes(width, BitsPerPixel(format_));
  // The buffer is sized as padded row bytes times height, and a resize replaces it rather than
  // keeping the old pixels.
  pixels_.Reset(std::size_t(rowBytes_ * height));
  return true;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  // Builds a second raster in the new format and copies it pixel by pixel through GetPixel and
  // SetPixel, so mono to RGB gives pure black or white and RGB to mono thresholds the gray level.
  TBitmap converted(0, 0, format);
  converted.SetSize(width_, height_);
  for (std::int32_t y = 0; y < height_; ++y)
    for (std::int32_t x = 0; x < width_; ++x) converted.SetPixel(x, y, GetPixel(x, y));
  // The Modified flag is carried over because the move assignment replaces every member.
  converted.Modified = Modified;
  *this = std::move(converted);
}

void TBitmap::Fill(TColor color) {
  if (Empty()) return;
  // A 1-bit fill sets whole bytes, padding included: 0xFF for white and 0x00 for black.
  if (format_ == pxMono1) {
    const bool white = GrayValue(ColorRed(color), ColorGreen(color), ColorBlue(color)) >= 128;
    pixels_.Fill(white ? 0xFF : 0x00);
    return;
  }
  const TBgrTriple c = TBgrTriple::FromColor(color);
  std::uint8_t* row0 = RowStart(0);
  // The first row is built pixel by pixel, and then it is copied whole, padding included, into
  // every other row.
  for (std::int32_t x = 0; x < width_; ++x) std::memcpy(row0 + 3 * x, &c, 3);
  for (std::int32_t y = 1; y < height_; ++y) std::memcpy(RowStart(y), row0, std::size_t(rowBytes_));
}

TBgrTriple TBitmap::GetPixel(std::int32_t x, std::int32_t y) const {
  const std::uint8_t* row = RowStart(y);
  if (format_ == pxMono1) {
    // Pixel x sits in byte x/8 under the mask 0x80 >> (x mod 8), so x = 10 reads byte 1 with mask
    // 0x20.
    const std::uint8_t v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    return {v, v, v};
  }
  return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
}

void TBitmap::SetPixel(std::int32_t x, std::int32_t y, TBgrTriple c) {
  std::uint8_t* row = RowStart(y);
  if (format_ == pxMono1) {
    const std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
    // Gray levels of 128 and above set the bit (white), and darker levels clear it. The other bits
    // of the byte are left as they are.
    if (GrayValue(c.Red, c.Green, c.Blue) >= 128)
      row[x >> 3] |= bit;
    else
      row[x >> 3] &= std::uint8_t(~bit);
    return;
  }
  row[3 * x] = c.Blue;
  row[3 * x + 1] = c.Green;
  row[3 * x + 2] = c.Red;
}

bool operator==(const TBitmap& a, const TBitmap& b) {
  // Size and format must match before any pixels are compared.
  if (a.width_ != b.width_ || a.height_ != b.height_ || a.format_ != b.format_) return false;
  // Only the bytes that hold pixels are compared, never the row padding. For a 1-bit row 10 pixels
  // wide, used = 2 bytes and tailBits = 2, so byte 0 is compared whole and byte 1 only under the
  // mask 0xC0.
  const std::int64_t used = (std::int64_t(a.width_) * BitsPerPixel(a.format_) + 7) / 8;
  const int tailBits = int(std::int64_t(a.width_) * BitsPerPixel(a.format_) % 8);
  for (std::int32_t y = 0; y < a.height_; ++y) {
    const std::uint8_t* ra = a.RowStart(y);
    const std::uint8_t* rb = b.RowStart(y);
    const std::int64_t whole = tailBits ? used - 1 : used;
    if (std::memcmp(ra, rb, std::size_t(whole)) != 0) return false;
    if (tailBits) {
      const std::uint8_t m = std::uint8_t(0xFF << (8 - tailBits));
      if ((ra[whole] & m) != (rb[whole] & m)) return false;
    }
  }
  return true;
}

}  // namespace pictavo
