/*
 * Tests the bump map, lens and wave distortions on 24-bit bitmaps. Each effect gets parameters
 * that should change nothing, and a case whose output can be worked out by hand. It also gets
 * int32 extremes from kMin and kMax, NaN or infinite values, 1-bit images and empty bitmaps, which
 * must all let the call finish. Where checked, 1-bit images must come back unchanged. Progress
 * callbacks are recorded to check how often and with what values the lens and the wave report.
 */
#include <gtest/gtest.h>

#include <limits>

#include "processing/effects/distortions.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(BumpMap, SourcePercentDecidesBetweenImageAndLight) {
  const TBitmap source = test::PatternBitmap(20, 16);
  TBitmap bmp = source;
  // A last value of 100 keeps the source exactly, while 0 leaves only the light.
  BumpMap(bmp, {10, 8, 10, 8, clWhite, 100}, WholeImage(bmp));
  EXPECT_EQ(bmp, source);

  TBitmap flat(21, 21);
  flat.Fill(RgbColor(60, 60, 60));
  BumpMap(flat, {10, 10, 10, 10, RgbColor(255, 128, 0), 0}, WholeImage(flat));
  // The light colour is stored blue first, so RgbColor(255,128,0) reads {0,128,255}.
  EXPECT_EQ(flat.GetPixel(10, 10), (TBgrTriple{0, 128, 255}));
  EXPECT_LE(flat.GetPixel(0, 10).Red, 2);  // a full light width away: nearly dark
}

TEST(BumpMap, ZeroLightSizeHostileValuesAndOtherFormatsChangeNothingUnsafe) {
  const TBitmap source = test::PatternBitmap(12, 9);
  TBitmap bmp = source;
  // A light width or height of 0 changes nothing. The extreme calls after it only have to return.
  BumpMap(bmp, {5, 5, 0, 10, clWhite, 0}, WholeImage(bmp));
  BumpMap(bmp, {5, 5, 10, 0, clWhite, 0}, WholeImage(bmp));
  EXPECT_EQ(bmp, source);
  BumpMap(bmp, {kMax, kMin, -1, 1, clWhite, kMin}, WholeImage(bmp));
  BumpMap(bmp, {kMin, kMax, kMin, kMax, clWhite, kMax}, {kMin, kMin, kMax, kMax});
  TBitmap mono(8, 8, pxMono1), empty;
  BumpMap(mono, {4, 4, 4, 4, clWhite, 0}, WholeImage(mono));
  EXPECT_EQ(mono, TBitmap(8, 8, pxMono1));
  BumpMap(empty, {4, 4, 4, 4, clWhite, 0}, {0, 0, 4, 4});
}

TEST(BumpMap, ARegionSeesOnlyItsOwnPixels) {
  // Working on a region must give what working on that region cut out would give: the
  // gradients at its top and bottom rows do not reach into the rows around it.
  const TBitmap source = test::PatternBitmap(30, 20, 4);
  const TRect r{5, 4, 25, 14};
  TBitmap whole = source;
  BumpMap(whole, {12, 9, 8, 6, RgbColor(200, 220, 90), 30}, r);
  TBitmap cut(r.Width(), r.Height());
  for (std::int32_t y = 0; y < r.Height(); ++y)
    for (std::int32_t x = 0; x < r.Width(); ++x) cut.SetPixel(x, y, source.GetPixel(x + r.Left, y + r.Top));
  // The light centre is moved by the region's offset, so both runs light the same pixels.
  BumpMap(cut, {12 - r.Left, 9 - r.Top, 8, 6, RgbColor(200, 220, 90), 30}, WholeImage(cut));
  for (std::int32_t y = 0; y < source.Height(); ++y)
    for (std::int32_t x = 0; x < source.Width(); ++x) {
      const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
      ASSERT_EQ(whole.GetPixel(x, y), inside ? cut.GetPixel(x - r.Left, y - r.Top) : source.GetPixel(x, y)) << x << "," << y;
    }
}

TEST(Lens, RefractionOneOrBelowLeavesTheImageUnchanged) {
  const TBitmap source = test::PatternBitmap(31, 24, 3);
  // A refraction of 1, below 1, negative or NaN all leave every pixel as it was.
  for (double index : {1.0, 0.5, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
    TBitmap bmp = source;
    Lens(bmp, {15, 12, 20, 16, index}, {});
    EXPECT_EQ(bmp, source) << index;
  }
}

TEST(Lens, RefractsOnlyInsideItsEllipse) {
  const TBitmap source = test::PatternBitmap(40, 40, 8);
  TBitmap bmp = source;
  int columns = 0;
  // The callback runs 20 times for this 20x20 lens.
  Lens(bmp, {20, 20, 20, 20, 1.7}, {[&](void*, int) { ++columns; }, nullptr});
  EXPECT_EQ(columns, 20);
  EXPECT_NE(bmp, source);
  for (std::int32_t y = 0; y < 40; ++y)
    for (std::int32_t x = 0; x < 40; ++x) {
      const double dx = x - 19.5, dy = y - 19.5;
      // Pixels farther than 10.5 from the centre 19.5,19.5 lie outside the lens and must not move.
      if (dx * dx + dy * dy > 10.5 * 10.5) {
        ASSERT_EQ(bmp.GetPixel(x, y), source.GetPixel(x, y)) << x << "," << y;
      }
    }
}

TEST(Lens, HostileBoxesStayInsideTheImage) {
  const TBitmap source = test::PatternBitmap(10, 10);
  // These boxes hold int32 extremes, huge or infinite refraction, a 1x1 lens and negative sizes.
  // Only that each call returns is checked.
  for (const TLensParams& p : {TLensParams{kMax, kMax, kMax, kMax, 1e300}, TLensParams{kMin, kMin, kMin, kMin, 2},
                               TLensParams{5, 5, kMax, kMax, std::numeric_limits<double>::infinity()},
                               TLensParams{0, 0, 1, 1, 1.7}, TLensParams{5, 5, -10, -10, 1.7}}) {
    TBitmap bmp = source;
    Lens(bmp, p, {});
  }
  TBitmap one(1, 1);
  // A 10x10 lens on a 1x1 image must also return.
  Lens(one, {0, 0, 10, 10, 1.7}, {});
}

TEST(Wave, ZeroAmplitudeOrWaveLengthLeavesTheImageUnchanged) {
  const TBitmap source = test::PatternBitmap(17, 11);
  // An amplitude of 0 or a wave length of 0 gives no shift, whatever the phase or mode.
  for (const TWaveParams& p : {TWaveParams{0, 10, 0, false}, TWaveParams{0, 10, 90, true}, TWaveParams{10, 0, 0, false}}) {
    TBitmap bmp = source;
    Wave(bmp, p, {});
    EXPECT_EQ(bmp, source);
  }
}

TEST(Wave, ShiftsUpwardAndCountsRowsFromTheBottom) {
  // At the centre the wave's angle is the phase alone: with 90 degrees a plain wave moves
  // the sample by the amplitude to the right and up, toward row 0 of the image.
  const TBitmap source = test::PatternBitmap(9, 9, 6);
  TBitmap bmp = source;
  std::vector<int> reports;
  Wave(bmp, {2, 100, 90, false}, {[&](void*, int v) { reports.push_back(v); }, nullptr});
  // With amplitude 2, centre pixel 4,4 takes source pixel 6,2: two to the right and two toward row
  // 0.
  EXPECT_EQ(bmp.GetPixel(4, 4), source.GetPixel(6, 2));
  // The reports are the row index times 100 / 9, truncated: 0, 11, 22 and so on, up to 88 for the
  // ninth row.
  EXPECT_EQ(reports, (std::vector<int>{0, 11, 22, 33, 44, 55, 66, 77, 88}));
}

TEST(Wave, DegenerateAndHostileImagesEndCleanly) {
  // One-pixel, single-row, single-column and 2x2 images with extreme amplitude, length and phase
  // values only have to return.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{2, 2}}) {
    TBitmap bmp = test::PatternBitmap(w, h);
    Wave(bmp, {5, 3, 45, false}, {});
    Wave(bmp, {kMax, 1, kMin, true}, {});
    Wave(bmp, {kMin, kMin, kMax, false}, {});
  }
  TBitmap empty, mono(5, 5, pxMono1);
  Wave(empty, {5, 5, 0, false}, {});
  Wave(mono, {5, 5, 0, false}, {});
  // A 1-bit image must come back unchanged.
  EXPECT_EQ(mono, TBitmap(5, 5, pxMono1));
}

}  // namespace
}  // namespace pictavo
