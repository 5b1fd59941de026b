// The GIF block reader with our decoder installed, as a viewer reads a file: the header of
// the first three images, then each of them with a mask, and the first without one.
#include <cstdint>

#include "formats/gif.h"
#include "formats/install.h"

namespace {

struct TGifRead {
  std::int32_t Index;
  bool ParamsOnly, WithMask;
};

constexpr TGifRead kReads[] = {{0, true, false}, {1, true, false}, {2, true, false}, {0, false, true},
                               {1, false, true}, {2, false, true}, {0, false, false}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pictavo;
  static const bool installed = (InstallLzwHooks(), true);
  (void)installed;
  for (const TGifRead& read : kReads) {
    TByteSpanStream stream(data, std::int64_t(size));
    TBitmap bitmap;
    TImageMask mask;
    TImageParams params;
    params.GifImageIndex = read.Index;
    TLocalProgress progress;
    std::int32_t count = 0;
    ReadGifStream(stream, bitmap, count, read.WithMask ? &mask : nullptr, read.ParamsOnly, progress.Link, params);
  }
  return 0;
}
