#pragma once
// Shared by the JPEG tests: loading and saving through the I/O component, and walking
// the marker segments of a JPEG file.
#include <cstdint>
#include <string>
#include <vector>

#include "imageio/image_io.h"

namespace pictavo::test {

struct TMarkerSegment {
  std::uint8_t Code;
  std::vector<std::uint8_t> Payload;
};

// The marker segments between SOI and the first SOS, in file order.
std::vector<TMarkerSegment> MarkerSegments(const std::vector<std::uint8_t>& jpeg);
// The bytes with a segment inserted at an offset (right after SOI by default).
std::vector<std::uint8_t> InsertSegment(const std::vector<std::uint8_t>& jpeg, std::uint8_t code,
                                        const std::vector<std::uint8_t>& payload, std::size_t at = 2);

// An I/O component working on its own bitmap, codecs installed.
struct TJpegHarness {
  TJpegHarness();
  TBitmap Bitmap;
  TImageIO IO;
};

}  // namespace pictavo::test
