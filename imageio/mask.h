#pragma once
// Selection mask (1 bit a pixel) and alpha mask (8 bits a pixel, 255 opaque) of a view.
// Rows are stored top-down like TBitmap's. The bounding box is inclusive; its empty state
// is X1 = Y1 = INT32_MAX, X2 = Y2 = 0.
#include <cstdint>
#include <limits>
#include "imageio/pixel_buffer.h"

namespace pictavo {

class TImageMask {
 public:
  static constexpr std::int32_t kEmptyBox = std::numeric_limits<std::int32_t>::max();

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::int32_t BitsPerPixel() const { return bitsPerPixel_; }
  std::int32_t RowLength() const { return rowLength_; }
  // Row and bit access give real storage; a mask that holds one value everywhere keeps
  // none until then.
  std::uint8_t* Row(std::int32_t y) { return Bits() + std::int64_t(y) * rowLength_; }
  const std::uint8_t* Row(std::int32_t y) const { return Bits() + std::int64_t(y) * rowLength_; }
  std::uint8_t* Bits() { return Materialized(); }
  const std::uint8_t* Bits() const { return Materialized(); }

  std::int32_t X1 = kEmptyBox, Y1 = kEmptyBox, X2 = 0, Y2 = 0;
  bool Full = false;

  // Zeroed block of width x height at 1 or 8 bits (other depths allocate nothing);
  // empty box, Full false. Sizes beyond the raster limits allocate nothing.
  void Allocate(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel);
  void Fill(std::uint8_t value);
  void Clear();
  bool IsEmpty() const { return X1 == kEmptyBox; }
  bool SameSize(std::int32_t width, std::int32_t height) const {
    return width_ == width && height_ == height;
  }
  std::uint8_t GetPixel(std::int32_t x, std::int32_t y) const;
  void SetPixel(std::int32_t x, std::int32_t y, std::uint8_t value);
  void CopyFrom(const TImageMask& other);
  // The mask made the given size, 8 bits a pixel, every value 255: what a load does to
  // the alpha mask of formats that carry no transparency.
  void ResetOpaque(std::int32_t width, std::int32_t height);
  // True when every pixel of an 8-bit mask is 255 (or Full says so).
  bool FullyOpaque() const;

 private:
  void ResetBox() { X1 = Y1 = kEmptyBox; X2 = Y2 = 0; }
  bool HasPixels() const { return (bitsPerPixel_ == 1 || bitsPerPixel_ == 8) && width_ > 0 && height_ > 0; }
  std::size_t ByteSize() const { return std::size_t(std::int64_t(rowLength_) * height_); }
  std::uint8_t* Materialized() const;
  std::int32_t width_ = 0, height_ = 0, bitsPerPixel_ = 0, rowLength_ = 0;
  // Until a row is asked for, every byte holds uniformValue_ and bits_ stays empty: a
  // fully opaque alpha mask for a large picture then costs nothing.
  mutable TPixelBuffer bits_;
  mutable bool uniform_ = true;
  std::uint8_t uniformValue_ = 0;
};

}  // namespace pictavo
