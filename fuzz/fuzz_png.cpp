// The PNG reader over arbitrary bytes as a viewer reads a file: the content test, the
// header alone, then the pixels with a mask and composed over the background (the two
// alpha paths), and the row source with and without a mask against the latter. The
// latter read is made again through libpng's row reader alone: the one-piece decode of the
// image data must agree with it in pixels, failure and reason.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <zlib.h>

#include "formats/png.h"
#include "formats/png_decoder.h"
#include "row_source_check.h"

namespace {

std::size_t ChunkLength(const std::vector<std::uint8_t>& png, std::size_t at) {
  return std::size_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
}

// Where each byte of the IDAT chunks' data lies in the file, in order.
std::vector<std::size_t> IdatOffsets(const std::vector<std::uint8_t>& png) {
  std::vector<std::size_t> offsets;
  for (std::size_t at = 8; at + 12 <= png.size() && ChunkLength(png, at) <= png.size() - at - 12;
       at += ChunkLength(png, at) + 12)
    if (std::equal(png.begin() + long(at) + 4, png.begin() + long(at) + 8, "IDAT"))
      for (std::size_t i = 0; i < ChunkLength(png, at); ++i) offsets.push_back(at + 8 + i);
  return offsets;
}

// The zlib stream's check value made right for what its deflate data inflate to.
void MakeAdlerRight(std::vector<std::uint8_t>& png) {
  const std::vector<std::size_t> offsets = IdatOffsets(png);
  if (offsets.size() < 6) return;
  std::vector<std::uint8_t> zlib;
  for (std::size_t at : offsets) zlib.push_back(png[at]);
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return;
  z.next_in = zlib.data() + 2;
  z.avail_in = uInt(zlib.size() - 2);
  uLong adler = adler32(0, nullptr, 0);
  std::vector<std::uint8_t> out(1 << 16);
  int status = Z_OK;
  for (std::size_t total = 0; status == Z_OK && total < (std::size_t(64) << 20);) {
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    status = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = out.size() - z.avail_out;
    adler = adler32(adler, out.data(), uInt(produced));
    total += produced;
  }
  const std::size_t end = zlib.size() - z.avail_in;
  inflateEnd(&z);
  if (status != Z_STREAM_END || end + 4 > zlib.size()) return;
  for (std::size_t i = 0; i < 4; ++i) png[offsets[end + i]] = std::uint8_t(adler >> (24 - 8 * i));
}

// Mutated data almost never keep their checks, and the one-piece decode leaves any file
// with a bad CRC or zlib check to libpng; half of the inputs get theirs made right so that
// it is exercised on every structure and stream the fuzzer finds.
std::vector<std::uint8_t> WithChecksMadeRight(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> png(data, data + size);
  MakeAdlerRight(png);
  for (std::size_t at = 8; at + 12 <= png.size() && ChunkLength(png, at) <= png.size() - at - 12;
       at += ChunkLength(png, at) + 12) {
    const std::size_t length = ChunkLength(png, at);
    const auto crc = std::uint32_t(crc32(0, png.data() + at + 4, uInt(length + 4)));
    for (int i = 0; i < 4; ++i) png[at + 8 + length + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
  }
  return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  using namespace pictavo;
  const bool fixChecks = size > 0 && (input[size - 1] & 4) != 0;
  const std::vector<std::uint8_t> fixed = fixChecks ? WithChecksMadeRight(input, size) : std::vector<std::uint8_t>();
  const std::uint8_t* data = fixChecks ? fixed.data() : input;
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
