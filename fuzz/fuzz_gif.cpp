// The GIF block reader with our decoder installed, as a viewer reads a file: the image
// count, then the header and the pixels (with a mask) of each of the first images, and
// the first image once more without a mask.
#include <algorithm>
#include <cstdint>

#include "formats/gif.h"
#include "formats/install.h"

namespace {

// Later images are read the same way; more of them add nothing but time.
constexpr std::int32_t kMaxImagesTried = 3;

void ReadImage(const std::uint8_t* data, std::size_t size, std::int32_t index, bool paramsOnly, bool withMask) {
  using namespace pictavo;
  TByteSpanStream stream(data, std::int64_t(size));
  TBitmap bitmap;
  TImageMask mask;
  TImageParams params;
  params.GifImageIndex = index;
  TLocalProgress progress;
  std::int32_t count = 0;
  ReadGifStream(stream, bitmap, count, withMask ? &mask : nullptr, paramsOnly, progress.Link, params);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pictavo;
  static const bool installed = (InstallLzwHooks(), true);
  (void)installed;
  TByteSpanStream stream(data, std::int64_t(size));
  const std::int32_t images = std::clamp(CountGifImages(stream), 1, kMaxImagesTried);
  for (std::int32_t index = 0; index < images; ++index) {
    ReadImage(data, size, index, true, false);
    ReadImage(data, size, index, false, true);
  }
  ReadImage(data, size, 0, false, false);
  return 0;
}
