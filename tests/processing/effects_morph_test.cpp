/*
 * Checks MorphFilter against ReferencePass, a plain per-pixel scan that picks the brightest or
 * darkest neighbour by gray value and copies that neighbour's whole colour. Maximum and minimum
 * run one pass. Opening runs minimum then maximum, and closing runs maximum then minimum, each
 * pass reading a snapshot of the previous result. Further tests cover a dot growing and shrinking,
 * arguments that must change nothing, clipping of oversized sizes and rectangles, and progress
 * over both passes.
 */
#include <gtest/gtest.h>

#include <limits>

#include "processing/effects/morph.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

// One pass written as the neighbour scan it is defined by: row by row, strict
// comparisons, the pixel itself chosen first with reference 0 (255 for the minimum).
void ReferencePass(TBitmap& bmp, std::int32_t size, bool maximum, const TRect& r) {
  // Reads come from this snapshot, so pixels already written in this pass never feed later ones.
  const TBitmap src = bmp;
  auto gray = [&](std::int32_t x, std::int32_t y) {
    const TBgrTriple p = src.GetPixel(x, y);
    return GrayValue(p.Red, p.Green, p.Blue);
  };
  for (std::int32_t y = r.Top; y < r.Bottom; ++y)
    for (std::int32_t x = r.Left; x < r.Right; ++x) {
      int best = maximum ? 0 : 255;
      std::int32_t bx = x, by = y;
      for (std::int32_t dy = -size; dy <= size; ++dy)
        for (std::int32_t dx = -size; dx <= size; ++dx) {
          // Neighbours outside r are clamped to its nearest edge pixel, so edges repeat and
          // nothing outside the rectangle is read.
          const std::int32_t yy = std::clamp(y + dy, r.Top, r.Bottom - 1), xx = std::clamp(x + dx, r.Left, r.Right - 1);
          const int g = gray(xx, yy);
          // The strict comparison keeps the first best pixel met in row-major order, so a tie
          // never replaces it.
          if (maximum ? g > best : g < best) best = g, bx = xx, by = yy;
        }
      bmp.SetPixel(x, y, src.GetPixel(bx, by));
    }
}

TEST(MorphFilter, MatchesTheNeighbourScanForEveryKind) {
  // Few distinct gray levels make ties frequent, which is where the scan order shows.
  TBitmap source = test::PatternBitmap(19, 14, 11);
  for (std::int32_t y = 0; y < 14; ++y)
    for (std::int32_t x = 0; x < 19; ++x) {
      TBgrTriple p = source.GetPixel(x, y);
      // Keeping two bits of red, four of green and two of blue makes many pixels share a gray
      // level.
      p.Red &= 0xC0, p.Green &= 0xC3, p.Blue &= 0x30;
      source.SetPixel(x, y, p);
    }
  for (std::int32_t kind : {mkMaximum, mkMinimum, mkOpening, mkClosing})
    for (std::int32_t size : {1, 2, 3})
      for (const TRect& r : {WholeImage(source), TRect{4, 3, 15, 10}}) {
        TBitmap bmp = source, expected = source;
        MorphFilter(bmp, size, kind, r);
        // Closing starts with the maximum pass and opening with the minimum pass.
        const bool firstMax = kind == mkMaximum || kind == mkClosing;
        ReferencePass(expected, size, firstMax, r);
        // Opening and closing add a second pass of the opposite kind over the first pass's output.
        if (kind >= mkOpening) ReferencePass(expected, size, !firstMax, r);
        ASSERT_EQ(bmp, expected) << "kind " << kind << " size " << size << " left " << r.Left;
      }
}

TEST(MorphFilter, GrowsAndShrinksASinglePixel) {
  TBitmap dot(7, 7);
  dot.SetPixel(3, 3, {255, 255, 255});
  TBitmap grown = dot;
  // A size-1 maximum spreads the white dot to the 3 × 3 square around it.
  MorphFilter(grown, 1, mkMaximum, WholeImage(grown));
  for (std::int32_t y = 0; y < 7; ++y)
    for (std::int32_t x = 0; x < 7; ++x)
      ASSERT_EQ(grown.GetPixel(x, y).Red, (std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1) ? 255 : 0) << x << "," << y;
  TBitmap opened = dot;
  // Opening erases a feature smaller than its window: the minimum removes the dot, and the maximum
  // then has nothing to spread.
  MorphFilter(opened, 1, mkOpening, WholeImage(opened));
  EXPECT_EQ(opened, TBitmap(7, 7));
  // A minimum on the 3 × 3 square shrinks it back to the single dot.
  MorphFilter(grown, 1, mkMinimum, WholeImage(grown));
  EXPECT_EQ(grown, dot);
}

TEST(MorphFilter, SizeZeroUnknownKindsAndHostileArgumentsChangeNothing) {
  const TBitmap source = test::PatternBitmap(9, 6);
  // A size of zero or below, including the most negative int, and kinds outside the four known
  // ones all leave the image as it was.
  for (auto [size, kind] : {std::pair{0, 0}, std::pair{-5, 1}, std::pair{1, 4}, std::pair{1, -1},
                            std::pair{std::numeric_limits<std::int32_t>::min(), 2}}) {
    TBitmap bmp = source;
    MorphFilter(bmp, size, kind, WholeImage(bmp));
    EXPECT_EQ(bmp, source) << size << " " << kind;
  }
  TBitmap bmp = source, expected = source;
  // On a 9 × 6 image a reach of 9 already covers every pixel from every position, so the largest
  // size must match size 9, and the rectangle is clipped to the image.
  MorphFilter(bmp, std::numeric_limits<std::int32_t>::max(), mkMaximum, {-10, -10, 100, 100});
  ReferencePass(expected, 9, true, WholeImage(expected));
  EXPECT_EQ(bmp, expected);
  TBitmap empty, mono(4, 4, pxMono1);
  // An empty bitmap and a 1-bit bitmap are passed over without change.
  MorphFilter(empty, 1, mkMaximum, {0, 0, 3, 3});
  MorphFilter(mono, 1, mkMaximum, WholeImage(mono));
  EXPECT_EQ(mono, TBitmap(4, 4, pxMono1));
}

TEST(MorphFilter, ReportsProgressOverBothPasses) {
  TBitmap bmp = test::PatternBitmap(5, 3);
  std::vector<int> reports;
  // Closing on a 5 × 3 image runs two passes of three rows with one report per row, and the count
  // keeps rising past 100 to 120.
  MorphFilter(bmp, 1, mkClosing, WholeImage(bmp), {[&](void*, int p) { reports.push_back(p); }, nullptr});
  // h = 100 / 2.5 / 2 = 20 per row over six rows.
  EXPECT_EQ(reports, (std::vector<int>{20, 40, 60, 80, 100, 120}));
}

}  // namespace
}  // namespace pictavo
