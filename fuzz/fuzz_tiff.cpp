// The TIFF reader over arbitrary bytes: the first byte picks the image index and whether
// an alpha mask is attached; the rest is the file.
#include <cstdint>
#include <cstdlib>

#include "formats/install.h"
#include "formats/tiff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = (pictavo::InstallTiffLzwHooks(), true);
  (void)installed;
  if (size < 1) return 0;
  pictavo::TByteSpanStream stream(data + 1, std::int64_t(size - 1));
  pictavo::TBitmap bitmap;
  pictavo::TImageParams params;
  params.TiffImageIndex = data[0] & 3;
  pictavo::TImageMask mask;
  pictavo::TLocalProgress progress;
  std::int32_t count = 0;
  pictavo::ReadTiffStream(bitmap, stream, count, (data[0] & 4) ? &mask : nullptr, false, progress.Link, &params);
  if (count < 0) std::abort();
  return 0;
}
