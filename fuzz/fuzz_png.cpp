// The PNG reader over arbitrary bytes as a viewer reads a file: the content test, the
// header alone, then the pixels with a mask and composed over the background (the two
// alpha paths), and the row source with and without a mask against the latter.
#include <cstdint>

#include "formats/png.h"
#include "row_source_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pictavo;
  {
    TByteSpanStream stream(data, std::int64_t(size));
    IsPngStream(stream);
  }
  TBitmap composed;
  bool composedRead = false;
  for (int pass = 0; pass < 3; ++pass) {
    const bool paramsOnly = pass == 0, withMask = pass == 1;
    TByteSpanStream stream(data, std::int64_t(size));
    TBitmap bitmap;
    TImageMask mask;
    TImageParams params;
    TLocalProgress progress;
    ReadPngStream(stream, bitmap, params, withMask ? &mask : nullptr, paramsOnly, progress.Link);
    if (pass == 2) {
      composed = std::move(bitmap);
      composedRead = !progress.Aborted;
    }
  }
  for (const bool withMask : {false, true}) {
    TImageMask mask;
    TImageParams params;
    auto open = [&](TStream& s, TIOProgress& link) { return OpenPngRowSource(s, params, withMask ? &mask : nullptr, link); };
    fuzz::ReadRowsThrough(open, data, size, size > 0 ? data[size - 1] % 4 : 0,
                          composedRead && !withMask ? &composed : nullptr);
  }
  return 0;
}
