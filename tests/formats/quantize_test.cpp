/*
 * Tests for the colour reduction routines: TColorQuantizer building a palette and mapping colours
 * to its entries, ReduceToTwoColors, DitherToBlackWhite, ExpandToRgb24, NearestPaletteIndex and
 * QuantizeInPlace. The test names point to three palette routes: exact colours when they fit, box
 * splitting for small requests and a network from 128 colours up. Palettes are prefilled with
 * kSentinel, so an entry that still holds it after construction counts as not written. Filled
 * builds plain 24-bit pictures and Distance gives the tolerance used where a palette only
 * approximates the picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "formats/quantize.h"
#include "formats/quantize_neural.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

// Prefill value for palettes; any entry still equal to this was left alone by the quantizer.
constexpr TBgrTriple kSentinel{1, 2, 3};

TBitmap Filled(std::int32_t w, std::int32_t h, TBgrTriple c) {
  TBitmap b(w, h, pxRgb24);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) b.SetPixel(x, y, c);
  return b;
}

// Sum of absolute channel differences, so white against black gives 765.
int Distance(TBgrTriple a, TBgrTriple b) {
  return std::abs(a.Blue - b.Blue) + std::abs(a.Green - b.Green) + std::abs(a.Red - b.Red);
}

// White plus three other colours is four distinct colours, within the 16 entries asked for, so
// each must come back exactly and entries 4 to 15 keep the sentinel.
TEST(ColorQuantizer, ColoursThatFitAreKeptExactlyAndTheRestLeft) {
  TBitmap four = Filled(8, 4, {255, 255, 255});
  const TBgrTriple colours[] = {{199, 6, 214}, {30, 20, 10}, {255, 128, 0}};
  for (std::int32_t x = 0; x < 3; ++x) four.SetPixel(x, 1, colours[x]);
  std::vector<TBgrTriple> palette(16, kSentinel);
  TColorQuantizer q(four, palette.data(), 16);
  for (TBgrTriple c : {TBgrTriple{255, 255, 255}, colours[0], colours[1], colours[2]})
    EXPECT_EQ(palette[std::size_t(q.ColorIndex(c))], c);
  EXPECT_TRUE(std::all_of(palette.begin() + 4, palette.end(), [](TBgrTriple c) { return c == kSentinel; }));
  // A colour the picture lacks gets the nearest of its own.
  EXPECT_EQ(palette[std::size_t(q.ColorIndex({250, 250, 250}))], (TBgrTriple{255, 255, 255}));
}

TEST(ColorQuantizer, BoxSplitFillsOneEntryPerBoxAndLeavesTheRest) {
  TBitmap two = Filled(10, 10, {50, 100, 200});
  two.SetPixel(3, 3, {51, 101, 201});
  std::vector<TBgrTriple> palette(16, kSentinel);
  // Asking for one entry forces a box split, even though the picture holds only two colours.
  TColorQuantizer q(two, palette.data(), 1);
  // The box mean in 5-bit units, shifted back: blue 50>>3=6, green 12, red 25.
  EXPECT_EQ(palette[0], (TBgrTriple{48, 96, 200}));
  EXPECT_TRUE(std::all_of(palette.begin() + 1, palette.end(), [](TBgrTriple c) { return c == kSentinel; }));
  // A single box takes every colour, including ones far from the picture, to index 0.
  for (TBgrTriple c : {TBgrTriple{50, 100, 200}, TBgrTriple{0, 0, 0}, TBgrTriple{255, 255, 255}})
    EXPECT_EQ(q.ColorIndex(c), 0);
}

// (4,4,4) shares black's 5-bit cell because 4>>3 is 0, so the picture has three colours for two
// entries.
TEST(ColorQuantizer, BoxSplitSeparatesColoursAndMapsCellsOutsideEveryBoxToZero) {
  TBitmap b = Filled(8, 8, {0, 0, 0});
  for (std::int32_t x = 0; x < 8; ++x) b.SetPixel(x, 7, {255, 255, 255});
  b.SetPixel(0, 0, {4, 4, 4});  // a third colour, in black's cell, so the colours do not fit
  std::vector<TBgrTriple> palette(16, kSentinel);
  TColorQuantizer q(b, palette.data(), 2);
  EXPECT_EQ(palette[0], (TBgrTriple{0, 0, 0}));
  // White lands here as 255>>3=31, shifted back to 248.
  EXPECT_EQ(palette[1], (TBgrTriple{248, 248, 248}));
  EXPECT_EQ(palette[2], kSentinel);
  EXPECT_EQ(q.ColorIndex({255, 255, 255}), 1);
  // (250,0,128) falls in a cell neither box covers and is expected at index 0.
  EXPECT_EQ(q.ColorIndex({250, 0, 128}), 0);
}

// Both requests must leave no sentinel, so every one of the 128 or 256 entries gets written.
TEST(ColorQuantizer, NetworkFillsEveryEntryFrom128Colours) {
  const TBitmap picture = test::PatternBitmap(40, 30);
  for (int colours : {128, 256}) {
    std::vector<TBgrTriple> palette(std::size_t(colours), kSentinel);
    TColorQuantizer q(picture, palette.data(), colours);
    const auto sentinels = std::count(palette.begin(), palette.end(), kSentinel);
    EXPECT_EQ(sentinels, 0) << colours;
  }
}

// A request for 5000 entries is held to 256: entry 255 is written, entry 256 is not, and every
// index stays below 256.
TEST(ColorQuantizer, RequestsPast256ColoursGet256) {
  const TBitmap picture = test::PatternBitmap(40, 30);
  std::vector<TBgrTriple> palette(5000, kSentinel);
  TColorQuantizer q(picture, palette.data(), 5000);
  EXPECT_NE(palette[255], kSentinel);
  EXPECT_EQ(palette[256], kSentinel);
  EXPECT_LT(q.ColorIndex({1, 2, 3}), 256);
}

// Eight colours laid out in 8-pixel diagonal bands, picked by (x/8 + y/8) % 8.
TEST(ColorQuantizer, PalettesMatchFewDistinctColoursClosely) {
  const std::vector<TBgrTriple> colours = {{0, 0, 0},     {255, 255, 255}, {0, 0, 255}, {0, 255, 0},
                                           {255, 0, 0},   {0, 128, 255},   {128, 128, 128}, {40, 200, 90}};
  TBitmap picture(64, 64, pxRgb24);
  for (std::int32_t y = 0; y < 64; ++y)
    for (std::int32_t x = 0; x < 64; ++x) picture.SetPixel(x, y, colours[std::size_t((x / 8 + y / 8) % 8)]);
  for (int n : {16, 256}) {
    std::vector<TBgrTriple> palette(static_cast<std::size_t>(n));
    TColorQuantizer q(picture, palette.data(), n);
    for (TBgrTriple c : colours) {
      const int index = q.ColorIndex(c);
      ASSERT_GE(index, 0);
      ASSERT_LT(index, n);
      // With 16 entries the eight colours fit; with 256 the test still allows no more than 24 in
      // summed channel difference.
      EXPECT_LE(Distance(palette[std::size_t(index)], c), 24) << n << " colours";
    }
  }
}

// From one pixel up to 22 x 22, each picture must still give a palette entry within 120 of its
// first pixel.
TEST(ColorQuantizer, NetworkHandlesPicturesSmallerThanOneSamplingStep) {
  for (auto [w, h] : {std::pair{1, 1}, {3, 3}, {7, 70}, {22, 22}}) {
    const TBitmap picture = test::PatternBitmap(w, h);
    std::vector<TBgrTriple> palette(256);
    TColorQuantizer q(picture, palette.data(), 256);
    const TBgrTriple c = picture.GetPixel(0, 0);
    EXPECT_LE(Distance(palette[std::size_t(q.ColorIndex(c))], c), 120) << w << "x" << h;
  }
}

// Expected factors: 1 up to 1999 pixels, 3 at 10000, 29 at 640 x 480 and 30 at 24 million pixels.
TEST(ColorQuantizer, SamplingFactorGrowsWithThePicture) {
  const std::pair<std::int64_t, int> cases[] = {
      {40 * 40, 1}, {1999, 1}, {100 * 100, 3}, {640 * 480, 29}, {6000 * 4000, 30}};
  for (auto [pixels, factor] : cases) EXPECT_EQ(NeuralSamplingFactor(pixels), factor) << pixels;
}

TEST(ColorQuantizer, AcceptsOneBitPictures) {
  // A 9-pixel row does not fill whole bytes; the test relies on the other 17 pixels starting
  // black, since black must be in the palette.
  TBitmap mono(9, 2, pxMono1);
  mono.SetPixel(0, 0, {255, 255, 255});
  std::vector<TBgrTriple> palette(4, kSentinel);
  TColorQuantizer q(mono, palette.data(), 4);
  EXPECT_EQ(palette[q.ColorIndex({0, 0, 0})], (TBgrTriple{0, 0, 0}));
  EXPECT_EQ(palette[q.ColorIndex({255, 255, 255})], (TBgrTriple{255, 255, 255}));
}

TEST(ReduceToTwoColors, DarkerColourIsIndexZeroWhateverComesFirst) {
  // The single black pixel comes after white in scan order, yet black must still take index 0.
  TBitmap b = Filled(11, 3, {255, 255, 255});
  b.SetPixel(4, 1, {0, 0, 0});
  TBitmap mono;
  TBgrTriple first, second;
  ASSERT_TRUE(ReduceToTwoColors(b, mono, first, second));
  EXPECT_EQ(first, (TBgrTriple{0, 0, 0}));
  EXPECT_EQ(second, (TBgrTriple{255, 255, 255}));
  ASSERT_EQ(mono.PixelFormat(), pxMono1);
  for (std::int32_t y = 0; y < 3; ++y)
    for (std::int32_t x = 0; x < 11; ++x)
      EXPECT_EQ(mono.GetPixel(x, y).Red, (x == 4 && y == 1) ? 0 : 255) << x << "," << y;
}

// One colour and three colours are both refused, and the output stays empty.
TEST(ReduceToTwoColors, RefusesOtherColourCounts) {
  TBitmap mono;
  TBgrTriple a, b;
  EXPECT_FALSE(ReduceToTwoColors(Filled(5, 5, {9, 9, 9}), mono, a, b));
  TBitmap three = Filled(5, 5, {9, 9, 9});
  three.SetPixel(0, 4, {1, 1, 1});
  three.SetPixel(1, 4, {2, 2, 2});
  EXPECT_FALSE(ReduceToTwoColors(three, mono, a, b));
  EXPECT_TRUE(mono.Empty());
}

TEST(DitherToBlackWhite, FollowsTheOrderedMatrix) {
  TBitmap black = Filled(16, 16, {0, 0, 0});
  DitherToBlackWhite(black);
  ASSERT_EQ(black.PixelFormat(), pxMono1);
  TBitmap white = Filled(16, 16, {255, 255, 255});
  DitherToBlackWhite(white);
  TBitmap grey = Filled(16, 16, {128, 128, 128});
  DitherToBlackWhite(grey);
  int greyWhiteInTile = 0;
  for (std::int32_t y = 0; y < 16; ++y)
    for (std::int32_t x = 0; x < 16; ++x) {
      EXPECT_EQ(black.GetPixel(x, y).Red, 0);
      // Even pure white is expected to turn one pixel of each 8 x 8 tile black, at x%8 == 7 and
      // y%8 == 0.
      EXPECT_EQ(white.GetPixel(x, y).Red, (x % 8 == 7 && y % 8 == 0) ? 0 : 255) << x << "," << y;
      if (x < 8 && y < 8 && grey.GetPixel(x, y).Red) ++greyWhiteInTile;
    }
  // Mid grey 128 must leave 31 of the 64 pixels of the first tile white.
  EXPECT_EQ(greyWhiteInTile, 31);
}

TEST(ExpandToRgb24, WidensEveryBitIncludingThePartialLastByte) {
  // 0xA5 and 0xE0 give the bits 10100101 and 111 for the 11 pixels; row 1 stays zero and so comes
  // out black.
  TBitmap mono(11, 2, pxMono1);
  mono.RowStart(0)[0] = 0xA5;
  mono.RowStart(0)[1] = 0xE0;
  TBitmap rgb;
  ExpandToRgb24(mono, rgb);
  ASSERT_EQ(rgb.PixelFormat(), pxRgb24);
  ASSERT_EQ(rgb.Width(), 11);
  const char* expected = "10100101111";
  for (std::int32_t x = 0; x < 11; ++x) {
    EXPECT_EQ(rgb.GetPixel(x, 0), (expected[x] == '1' ? TBgrTriple{255, 255, 255} : TBgrTriple{})) << x;
    EXPECT_EQ(rgb.GetPixel(x, 1), TBgrTriple{});
  }
}

TEST(NearestPaletteIndex, SmallestChannelDistanceFirstOnTies) {
  const TBgrTriple palette[] = {{0, 0, 0}, {200, 0, 0}, {0, 200, 0}, {10, 0, 0}, {99, 0, 0}, {30, 0, 0}};
  // (20,0,0) is 10 from both entry 3 and entry 5; the lower index 3 wins.
  EXPECT_EQ(NearestPaletteIndex(palette, 6, {20, 0, 0}), 3);
  // Entry 1 is 10+5=15 away, closer than any other.
  EXPECT_EQ(NearestPaletteIndex(palette, 6, {190, 5, 0}), 1);
  // An empty palette gives index 0.
  EXPECT_EQ(NearestPaletteIndex(palette, 0, {1, 1, 1}), 0);
}

TEST(QuantizeInPlace, LeavesOnlyPaletteColoursAndReportsEachRow) {
  TBitmap picture = test::PatternBitmap(20, 3);
  std::vector<TBgrTriple> palette(8);
  std::vector<int> percents;
  TLocalProgress local;
  // The handler collects each percentage the progress link reports.
  local.Link.Handler = [&](void*, int p) { percents.push_back(p); };
  QuantizeInPlace(picture, 8, palette.data(), &local.Link);
  for (std::int32_t y = 0; y < 3; ++y)
    for (std::int32_t x = 0; x < 20; ++x)
      EXPECT_NE(std::find(palette.begin(), palette.end(), picture.GetPixel(x, y)), palette.end());
  // One report per row of the three-row picture, none reaching 100.
  EXPECT_EQ(percents, (std::vector<int>{28, 57, 85}));
}

}  // namespace
}  // namespace pictavo
