#pragma once
// One scanned image as a source holds it until the application has transferred it:
// rows top-down, unpadded, 1 bit (set bit white), 8 bits gray or 24 bits R,G,B.
#include <cstdint>
#include <vector>

#include "platform/twain/twain_types.h"

namespace pictavo::twain {

struct TScannedPage {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  int BitsPerPixel = 24;
  std::size_t RowBytes = 0;
  std::vector<std::uint8_t> Pixels;
  double XResolution = 75;
  double YResolution = 75;

  // Sizes the page (zero-filled); false for sizes that are not real or exceed 2^28
  // pixels.
  bool Allocate(std::int32_t width, std::int32_t height, int bitsPerPixel);
  std::uint8_t* Row(std::int32_t y) { return Pixels.data() + std::size_t(y) * RowBytes; }
  const std::uint8_t* Row(std::int32_t y) const { return Pixels.data() + std::size_t(y) * RowBytes; }

  TW_IMAGEINFO Info() const;
  // The page as a packed bottom-up device-independent bitmap in a new memory block:
  // 24 bits B,G,R, or 8 or 1 bits with a gray palette; nullptr when out of memory.
  TW_HANDLE ToDib() const;
};

constexpr std::int64_t kMaxPagePixels = std::int64_t(1) << 28;

}  // namespace pictavo::twain
