// Clipboard pictures come from other programs (and scanners): DibToBitmap must refuse
// anything malformed without reading outside the block or allocating absurd sizes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "processing/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pictavo::TBitmap bitmap;
  if (pictavo::DibToBitmap(std::span<const std::uint8_t>(data, size), bitmap) != 0) {
    // What was read must survive the way back out.
    const pictavo::TDibBytes again = pictavo::BitmapToClipboardDib(bitmap, 0, 0, 0, 0);
    (void)again;
  }
  return 0;
}
