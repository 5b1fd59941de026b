// The PNG reader over arbitrary bytes as a viewer reads a file: the content test, the
// header alone, then the pixels with a mask and composed over the background (the two
// alpha paths), and the row source with and without a mask against the latter. The
// latter read is made again through libpng's row reader alone: the one-piece decode of the
// image data must agree with it in pixels, failure and reason.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <zlib.h>

#include "formats/png.h"
#include "formats/png_decoder.h"
#include "row_source_check.h"

namespace {

// Mutated chunks almost never keep their CRCs, and the one-piece decode leaves any file
// with a bad CRC to libpng; half of the inputs get theirs made right so that it is
// exercised on every structure the fuzzer finds.
std::vector<std::uint8_t> WithCrcsMadeRight(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> png(data, data + size);
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = std::size_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (length > png.size() - at - 12) break;
    const auto crc = std::uint32_t(crc32(0, png.data() + at + 4, uInt(length + 4)));
    for (int i = 0; i < 4; ++i) png[at + 8 + length + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
    at += length + 12;
  }
  return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  using namespace pictavo;
  const bool fixCrcs = size > 0 && (input[size - 1] & 4) != 0;
  const std::vector<std::uint8_t> fixed = fixCrcs ? WithCrcsMadeRight(input, size) : std::vector<std::uint8_t>();
  const std::uint8_t* data = fixCrcs ? fixed.data() : input;
  {
    TByteSpanStream stream(data, std::int64_t(size));
    IsPngStream(stream);
  }
  TBitmap composed;
  bool composedRead = false;
  std::string composedReason;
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
      composedReason = progress.Reason;
    }
  }
  {
    SetPngDirectDecoding(false);
    TByteSpanStream stream(data, std::int64_t(size));
    TBitmap bitmap;
    TImageParams params;
    TLocalProgress progress;
    ReadPngStream(stream, bitmap, params, nullptr, false, progress.Link);
    SetPngDirectDecoding(true);
    if (progress.Aborted == composedRead || progress.Reason != composedReason || !(bitmap == composed)) std::abort();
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
