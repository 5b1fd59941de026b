// The GIF block reader with our decoder installed, for the first and the second image.
#include <cstdint>

#include "formats/gif.h"
#include "formats/install.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pictavo;
  static const bool installed = (InstallLzwHooks(), true);
  (void)installed;
  for (std::int32_t index : {0, 1}) {
    TByteSpanStream stream(data, std::int64_t(size));
    TBitmap bitmap;
    TImageMask mask;
    TImageParams params;
    params.GifImageIndex = index;
    TLocalProgress progress;
    std::int32_t count = 0;
    ReadGifStream(stream, bitmap, count, &mask, false, progress.Link, params);
  }
  return 0;
}
