/*
 * Stores a mask lazily. While uniform_ is set, bits_ stays empty and every pixel reads as
 * uniformValue_. The first Row or Bits call allocates the buffer and fills it with that value.
 * Allocate and Fill drop the buffer and go back to that state, while SetPixel writes through Row,
 * so it always materializes. Full caches the fact that every 8-bit value is 255, which lets
 * FullyOpaque skip its scan.
 */
#include "imageio/mask.h"

#include <algorithm>

#include "imageio/types.h"

namespace pictavo {

void TImageMask::Allocate(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel) {
  bits_.Reset(0);
  // A zero side skips DimensionsAllowed; negative or refused sizes become 0 x 0, so HasPixels
  // stays false and nothing is ever allocated.
  const bool sane = width >= 0 && height >= 0 &&
                    (width == 0 || height == 0 || DimensionsAllowed(width, height));
  width_ = sane ? width : 0;
  height_ = sane ? height : 0;
  bitsPerPixel_ = bitsPerPixel;
  rowLength_ = bitsPerPixel == 1 ? std::int32_t(PaddedRowBytes(width_, 1)) : width_;
  uniform_ = true;
  uniformValue_ = 0;
  ResetBox();
  Full = false;
}

std::uint8_t* TImageMask::Materialized() const {
  if (uniform_) {
    uniform_ = false;
    if (HasPixels()) {
      bits_.Reset(ByteSize());
      if (uniformValue_) bits_.Fill(uniformValue_);
    }
  }
  return bits_.data();
}

void TImageMask::Fill(std::uint8_t value) {
  bits_.Reset(0);
  uniform_ = true;
  uniformValue_ = value;
  Full = bitsPerPixel_ != 8 || value == 255;
}

void TImageMask::Clear() {
  Fill(0);
  ResetBox();
}

std::uint8_t TImageMask::GetPixel(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || !HasPixels()) return 0;
  // A 1-bit uniform 255 yields the pixel's own bit (0x80 >> (x & 7)), not 1, which matches the
  // stored path below.
  if (uniform_) return bitsPerPixel_ == 1 ? std::uint8_t(uniformValue_ & (0x80 >> (x & 7))) : uniformValue_;
  const std::uint8_t* row = Row(y);
  if (bitsPerPixel_ == 1) return row[x >> 3] & (0x80 >> (x & 7));
  return row[x];
}

void TImageMask::SetPixel(std::int32_t x, std::int32_t y, std::uint8_t value) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || !HasPixels()) return;
  if (value != 0) {
    // X1 starts at kEmptyBox, so the first nonzero write sets the box to that one pixel.
    X1 = std::clamp(std::min(X1, x), 0, width_ - 1);
    Y1 = std::clamp(std::min(Y1, y), 0, height_ - 1);
    X2 = std::clamp(std::max(X2, x), 0, width_ - 1);
    Y2 = std::clamp(std::max(Y2, y), 0, height_ - 1);
  }
  // Full can only be lost here: writing one 255 says nothing about the other pixels.
  if (Full) Full = bitsPerPixel_ != 8 || value == 255;
  std::uint8_t* row = Row(y);
  if (bitsPerPixel_ == 1) {
    const std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
    row[x >> 3] = value ? std::uint8_t(row[x >> 3] | bit) : std::uint8_t(row[x >> 3] & ~bit);
  } else {
    row[x] = value;
  }
}

void TImageMask::CopyFrom(const TImageMask& other) {
  if (&other == this) return;
  width_ = other.width_;
  height_ = other.height_;
  bitsPerPixel_ = other.bitsPerPixel_;
  rowLength_ = other.rowLength_;
  bits_ = other.bits_;
  uniform_ = other.uniform_;
  uniformValue_ = other.uniformValue_;
  X1 = other.X1; Y1 = other.Y1; X2 = other.X2; Y2 = other.Y2;
  Full = other.Full;
}

void TImageMask::ResetOpaque(std::int32_t width, std::int32_t height) {
  Allocate(width, height, 8);
  Fill(255);
}

bool TImageMask::FullyOpaque() const {
  if (bitsPerPixel_ != 8) return true;
  if (Full) return true;
  if (uniform_) return uniformValue_ == 255 || !HasPixels();
  return std::all_of(bits_.data(), bits_.data() + bits_.size(), [](std::uint8_t v) { return v == 255; });
}

}  // namespace pictavo
