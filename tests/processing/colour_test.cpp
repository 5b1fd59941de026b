/*
 * Checks colour operations on bitmaps whose results can be worked out by hand: grayscale,
 * negative, colour counts and histograms, averaging, contrast and channel offsets, HSV and HSL
 * conversion and shifts, threshold, level stretching, histogram equalization and colour reduction.
 * Most tests call free functions on a bitmap with a rectangle, kAll for the whole image. The
 * negative, colour-count and reduction tests go through a TImageProc attached to a bitmap or a
 * view.
 */
#include <gtest/gtest.h>

#include <set>

#include "processing/colour_adjust.h"
#include "processing/colour_spaces.h"
#include "processing/colour_stats.h"
#include "processing/image_proc.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using test::PatternBitmap;

// Pixels take blue, green, red order, so the arguments are reversed here.
TBitmap OnePixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  TBitmap bmp(1, 1);
  bmp.SetPixel(0, 0, {b, g, r});
  return bmp;
}

// Larger than any test image, so it is passed where the whole image is meant.
const TRect kAll{0, 0, 1 << 30, 1 << 30};

// Full red, green and blue give 53, 181 and 17, and white comes out as 252, not 255.
TEST(Colour, GrayscaleWeights) {
  struct Case {
    std::uint8_t r, g, b, gray;
  };
  for (const Case c : {Case{255, 255, 255, 252}, Case{255, 0, 0, 53}, Case{0, 255, 0, 181}, Case{0, 0, 255, 17},
                       Case{100, 100, 100, 99}}) {
    TBitmap bmp = OnePixel(c.r, c.g, c.b);
    Grayscale(bmp, kAll);
    EXPECT_EQ(bmp.GetPixel(0, 0), (TBgrTriple{c.gray, c.gray, c.gray})) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

// With one bit per pixel, the selected run from column 3 to 13 starts and ends inside bytes; only
// those 11 pixels of row 1 may turn white.
TEST(Colour, NegativeTwiceRestoresAndMonoInvertsTheBoxColumns) {
  TBitmap img = PatternBitmap(13, 5);
  TImageProc proc;
  proc.SetTargetBitmap(&img);
  proc.MakeNegative();
  EXPECT_NE(img, PatternBitmap(13, 5));
  proc.MakeNegative();
  EXPECT_EQ(img, PatternBitmap(13, 5));

  THeadlessView view;
  view.Image() = TBitmap(20, 3, pxMono1);
  view.Image().Fill(clBlack);
  TImageMask& sel = view.SelectionMask();
  sel.Allocate(20, 3, 1);
  for (std::int32_t x = 3; x < 14; ++x) sel.SetPixel(x, 1, 1);  // a one-row selection
  TImageProc monoProc;
  monoProc.SetAttachedView(&view);
  monoProc.MakeNegative();
  for (std::int32_t y = 0; y < 3; ++y)
    for (std::int32_t x = 0; x < 20; ++x)
      EXPECT_EQ(view.Image().GetPixel(x, y).Red, (y == 1 && x >= 3 && x < 14) ? 255 : 0) << x << "," << y;
}

// A mono bitmap counts as two colours whatever its pixels. The histogram rectangle {2, 3, 10, 9}
// holds 8 by 6 = 48 pixels, the total each channel's counts must reach.
TEST(Colour, CountingColours) {
  TBitmap img = PatternBitmap(37, 23);
  std::set<TColor> distinct;
  for (std::int32_t y = 0; y < 23; ++y)
    for (std::int32_t x = 0; x < 37; ++x) distinct.insert(img.GetPixel(x, y).ToColor());
  TImageProc proc;
  proc.SetTargetBitmap(&img);
  EXPECT_EQ(proc.CountColors(), distinct.size());

  TBitmap mono(8, 8, pxMono1);  // all black, still two colours
  proc.SetTargetBitmap(&mono);
  EXPECT_EQ(proc.CountColors(), 2u);

  THistogram h;
  HistogramOf(img, {2, 3, 10, 9}, h);
  std::uint32_t total = 0, grays = 0;
  for (const THistogramEntry& e : h) {
    total += e.Red;
    grays += e.Gray;
  }
  EXPECT_EQ(total, 8u * 6u);
  EXPECT_EQ(grays, 8u * 6u);
}

// Triples are blue, green, red, so RgbColor(255, 254, 1) reads back as {1, 254, 255}. An empty
// bitmap averages 128, and 0 with 3 averages 1, so the mean truncates.
TEST(Colour, AverageSumsPastThirtyTwoBits) {
  TBitmap white(4200, 4200);  // 255 x 17.6 million pixels passes 2^32
  white.Fill(RgbColor(255, 254, 1));
  EXPECT_EQ(AverageColor(white), (TBgrTriple{1, 254, 255}));
  EXPECT_EQ(AverageColor(TBitmap()), (TBgrTriple{128, 128, 128}));
  TBitmap two(2, 1);
  two.SetPixel(1, 0, {3, 3, 3});
  EXPECT_EQ(AverageColor(two), (TBgrTriple{1, 1, 1}));
}

// Contrast works about center: -100 collapses every value to it and 0 changes nothing. 10 doubles
// the distance (100 about 50 gives 150) and 100 multiplies it by 11 (60 gives 160), with results
// clamped to 0..255. The channel offsets are red, green, blue: 250 + 10 clamps to 255 and 10 - 20
// to 0.
TEST(Colour, ContrastAndChannelArithmetic) {
  struct Case {
    int contrast;
    std::uint8_t v, center, want;
  };
  for (const Case c : {Case{-100, 200, 77, 77}, Case{-100, 0, 77, 77}, Case{0, 123, 50, 123}, Case{10, 100, 50, 150},
                       Case{-25, 101, 50, 75}, Case{-25, 0, 50, 25}, Case{-25, 1, 50, 26}, Case{100, 60, 50, 160},
                       Case{100, 200, 50, 255}, Case{100, 10, 50, 0}}) {
    TBitmap bmp = OnePixel(c.v, c.v, c.v);
    AdjustContrast(bmp, kAll, {}, c.contrast, {c.center, c.center, c.center});
    EXPECT_EQ(bmp.GetPixel(0, 0).Red, c.want) << c.contrast << " " << int(c.v) << " " << int(c.center);
  }
  TBitmap bmp = OnePixel(250, 10, 100);
  AddToChannels(bmp, kAll, {}, 10, -20, 5);
  EXPECT_EQ(bmp.GetPixel(0, 0), (TBgrTriple{105, 0, 255}));
}

// Hue is in degrees, and saturation and value run on 0..99, so grey 128 has value 50. The shifts
// use the same units, and -200 saturation turns red into white.
TEST(Colour, HsvConversionValues) {
  struct Case {
    std::uint8_t r, g, b;
    int h, s, v;
  };
  for (const Case c : {Case{255, 0, 0, 0, 99, 99}, Case{0, 255, 0, 120, 99, 99}, Case{0, 0, 255, 240, 99, 99},
                       Case{255, 0, 255, 300, 99, 99}, Case{128, 128, 128, 0, 0, 50}, Case{0, 0, 0, 0, 0, 0},
                       Case{200, 100, 50, 20, 74, 78}}) {
    const THsv hsv = RgbToHsv(c.r, c.g, c.b);
    EXPECT_EQ(hsv.H, c.h) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(hsv.S, c.s);
    EXPECT_EQ(hsv.V, c.v);
  }
  struct Shift {
    std::uint8_t r, g, b;
    int dh, ds, dv;
    TColor want;
  };
  for (const Shift c : {Shift{255, 0, 255, 180, 0, 0, RgbColor(255, 0, 5)},  // hue 300 + 180 stops at 359
                        Shift{128, 128, 128, 0, 0, 0, RgbColor(129, 129, 129)},  // 0..99 scale loses precision
                        Shift{255, 0, 0, 0, -200, 0, RgbColor(255, 255, 255)},
                        Shift{255, 0, 0, 120, 0, -49, RgbColor(0, 129, 0)}}) {
    TBitmap bmp = OnePixel(c.r, c.g, c.b);
    ShiftHSV(bmp, kAll, {}, c.dh, c.ds, c.dv);
    EXPECT_EQ(bmp.GetPixel(0, 0).ToColor(), c.want) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

// Results are fractions, with hue on 0..1 and blue at 4/6. For lightness under one half,
// saturation is (max - min) / (max + min) = 30 / 90. The hue shift is in degrees, so +120 turns
// red into green.
TEST(Colour, HslConversionValues) {
  THsl red = RgbToHsl(255, 0, 0);
  EXPECT_DOUBLE_EQ(red.H, 0);
  EXPECT_DOUBLE_EQ(red.S, 1);
  EXPECT_DOUBLE_EQ(red.L, 0.5);
  const THsl blue = RgbToHsl(0, 0, 255);
  EXPECT_DOUBLE_EQ(blue.H, 4.0 / 6.0);
  const THsl dark = RgbToHsl(60, 30, 30);  // L below one half
  EXPECT_NEAR(dark.S, 30.0 / 90.0, 1e-12);

  struct Shift {
    std::uint8_t r, g, b;
    int dh, ds, dl;
    TColor want;
  };
  for (const Shift c : {Shift{255, 0, 0, 0, 0, 0, RgbColor(255, 0, 0)}, Shift{255, 0, 0, 120, 0, 0, RgbColor(0, 255, 0)},
                        Shift{255, 0, 0, 0, 0, 100, RgbColor(255, 255, 255)},
                        Shift{255, 0, 0, 0, -100, 0, RgbColor(127, 127, 127)},  // truncated, not rounded
                        Shift{0, 0, 255, 200, 0, 0, RgbColor(255, 0, 0)}}) {   // hue stops at 1, which is red
    TBitmap bmp = OnePixel(c.r, c.g, c.b);
    ShiftHSL(bmp, kAll, {}, c.dh, c.ds, c.dl);
    EXPECT_EQ(bmp.GetPixel(0, 0).ToColor(), c.want) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

// Threshold zeroes values at or below the low bound, sets those above the high bound to 255 and
// keeps the rest. StretchLevels maps low..high onto 0..255, clamping values outside that range.
TEST(Colour, ThresholdAndLevels) {
  TBitmap bmp(4, 1);
  const std::uint8_t values[4] = {100, 101, 200, 255};
  for (int x = 0; x < 4; ++x) bmp.SetPixel(x, 0, {values[x], values[x], values[x]});
  TBitmap t = bmp;
  ApplyThreshold(t, kAll, {}, {100, 100, 100}, {255, 255, 255});
  EXPECT_EQ(t.GetPixel(0, 0).Red, 0);
  EXPECT_EQ(t.GetPixel(1, 0).Red, 101);
  ApplyThreshold(t, kAll, {}, {0, 0, 0}, {150, 150, 150});
  EXPECT_EQ(t.GetPixel(1, 0).Red, 101);
  EXPECT_EQ(t.GetPixel(2, 0).Red, 255);

  TBitmap same = bmp;
  StretchLevels(same, kAll, {}, {0, 0, 0}, {255, 255, 255});
  EXPECT_EQ(same, bmp);
  TBitmap stretched = bmp;
  StretchLevels(stretched, kAll, {}, {100, 100, 100}, {255, 255, 255});
  EXPECT_EQ(stretched.GetPixel(0, 0).Red, 0);
  EXPECT_EQ(stretched.GetPixel(1, 0).Red, 2);    // Round(1 / 155 * 255)
  EXPECT_EQ(stretched.GetPixel(2, 0).Red, 165);  // Round(100 / 155 * 255)
  TBitmap capped = bmp;
  StretchLevels(capped, kAll, {}, {0, 0, 0}, {200, 200, 200});
  EXPECT_EQ(capped.GetPixel(0, 0).Red, 128);  // Round(100 / 200 * 255) = 127.5 -> 128
  EXPECT_EQ(capped.GetPixel(2, 0).Red, 255);
}

// Pixels inside the rectangle match a whole-image run, so their neighbourhoods reach outside it,
// and pixels outside stay as they were.
TEST(Colour, EqualizeSmallImagesEndAndRegionsHold) {
  for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 3}, std::pair{15, 17}}) {
    TBitmap img = PatternBitmap(w, h);
    EqualizeHistogram(img, kAll);  // must return: the average would be 0
    SUCCEED();
  }
  TBitmap flat(16, 16);
  flat.Fill(RgbColor(100, 100, 100));
  TBitmap eq = flat;
  EqualizeHistogram(eq, kAll);
  EXPECT_EQ(eq, flat);  // one level spread over all: each pixel is its neighbourhood's mean

  const TBitmap src = PatternBitmap(30, 20);
  TBitmap part = src;
  EqualizeHistogram(part, {5, 4, 12, 9});
  TBitmap whole = src;
  EqualizeHistogram(whole, kAll);
  for (std::int32_t y = 0; y < 20; ++y)
    for (std::int32_t x = 0; x < 30; ++x) {
      const bool inside = x >= 5 && x < 12 && y >= 4 && y < 9;
      ASSERT_EQ(part.GetPixel(x, y), inside ? whole.GetPixel(x, y) : src.GetPixel(x, y)) << x << "," << y;
    }
}

// A count of 1 turns the image mono and writes only palette[0], as black. A count of 0 writes
// nothing, and a count of 2 writes white into the second entry.
TEST(Colour, ReduceColors) {
  TBitmap img = PatternBitmap(40, 30);
  TImageProc proc;
  proc.SetTargetBitmap(&img);
  proc.ReduceColors(16);
  EXPECT_EQ(img.PixelFormat(), pxRgb24);
  EXPECT_LE(proc.CountColors(), 16u);

  // A count of 1 has room for one palette entry only.
  TBitmap bw = PatternBitmap(9, 9);
  proc.SetTargetBitmap(&bw);
  TBgrTriple palette[2] = {{7, 7, 7}, {9, 9, 9}};
  proc.ReduceColorsWithPalette(1, palette);
  EXPECT_EQ(bw.PixelFormat(), pxMono1);
  EXPECT_EQ(palette[0], (TBgrTriple{0, 0, 0}));
  EXPECT_EQ(palette[1], (TBgrTriple{9, 9, 9}));
  TBitmap none = PatternBitmap(9, 9);
  proc.SetTargetBitmap(&none);
  proc.ReduceColorsWithPalette(0, palette + 1);
  EXPECT_EQ(palette[1], (TBgrTriple{9, 9, 9}));
  TBitmap bw2 = PatternBitmap(9, 9);
  proc.SetTargetBitmap(&bw2);
  proc.ReduceColorsWithPalette(2, palette);
  EXPECT_EQ(palette[1], (TBgrTriple{255, 255, 255}));
}

}  // namespace
}  // namespace pictavo
