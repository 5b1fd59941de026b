#pragma once
// The raster image of a document: 24-bit B,G,R or 1-bit (MSB first, set bit white).
// Rows are stored top-down, each padded to 4 bytes, so a QImage can wrap them directly.
#include <cstdint>
#include "imageio/pixel_buffer.h"
#include "imageio/types.h"

namespace pictavo {

enum TPixelFormat : std::uint8_t { pxRgb24, pxMono1 };

constexpr int BitsPerPixel(TPixelFormat f) { return f == pxMono1 ? 1 : 24; }

class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(std::int32_t width, std::int32_t height, TPixelFormat format = pxRgb24);

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  TPixelFormat PixelFormat() const { return format_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  std::int64_t RowBytes() const { return rowBytes_; }
  std::int64_t ByteCount() const { return std::int64_t(pixels_.size()); }

  std::uint8_t* RowStart(std::int32_t y) { return pixels_.data() + y * rowBytes_; }
  const std::uint8_t* RowStart(std::int32_t y) const { return pixels_.data() + y * rowBytes_; }
  std::uint8_t* Bits() { return pixels_.data(); }
  const std::uint8_t* Bits() const { return pixels_.data(); }

  // Resizes to width x height (zero sizes give an empty raster). New pixels are black;
  // the previous content is not kept. Returns false, changing nothing, for negative sizes
  // or sizes beyond the raster limits.
  bool SetSize(std::int32_t width, std::int32_t height);
  // Changes the pixel format, converting the pixels (gray >= 128 becomes white).
  void SetPixelFormat(TPixelFormat format);
  // Fills every pixel with a colour (for 1-bit rasters: white when its gray level >= 128).
  void Fill(TColor color);

  TBgrTriple GetPixel(std::int32_t x, std::int32_t y) const;
  void SetPixel(std::int32_t x, std::int32_t y, TBgrTriple c);

  // Set by changes made without a view attached, so a picture control knows to repaint.
  bool Modified = false;

  friend bool operator==(const TBitmap& a, const TBitmap& b);

 private:
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  TPixelFormat format_ = pxRgb24;
  std::int64_t rowBytes_ = 0;
  TPixelBuffer pixels_;
};

}  // namespace pictavo
