/*
 * Tests Convolve3x3 against ReferenceConvolve, which sums the nine products in 64 bits, repeats
 * edge pixels, treats divisor 0 as 1, truncates the quotient toward zero and clamps it to 0..255.
 * The filters are the presets, extreme int32 coefficients and divisors, seeded random filters, and
 * sums just around the 16-bit reach. Other tests check rectangles clipped to the image, 1-bit and
 * empty bitmaps, per-row progress values and agreement with ImageMagick's convert within one
 * level. The last test checks the preset table's lookup by name.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "processing/effects/convolve.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

// The convolution written straight from its definition, in 64 bits.
TBitmap ReferenceConvolve(const TBitmap& src, const TConvolutionFilter& f, const TRect& r) {
  // Starting from a copy keeps every pixel outside r exactly as in the source.
  TBitmap out = src;
  const std::int64_t divisor = f.Divisor == 0 ? 1 : f.Divisor;
  for (std::int32_t y = r.Top; y < r.Bottom; ++y)
    for (std::int32_t x = r.Left; x < r.Right; ++x)
      for (int c = 0; c < 3; ++c) {
        std::int64_t sum = 0;
        for (int i = 0; i < 9; ++i) {
          // i / 3 gives the row offset and i % 3 the column offset, both shifted to -1..1.
          // Clamping makes a border pixel reuse itself, or its nearest edge neighbour, for the
          // taps past the edge.
          const std::int32_t yy = std::clamp(y + i / 3 - 1, 0, src.Height() - 1);
          const std::int32_t xx = std::clamp(x + i % 3 - 1, 0, src.Width() - 1);
          // Taps are read only from src, so results already written into out never feed later
          // sums.
          sum += std::int64_t(f.Coefficients[i]) * src.RowStart(yy)[3 * xx + c];
        }
        // Integer division truncates toward zero, so a sum of -7 over 2 gives -3, which then
        // clamps to 0.
        out.RowStart(y)[3 * x + c] = std::uint8_t(std::clamp<std::int64_t>(sum / divisor, 0, 255));
      }
  return out;
}

TEST(Convolve3x3, MatchesTheDirectSumForPresetsAndExtremeCoefficients) {
  const TBitmap source = test::PatternBitmap(23, 17, 9);
  std::vector<TConvolutionFilter> filters;
  for (const TFilterPreset& p : FilterPresets()) filters.push_back(p.Filter);
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // Sums past 32 bits, and INT_MIN / -1 that a 32-bit division would trap on.
  filters.push_back({{kMin, 0, 0, 0, 1, 0, 0, 0, kMax}, -1});
  filters.push_back({{0, 0, 0, 0, kMin, 0, 0, 0, 0}, -1});
  filters.push_back({{kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax}, kMin});
  filters.push_back({{3, -7, 2, 1, 1, 1, 9, 0, -4}, -3});
  // The largest coefficients that still sum in 32 bits, with odd divisors of every size:
  // the quotient must stay the truncated integer one.
  std::mt19937 random(11);
  // narrow is INT32_MAX / 2295, so nine coefficients of that size times 255 still fit in 32 bits.
  const std::int32_t narrow = kMax / (9 * 255);
  std::uniform_int_distribution<std::int32_t> coefficient(-narrow, narrow), divisor(-kMax, kMax);
  for (int k = 0; k < 12; ++k) {
    TConvolutionFilter f;
    for (std::int32_t& c : f.Coefficients) c = coefficient(random);
    // The first four filters use divisors 3, 5, 7 and 9. The rest draw any value and OR in 1,
    // which makes it odd and therefore never zero.
    f.Divisor = k < 4 ? 2 * k + 3 : divisor(random) | 1;
    filters.push_back(f);
  }
  for (const TConvolutionFilter& f : filters)
    for (const TRect& r : {WholeImage(source), TRect{3, 2, 11, 9}, TRect{22, 16, 23, 17}}) {
      TBitmap bmp = source;
      Convolve3x3(bmp, f, r);
      ASSERT_EQ(bmp, ReferenceConvolve(source, f, r)) << "divisor " << f.Divisor << " region " << r.Left << "," << r.Top;
    }
}

TEST(Convolve3x3, SumsAtTheEdgeOfSixteenBits) {
  // The presets sum in 16 bits and divide in float: filters just inside and just outside
  // that reach, on white (the largest sums), on flat gray (whole-number quotients, which a
  // rounded quotient could miss by one) and on a pattern.
  const TConvolutionFilter filters[] = {
      {{16, 16, 16, 16, 16, 16, 16, 16, 0}, 255},    {{16, 16, 16, 16, 16, 16, 16, 16, 1}, 255},
      {{-16, -16, -16, -16, 0, -16, -16, -16, -16}, -128}, {{0, 0, 0, 0, 127, 0, 0, 0, 1}, 256},
      {{0, 0, 0, 0, 128, 0, 0, 0, 0}, 128},          {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16},
      {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9},              {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 7}};
  TBitmap white(4, 3), gray(4, 3);
  white.Fill(RgbColor(255, 255, 255));
  // The three channels hold different values, so each channel's quotient is checked on its own.
  gray.Fill(RgbColor(93, 17, 201));
  for (const TConvolutionFilter& f : filters)
    for (const TBitmap& source : {white, gray, test::PatternBitmap(9, 7, 2)}) {
      TBitmap bmp = source;
      Convolve3x3(bmp, f, WholeImage(bmp));
      ASSERT_EQ(bmp, ReferenceConvolve(source, f, WholeImage(source))) << "divisor " << f.Divisor;
    }
}

TEST(Convolve3x3, PresetsOnASingleWhitePixelAndAFlatImage) {
  TBitmap dot(5, 5);
  dot.SetPixel(2, 2, {255, 255, 255});
  TBitmap none = dot;
  Convolve3x3(none, FindFilterPreset("None")->Filter, WholeImage(none));
  EXPECT_EQ(none, dot);
  Convolve3x3(dot, FindFilterPreset("Blur")->Filter, WholeImage(dot));
  for (std::int32_t y = 0; y < 5; ++y)
    for (std::int32_t x = 0; x < 5; ++x) {
      // Each pixel in the 3x3 block around the dot sees it exactly once. 255 / 9 = 28.3 truncates
      // to 28, and everything farther out stays 0.
      const std::uint8_t expected = (x >= 1 && x <= 3 && y >= 1 && y <= 3) ? 28 : 0;
      ASSERT_EQ(dot.GetPixel(x, y), (TBgrTriple{expected, expected, expected})) << x << "," << y;
    }
  TBitmap flat(6, 4);
  flat.Fill(RgbColor(200, 100, 50));
  // The repeated border pixels keep every neighbourhood flat, so the edges come out black too.
  Convolve3x3(flat, FindFilterPreset("Edges")->Filter, WholeImage(flat));
  TBitmap black(6, 4);
  EXPECT_EQ(flat, black);
}

TEST(Convolve3x3, RegionsAreLimitedToTheImageAndOtherFormatsAreLeftAlone) {
  const TConvolutionFilter blur = FindFilterPreset("blur")->Filter;
  const TBitmap source = test::PatternBitmap(9, 7);
  TBitmap bmp = source;
  // A rectangle far past every edge is cut to the image and must give the same result as the whole
  // image.
  Convolve3x3(bmp, blur, {-100, -100, 1000, 1000});
  EXPECT_EQ(bmp, ReferenceConvolve(source, blur, WholeImage(source)));
  // A rectangle starting at the right edge, one with Right before Left, and one ending at row 0
  // all select no pixel.
  for (const TRect& outside : {TRect{9, 0, 20, 7}, TRect{5, 5, 2, 6}, TRect{0, -5, 9, 0}}) {
    bmp = source;
    Convolve3x3(bmp, blur, outside);
    EXPECT_EQ(bmp, source);
  }
  TBitmap mono(9, 7, pxMono1);
  mono.SetPixel(4, 3, {255, 255, 255});
  const TBitmap monoBefore = mono;
  Convolve3x3(mono, blur, WholeImage(mono));
  EXPECT_EQ(mono, monoBefore);
  // An empty bitmap with a nonempty rectangle must simply return.
  TBitmap empty;
  Convolve3x3(empty, blur, {0, 0, 5, 5});
}

TEST(Convolve3x3, ReportsProgressPerRow) {
  TBitmap bmp = test::PatternBitmap(4, 4);
  std::vector<int> reports;
  // The second argument of the callback is the value reported after each row. The user pointer is
  // unused here.
  TWorkerProgress progress{[&](void*, int p) { reports.push_back(p); }, nullptr};
  Convolve3x3(bmp, FindFilterPreset("Blur")->Filter, {0, 0, 4, 4}, progress);
  // Trunc((y + 1) * (100 / 3.5)): the last row reports past 100, as it always has.
  EXPECT_EQ(reports, (std::vector<int>{28, 57, 85, 114}));
}

TEST(Convolve3x3, BlurAgreesWithImageMagickUpToRounding) {
  PICTAVO_REQUIRE_TOOL("convert");
  test::TempDir dir;
  const TBitmap source = test::PatternBitmap(37, 23, 2);
  test::WritePpm(dir.File("in.ppm"), source);
  ASSERT_EQ(test::Run("convert " + test::ShellQuote(dir.File("in.ppm")) + " -convolve 1,1,1,1,1,1,1,1,1 " +
                      test::ShellQuote(dir.File("out.ppm"))), 0);
  TBitmap theirs;
  ASSERT_TRUE(test::ReadPpm(dir.File("out.ppm"), theirs));
  TBitmap ours = source;
  Convolve3x3(ours, FindFilterPreset("Blur")->Filter, WholeImage(ours));
  // They round the mean, we truncate it: never more than one level apart, edges included.
  for (std::int32_t y = 0; y < source.Height(); ++y)
    for (std::int32_t x = 0; x < source.Width() * 3; ++x)
      ASSERT_LE(std::abs(int(ours.RowStart(y)[x]) - int(theirs.RowStart(y)[x])), 1) << x / 3 << "," << y;
}

TEST(FilterPresets, AreFoundByNameWithoutRegardToCase) {
  // The table holds nine presets. Lookup ignores case but needs the whole name: "High Pass"
  // without its number finds nothing, and neither does an empty name.
  ASSERT_EQ(FilterPresets().size(), 9u);
  ASSERT_NE(FindFilterPreset("high pass 1"), nullptr);
  EXPECT_EQ(FindFilterPreset("HIGH PASS 1")->Filter, (TConvolutionFilter{{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1}));
  EXPECT_EQ(FindFilterPreset("low pass 2")->Filter.Divisor, 16);
  EXPECT_EQ(FindFilterPreset("High Pass"), nullptr);
  EXPECT_EQ(FindFilterPreset(""), nullptr);
}

}  // namespace
}  // namespace pictavo
