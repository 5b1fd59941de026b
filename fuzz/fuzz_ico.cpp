// The icon reader over arbitrary bytes, with and without an alpha mask.
#include <cstdint>

#include "formats/ico.h"
#include "formats/install.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pictavo;
  static const bool installed = (InstallFormatCodecs(), true);
  (void)installed;
  for (bool paramsOnly : {true, false}) {
    TByteSpanStream stream(data, std::int64_t(size));
    IsIcoStream(stream);
    TBitmap bitmap;
    TImageParams params;
    TImageMask mask;
    TLocalProgress progress;
    params.IcoImageIndex = size > 0 ? data[size - 1] % 4 : 0;
    ReadIcoStream(stream, bitmap, params, paramsOnly ? nullptr : &mask, progress.Link, paramsOnly);
  }
  return 0;
}
