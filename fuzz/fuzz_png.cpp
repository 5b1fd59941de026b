// The PNG reader over arbitrary bytes as a viewer reads a file: the content test, the
// header alone, then the pixels with a mask and composed over the background (the two
// alpha paths).
#include <cstdint>

#include "formats/png.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pictavo;
  {
    TByteSpanStream stream(data, std::int64_t(size));
    IsPngStream(stream);
  }
  for (int pass = 0; pass < 3; ++pass) {
    const bool paramsOnly = pass == 0, withMask = pass == 1;
    TByteSpanStream stream(data, std::int64_t(size));
    TBitmap bitmap;
    TImageMask mask;
    TImageParams params;
    TLocalProgress progress;
    ReadPngStream(stream, bitmap, params, withMask ? &mask : nullptr, paramsOnly, progress.Link);
  }
  return 0;
}
