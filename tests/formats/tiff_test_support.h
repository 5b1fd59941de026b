#pragma once
// Shared steps of the TIFF tests: reading a file through the reader, and comparing a
// decoded bitmap with what an outside tool decoded.
#include <gtest/gtest.h>

#include <string>

#include "formats/tiff.h"
#include "imageio/stream.h"
#include "support/test_support.h"

namespace pictavo::test {

struct TTiffRead {
  TBitmap Bitmap;
  TImageParams Params;
  TImageMask Mask;
  TLocalProgress Progress;
  std::int32_t Count = 0;
};

inline void ReadTiff(const std::string& path, TTiffRead& r, bool withMask = false) {
  TFileStream file(path, TFileStream::fmOpenRead);
  ReadTiffStream(r.Bitmap, file, r.Count, withMask ? &r.Mask : nullptr, false, r.Progress.Link, &r.Params);
}

inline void ReadTiffBytes(const std::vector<std::uint8_t>& bytes, TTiffRead& r, bool withMask = false) {
  TMemoryStream stream(bytes);
  ReadTiffStream(r.Bitmap, stream, r.Count, withMask ? &r.Mask : nullptr, false, r.Progress.Link, &r.Params);
}

// The first image of a file as ImageMagick decodes it, as 8-bit RGB.
inline TBitmap ToolDecode(const std::string& path) {
  const std::string ppm = path + ".ref.ppm";
  EXPECT_EQ(Run("convert " + ShellQuote(path + "[0]") + " -depth 8 " + ShellQuote("ppm:" + ppm) + " 2>/dev/null"), 0);
  TBitmap out;
  EXPECT_TRUE(ReadPpm(ppm, out));
  return out;
}

// Number of pixels whose channels differ by more than `tolerance`.
inline std::int64_t DifferingPixels(const TBitmap& a, const TBitmap& b, int tolerance = 0) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  std::int64_t n = 0;
  for (std::int32_t y = 0; y < a.Height(); ++y)
    for (std::int32_t x = 0; x < a.Width(); ++x) {
      const TBgrTriple p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      if (std::abs(p.Red - q.Red) > tolerance || std::abs(p.Green - q.Green) > tolerance ||
          std::abs(p.Blue - q.Blue) > tolerance)
        ++n;
    }
  return n;
}

}  // namespace pictavo::test
