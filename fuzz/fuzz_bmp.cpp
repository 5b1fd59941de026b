// The bitmap reader over arbitrary bytes, in header-only and full mode; whatever it
// decodes must also survive being written back at the depth the file had.
#include <cstdint>
#include <cstdlib>

#include "formats/bmp.h"
#include "formats/install.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pictavo;
  static const bool installed = (InstallFormatCodecs(), true);
  (void)installed;
  for (bool paramsOnly : {true, false}) {
    TByteSpanStream stream(data, std::int64_t(size));
    TBitmap bitmap;
    TImageParams params;
    TImageMask mask;
    TLocalProgress progress;
    ReadBmpStream(stream, bitmap, 0, paramsOnly, progress.Link, params, &mask);
    if (paramsOnly || progress.Aborted || bitmap.Empty()) continue;
    if (std::int64_t(bitmap.Width()) * bitmap.Height() > 512) continue;
    TMemoryStream out;
    TLocalProgress writing;
    params.BmpCompression = 1;
    WriteBmpStream(out, bitmap, params, writing.Link);
    if (writing.Aborted) std::abort();
  }
  return 0;
}
