/*
 * Test helpers: MarkerSegments walks the segments after SOI up to the first SOS, InsertSegment
 * splices a segment into a copy of the bytes, and TJpegHarness installs the codecs and aims its
 * I/O component at its own bitmap.
 */
#include "jpeg_test_support.h"

#include "formats/install.h"

namespace pictavo::test {

std::vector<TMarkerSegment> MarkerSegments(const std::vector<std::uint8_t>& jpeg) {
  std::vector<TMarkerSegment> out;
  // Offset 2 skips the SOI marker.
  std::size_t i = 2;
  while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
    // The length is big-endian and counts its own two bytes, so 0x00 0x10 gives 16 and a 14-byte
    // payload.
    const std::size_t length = std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
    // A bad length ends the walk, and the segments read so far are returned.
    if (length < 2 || i + 2 + length > jpeg.size()) break;
    out.push_back({jpeg[i + 1], {jpeg.begin() + std::ptrdiff_t(i + 4), jpeg.begin() + std::ptrdiff_t(i + 2 + length)}});
    i += 2 + length;
  }
  return out;
}

std::vector<std::uint8_t> InsertSegment(const std::vector<std::uint8_t>& jpeg, std::uint8_t code,
                                        const std::vector<std::uint8_t>& payload, std::size_t at) {
  const std::size_t length = payload.size() + 2;
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(at));
  const std::uint8_t head[4] = {0xFF, code, std::uint8_t(length >> 8), std::uint8_t(length)};
  out.insert(out.end(), head, head + 4);
  out.insert(out.end(), payload.begin(), payload.end());
  out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(at), jpeg.end());
  return out;
}

TJpegHarness::TJpegHarness() {
  InstallFormatCodecs();
  IO.SetTargetBitmap(&Bitmap);
}

}  // namespace pictavo::test
