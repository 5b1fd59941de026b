/*
 * Tests the region helpers: bit-level copies, rectangle copies clamped to the source,
 * mask-weighted merging, and how TImageProc limits an operation to the selection. Each case is
 * checked against a plain reference: a bit-by-bit model, direct pixel reads or a hand-computed
 * blend. Several cases use boxes or masks that no longer fit the bitmaps, to check that nothing
 * outside either bitmap is written.
 */
#include <gtest/gtest.h>

#include "processing/image_proc.h"
#include "processing/region.h"
#include "selection_support.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using test::PatternBitmap;

// Reads bit i with the most significant bit of each byte first: bit 0 is 0x80 of byte 0, and bit 9
// is 0x40 of byte 1.
bool Bit(const std::uint8_t* p, std::int64_t i) { return p[i >> 3] & (0x80 >> (i & 7)); }

TEST(Region, CopyBitsMatchesABitByBitCopy) {
  struct Case {
    std::int64_t destBit, count, sourceBit;
  };
  const std::uint8_t source[8] = {0xA5, 0x3C, 0xF0, 0x0F, 0x81, 0x7E, 0x55, 0xC3};
  // The cases cover whole bytes, partial tails, unaligned destination and source starts, a one-bit
  // copy of the last source bit, and a zero count that must change nothing.
  for (const Case c : {Case{0, 64, 0}, Case{0, 21, 0}, Case{3, 17, 0}, Case{0, 17, 5}, Case{7, 40, 9}, Case{8, 16, 16},
                       Case{1, 1, 63}, Case{5, 0, 2}}) {
    // Nine bytes of 0x5A, one more than the source, so the bits around the copied range can be
    // checked as unchanged up to bit 71.
    std::uint8_t dest[9];
    std::fill(std::begin(dest), std::end(dest), 0x5A);
    std::uint8_t before[9];
    std::copy(std::begin(dest), std::end(dest), before);
    CopyBits(dest, source, c.destBit, c.count, c.sourceBit);
    for (std::int64_t i = 0; i < 72; ++i) {
      const bool inside = i >= c.destBit && i < c.destBit + c.count;
      // Inside the range, destination bit i takes source bit sourceBit + (i - destBit), and
      // outside it keeps its former value.
      const bool want = inside ? Bit(source, c.sourceBit + i - c.destBit) : Bit(before, i);
      ASSERT_EQ(Bit(dest, i), want) << "bit " << i << " of case " << c.destBit << "," << c.count << "," << c.sourceBit;
    }
  }
}

TEST(Region, CopyRegionTakesTheRectangleAndClampsIt) {
  // Runs for both 24-bit and 1-bit sources, and the copy must keep the source's format.
  for (TPixelFormat fmt : {pxRgb24, pxMono1}) {
    TBitmap src = PatternBitmap(13, 7, 2);
    src.SetPixelFormat(fmt);
    TBitmap part;
    // The far corner is exclusive: columns 3..12 and rows 2..6 give 9x4.
    CopyRegion(src, part, 3, 2, 12, 6);
    ASSERT_EQ(part.Width(), 9);
    ASSERT_EQ(part.Height(), 4);
    EXPECT_EQ(part.PixelFormat(), fmt);
    for (std::int32_t y = 0; y < 4; ++y)
      for (std::int32_t x = 0; x < 9; ++x) ASSERT_EQ(part.GetPixel(x, y), src.GetPixel(x + 3, y + 2));
    // Starting at (5,1) and running to the edge of the 13x7 source gives 8x6.
    CopyRegion(src, part, 5, 1, 0, 0);  // 0 means up to the edge
    EXPECT_EQ(part.Width(), 8);
    EXPECT_EQ(part.Height(), 6);
    // Negative corners and far ends beyond the source clamp to the whole 13x7 bitmap.
    CopyRegion(src, part, -4, -2, 40, 30);  // a stale box reaching outside
    EXPECT_EQ(part, src);
  }
}

TEST(Region, MergeThroughMaskBlendsByTheMaskByte) {
  struct Case {
    std::uint8_t d, s, v, want;
  };
  // The expected values pin down the blend. d=200, s=100, v=128 gives 150, and v=0 leaves the
  // destination unchanged. v=255 moving 0 toward 255 gives 254, not 255, and v=1 moving 10 toward
  // 0 gives 9.
  for (const Case c : {Case{200, 100, 128, 150}, Case{0, 255, 255, 254}, Case{10, 0, 1, 9}, Case{10, 0, 0, 10},
                       Case{37, 99, 255, 98}}) {
    TBitmap dest(1, 1), source(1, 1);
    dest.SetPixel(0, 0, {c.d, c.d, c.d});
    source.SetPixel(0, 0, {c.s, c.s, c.s});
    TImageMask mask;
    mask.Allocate(1, 1, 8);
    mask.SetPixel(0, 0, 1);  // sets the box
    mask.SetPixel(0, 0, c.v);
    MergeThroughMask(mask, dest, source, false, false);
    EXPECT_EQ(dest.GetPixel(0, 0).Red, c.want) << int(c.d) << " " << int(c.s) << " " << int(c.v);
  }
}

TEST(Region, MergeThroughMaskStaysInsideBothBitmaps) {
  // A mask from before a size change: its box lies partly outside both bitmaps.
  TImageMask mask;
  // A fully set 50x40 1-bit mask, larger than both bitmaps.
  mask.Allocate(50, 40, 1);
  for (std::int32_t y = 0; y < 40; ++y)
    for (std::int32_t x = 0; x < 50; ++x) mask.SetPixel(x, y, 1);
  // The source is narrower (6) and taller (30) than the 10x8 destination, so only columns 0..5 of
  // the destination turn white.
  TBitmap dest = PatternBitmap(10, 8), source(6, 30);
  source.Fill(clWhite);
  MergeThroughMask(mask, dest, source, false, false);
  for (std::int32_t y = 0; y < 8; ++y)
    for (std::int32_t x = 0; x < 10; ++x)
      EXPECT_EQ(dest.GetPixel(x, y), x < 6 ? (TBgrTriple{255, 255, 255}) : PatternBitmap(10, 8).GetPixel(x, y));
  mask.X1 = -5;  // a damaged box is cut down too
  mask.Y1 = -7;
  MergeThroughMask(mask, dest, source, true, true);
  TBitmap mono(10, 8, pxMono1);
  MergeThroughMask(mask, mono, source, false, false);  // different formats: nothing
  // The 1-bit destination must come out identical to a fresh one.
  EXPECT_EQ(mono, TBitmap(10, 8, pxMono1));
}

// With no selection, GetSelectionBounds returns false and still fills in the whole image as the
// box.
TEST(Region, SelectionBoundsAndStaleMasks) {
  THeadlessView view;
  view.Image() = PatternBitmap(20, 10);
  TImageProc proc;
  proc.SetAttachedView(&view);
  TSelectionBounds sel;
  EXPECT_FALSE(proc.GetSelectionBounds(sel));
  EXPECT_EQ(sel.Box(), (TRect{0, 0, 20, 10}));

  // An ellipse at (4,2) sized 7x5 gives the box (4,2)-(11,7), with an exclusive far corner, and
  // points the bounds at the view's own selection mask.
  test::SelectEllipse(view, 4, 2, 7, 5);
  ASSERT_TRUE(proc.GetSelectionBounds(sel));
  EXPECT_EQ(sel.Box(), (TRect{4, 2, 11, 7}));
  EXPECT_EQ(sel.Mask, &view.SelectionMask());

  // The image changed size behind the view's back: the old mask must not be used.
  view.Image() = PatternBitmap(8, 3);
  // A mask whose size no longer matches the image gives false, a null mask and the whole 8x3 image
  // as the box.
  EXPECT_FALSE(proc.GetSelectionBounds(sel));
  EXPECT_EQ(sel.Mask, nullptr);
  EXPECT_EQ(sel.Box(), (TRect{0, 0, 8, 3}));
  proc.ToGrayscale();  // whole image, no stray writes
  const TBgrTriple p = view.Image().GetPixel(7, 2);
  EXPECT_TRUE(p.Red == p.Green && p.Green == p.Blue);
}

// MakeNegative must change exactly the pixels that InEllipse reports inside the ellipse selected
// with the same arguments, and no others.
TEST(Region, OperationsChangeOnlyTheSelectedShape) {
  THeadlessView view;
  view.Image() = PatternBitmap(24, 18);
  const TBitmap original = view.Image();
  test::SelectEllipse(view, 5, 3, 13, 11);
  TImageProc proc;
  proc.SetAttachedView(&view);
  proc.MakeNegative();
  for (std::int32_t y = 0; y < 18; ++y)
    for (std::int32_t x = 0; x < 24; ++x) {
      TBgrTriple want = original.GetPixel(x, y);
      if (test::InEllipse(x, y, 5, 3, 13, 11))
        want = {std::uint8_t(255 - want.Blue), std::uint8_t(255 - want.Green), std::uint8_t(255 - want.Red)};
      ASSERT_EQ(view.Image().GetPixel(x, y), want) << x << "," << y;
    }
}

}  // namespace
}  // namespace pictavo
