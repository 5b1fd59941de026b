/*
 * Tests the bitmap's row layout, size limits and pixel-format conversion, the image mask's
 * bounding box, Full flag and 1-bit packing, and the quarter turns, flips and transpose of
 * raster_ops against their per-pixel definitions.
 */
#include <gtest/gtest.h>

#include "imageio/bitmap.h"
#include "imageio/mask.h"
#include "imageio/raster_ops.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

TEST(Bitmap, RowsArePaddedToFourBytes) {
  TBitmap rgb(5, 3, pxRgb24);
  // 5 RGB pixels take 15 bytes, padded to 16; below, 33 one-bit pixels need 5 bytes, padded to 8,
  // and RowStart steps by the padded length.
  EXPECT_EQ(rgb.RowBytes(), 16);
  TBitmap mono(33, 2, pxMono1);
  EXPECT_EQ(mono.RowBytes(), 8);
  EXPECT_EQ(mono.RowStart(1) - mono.RowStart(0), 8);
}

TEST(Bitmap, RefusesSizesBeyondTheLimits) {
  TBitmap b(4, 4);
  // Negative, a 2^20 x 2^20 request and one over kMaxImageDimension are each refused and leave the
  // width at 4; 0 x 0 is accepted and empties the bitmap.
  EXPECT_FALSE(b.SetSize(-1, 4));
  EXPECT_FALSE(b.SetSize(1 << 20, 1 << 20));
  EXPECT_FALSE(b.SetSize(kMaxImageDimension + 1, 1));
  EXPECT_EQ(b.Width(), 4);
  EXPECT_TRUE(b.SetSize(0, 0));
  EXPECT_TRUE(b.Empty());
}

TEST(Bitmap, FormatConversionKeepsBlackAndWhite) {
  TBitmap b(3, 1, pxRgb24);
  b.SetPixel(0, 0, {255, 255, 255});
  b.SetPixel(2, 0, {200, 200, 200});
  b.SetPixelFormat(pxMono1);
  // Pixels are white, black and 200 grey; the top three bits 101 show the grey became white and
  // the leftmost pixel sits in the highest bit.
  EXPECT_EQ(b.RowStart(0)[0] & 0xE0, 0xA0);
  b.SetPixelFormat(pxRgb24);
  // Back in RGB the two levels are exact black and white.
  EXPECT_EQ(b.GetPixel(1, 0), (TBgrTriple{0, 0, 0}));
  EXPECT_EQ(b.GetPixel(2, 0), (TBgrTriple{255, 255, 255}));
}

TEST(Mask, BoxAndFullRules) {
  TImageMask m;
  m.Allocate(10, 5, 8);
  // A fresh 10 x 5 mask with 8 bits per pixel is empty; Fill(255) sets Full, and setting any pixel
  // below 255 clears it.
  EXPECT_TRUE(m.IsEmpty());
  m.Fill(255);
  EXPECT_TRUE(m.Full);
  m.SetPixel(3, 2, 100);
  EXPECT_FALSE(m.Full);
  // After that set, X1 and X2 are 3 and Y2 is 2.
  EXPECT_EQ(m.X1, 3);
  EXPECT_EQ(m.Y2, 2);
  m.SetPixel(7, 4, 0);  // clearing never shrinks or grows the box
  EXPECT_EQ(m.X2, 3);
  m.SetPixel(20, 20, 5);  // outside: ignored
  EXPECT_EQ(m.X2, 3);
  // Reads outside the mask return 0.
  EXPECT_EQ(m.GetPixel(-1, 0), 0);

  TImageMask sel;
  sel.Allocate(9, 2, 1);
  // 9 one-bit pixels need 2 bytes, yet RowLength is 4: rows are padded to four bytes like bitmap
  // rows.
  EXPECT_EQ(sel.RowLength(), 4);
  sel.SetPixel(8, 1, 1);
  EXPECT_NE(sel.GetPixel(8, 1), 0);
  EXPECT_EQ(sel.GetPixel(7, 1), 0);
  sel.Clear();
  EXPECT_TRUE(sel.IsEmpty());
  EXPECT_EQ(sel.GetPixel(8, 1), 0);
}

// Turning by quarter turns agrees with an independent per-pixel definition, for both
// formats and odd sizes (rows shorter and longer than the flips' blocks of pixels).
TEST(RasterOps, QuarterTurnsAndFlipsMatchTheirDefinition) {
  for (const auto& [width, height] : {std::pair{7, 5}, std::pair{1, 3}, std::pair{10, 2}, std::pair{11, 2},
                                     std::pair{12, 3}, std::pair{31, 4}, std::pair{64, 2}, std::pair{13, 17},
                                     std::pair{9, 70}, std::pair{70, 9}}) {
    for (TPixelFormat fmt : {pxRgb24, pxMono1}) {
      TBitmap src = test::PatternBitmap(width, height);
      src.SetPixelFormat(fmt);
      // w and h are read after the conversion rather than taken from the pair.
      const std::int32_t w = src.Width(), h = src.Height();
      TBitmap ccw = src;
      RotateQuarterTurns(ccw, 1);
      TBitmap cw = src;
      RotateQuarterTurns(cw, -1);
      TBitmap half = src;
      RotateQuarterTurns(half, 2);
      TBitmap fh = src;
      FlipHorizontal(fh);
      TBitmap fv = src;
      FlipVertical(fv);
      TBitmap tr = src;
      Transpose(tr);
      ASSERT_EQ(ccw.Width(), h);
      ASSERT_EQ(ccw.Height(), w);
      for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
          const TBgrTriple p = src.GetPixel(x, y);
          // A counter-clockwise turn sends (x, y) to column y, row w - 1 - x; in a 7 x 5 image,
          // (0, 0) lands at (0, 6), the bottom-left.
          EXPECT_EQ(ccw.GetPixel(y, w - 1 - x), p);
          EXPECT_EQ(cw.GetPixel(h - 1 - y, x), p);
          EXPECT_EQ(half.GetPixel(w - 1 - x, h - 1 - y), p);
          EXPECT_EQ(fh.GetPixel(w - 1 - x, y), p);
          EXPECT_EQ(fv.GetPixel(x, h - 1 - y), p);
          EXPECT_EQ(tr.GetPixel(y, x), p);
        }
      TBitmap four = src;
      RotateQuarterTurns(four, 4);
      // Four quarter turns must give back the source exactly.
      EXPECT_EQ(four, src);
    }
  }
}

}  // namespace
}  // namespace pictavo
