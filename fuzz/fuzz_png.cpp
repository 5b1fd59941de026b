// The PNG reader over arbitrary bytes, with and without a mask (the two alpha paths).
#include <cstdint>

#include "formats/png.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pictavo;
  for (bool withMask : {false, true}) {
    TByteSpanStream stream(data, std::int64_t(size));
    TBitmap bitmap;
    TImageMask mask;
    TImageParams params;
    TLocalProgress progress;
    ReadPngStream(stream, bitmap, params, withMask ? &mask : nullptr, false, progress.Link);
  }
  return 0;
}
