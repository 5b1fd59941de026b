/*
 * Checks the Fourier code against a direct O(n²) transform and through the image pipeline.
 * TFourierTables is built for one power-of-two size and transforms separate real and imaginary
 * arrays in place. It works in one dimension, or over rows and then columns of a TSpectrum whose
 * rows hold n real values followed by n imaginary ones. TFourierImage pads a bitmap into the
 * smallest power-of-two square, centred by OffsetX and OffsetY, and builds spectra from it. It can
 * then clear rectangles, draw the spectrum as a picture, or invert it to a bitmap of the source
 * size; progress, copying and the size limit are also pinned.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "processing/effects/fourier_image.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using Complex = std::complex<double>;

// This is a unitary DFT: each output is divided by sqrt(n), and the sign of direction picks
// forward or inverse.
std::vector<Complex> DirectDft(const std::vector<Complex>& x, double direction) {
  const std::size_t n = x.size();
  std::vector<Complex> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    Complex sum = 0;
    for (std::size_t j = 0; j < n; ++j)
      sum += x[j] * std::polar(1.0, direction * 2 * std::numbers::pi * double(j * k % n) / double(n));
    out[k] = sum / std::sqrt(double(n));
  }
  return out;
}

TEST(FourierTransform, MatchesDirectDftInBothDirections) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(-1, 1);
  // Sizes run from 1 up to 512, and the tolerance grows with sqrt(n).
  for (std::int32_t n : {1, 2, 4, 8, 16, 64, 512}) {
    TFourierTables tables;
    tables.Build(n);
    for (float direction : {kForward, kInverse}) {
      std::vector<float> re(n), im(n);
      std::vector<Complex> x(n);
      for (std::int32_t i = 0; i < n; ++i) {
        re[i] = value(rng), im[i] = value(rng);
        x[i] = {re[i], im[i]};
      }
      const std::vector<Complex> expected = DirectDft(x, direction);
      tables.Transform(re.data(), im.data(), direction);
      for (std::int32_t k = 0; k < n; ++k) {
        EXPECT_NEAR(re[k], expected[k].real(), 2e-5 * std::sqrt(double(n))) << "N=" << n << " k=" << k;
        EXPECT_NEAR(im[k], expected[k].imag(), 2e-5 * std::sqrt(double(n))) << "N=" << n << " k=" << k;
      }
    }
  }
}

TEST(FourierTransform, TwoDimensionsTransformRowsThenColumnsWithColumnProgress) {
  // 32 columns span two column blocks; compare with the direct DFT of rows then columns.
  const std::int32_t n = 32;
  TFourierTables tables;
  tables.Build(n);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> value(-1, 1);
  // Row y holds its n real parts from y·2n and its n imaginary parts from y·2n + n.
  TSpectrum s(std::size_t(n) * 2 * n);
  std::vector<std::vector<Complex>> grid(n, std::vector<Complex>(n));
  for (std::int32_t y = 0; y < n; ++y)
    for (std::int32_t x = 0; x < n; ++x) {
      s[y * 2 * n + x] = value(rng), s[y * 2 * n + n + x] = value(rng);
      grid[y][x] = {s[y * 2 * n + x], s[y * 2 * n + n + x]};
    }
  for (auto& row : grid) row = DirectDft(row, kForward);
  for (std::int32_t x = 0; x < n; ++x) {
    std::vector<Complex> column(n);
    for (std::int32_t y = 0; y < n; ++y) column[y] = grid[y][x];
    column = DirectDft(column, kForward);
    for (std::int32_t y = 0; y < n; ++y) grid[y][x] = column[y];
  }
  std::vector<std::int32_t> columns;
  // The callback must receive each column index once, in order 0..n-1.
  tables.Transform2D(s, kForward, [&](std::int32_t j) { columns.push_back(j); });
  for (std::int32_t y = 0; y < n; ++y)
    for (std::int32_t x = 0; x < n; ++x) {
      ASSERT_NEAR(s[y * 2 * n + x], grid[y][x].real(), 1e-4);
      ASSERT_NEAR(s[y * 2 * n + n + x], grid[y][x].imag(), 1e-4);
    }
  std::vector<std::int32_t> expected(n);
  for (std::int32_t j = 0; j < n; ++j) expected[j] = j;
  EXPECT_EQ(columns, expected);
}

TEST(FourierImage, SizeAndOffsetsCentreTheImageInAPowerOfTwoSquare) {
  struct Case {
    std::int32_t w, h, n, ox, oy;
  } cases[] = {{100, 60, 128, 14, 34}, {128, 128, 128, 0, 0}, {1, 1, 1, 0, 0}, {129, 3, 256, 63, 126}, {2, 1, 2, 0, 0}};
  for (const Case& c : cases) {
    TFourierImage ft;
    ASSERT_TRUE(ft.BuildSpectrum(test::PatternBitmap(c.w, c.h), fmGray));
    EXPECT_EQ(ft.Size, c.n) << c.w << "x" << c.h;
    EXPECT_EQ(ft.OffsetX, c.ox) << c.w << "x" << c.h;
    EXPECT_EQ(ft.OffsetY, c.oy) << c.w << "x" << c.h;
    TBitmap picture;
    ft.SpectrumPicture(picture);
    EXPECT_EQ(picture.Width(), c.n);
    EXPECT_EQ(picture.Height(), c.n);
  }
}

// Each channel of the inverse is the source channel stretched so its maximum becomes 255
// (the black padding of the square supplies the minimum of 0).
void ExpectStretchedBack(const TBitmap& source, const TBitmap& back, int channel) {
  int maximum = 0;
  for (std::int32_t y = 0; y < source.Height(); ++y)
    for (std::int32_t x = 0; x < source.Width(); ++x) maximum = std::max<int>(maximum, source.RowStart(y)[3 * x + channel]);
  for (std::int32_t y = 0; y < source.Height(); ++y)
    for (std::int32_t x = 0; x < source.Width(); ++x) {
      // The expected value is the source scaled by 255 / maximum; the tolerance of 1.01 allows one
      // level of rounding either way.
      const double expected = source.RowStart(y)[3 * x + channel] * 255.0 / maximum;
      ASSERT_NEAR(back.RowStart(y)[3 * x + channel], expected, 1.01) << x << "," << y << " channel " << channel;
    }
}

TEST(FourierImage, ForwardThenInverseGivesTheStretchedImage) {
  // Sizes that are not powers of two check that cropping at the offsets returns exactly the source
  // area.
  for (auto [w, h] : {std::pair{100, 60}, std::pair{2, 1}, std::pair{3, 7}}) {
    TBitmap source = test::PatternBitmap(w, h, 5);
    TFourierImage ft;
    ASSERT_TRUE(ft.BuildSpectrum(source, fmColor));
    TBitmap back;
    ft.InverseToBitmap(back);
    ASSERT_EQ(back.Width(), w);
    ASSERT_EQ(back.Height(), h);
    for (int channel = 0; channel < 3; ++channel) ExpectStretchedBack(source, back, channel);
  }
}

TEST(FourierImage, GrayModeGivesEqualChannels) {
  TFourierImage ft;
  ASSERT_TRUE(ft.BuildSpectrum(test::PatternBitmap(40, 30, 2), fmGray));
  // Clearing part of the spectrum must not make the gray channels differ.
  ft.ClearRect(30, 30, 34, 34);
  TBitmap back, picture;
  ft.InverseToBitmap(back);
  ft.SpectrumPicture(picture);
  for (const TBitmap* b : {&back, &picture})
    for (std::int32_t y = 0; y < b->Height(); ++y)
      for (std::int32_t x = 0; x < b->Width(); ++x) {
        const TBgrTriple p = b->GetPixel(x, y);
        ASSERT_TRUE(p.Red == p.Green && p.Green == p.Blue) << x << "," << y;
      }
}

TEST(FourierImage, SpectrumIsCentredWithItsPeakAtTheMiddle) {
  TBitmap flat(16, 16);
  flat.Fill(RgbColor(90, 90, 90));
  TFourierImage ft;
  // A flat image has all its energy at zero frequency, which the picture puts at the centre, (8,
  // 8) of the 16 square, as the brightest value.
  ASSERT_TRUE(ft.BuildSpectrum(flat, fmGray));
  TBitmap picture;
  ft.SpectrumPicture(picture);
  EXPECT_EQ(picture.GetPixel(8, 8).Red, 255);
  EXPECT_EQ(picture.GetPixel(0, 0).Red, 0);
}

TEST(FourierImage, ClearingAroundTheCentreRemovesTheShading) {
  // A horizontal ramp: without its low frequencies the left and right halves lose their
  // difference in brightness.
  TBitmap ramp(64, 64);
  for (std::int32_t y = 0; y < 64; ++y)
    for (std::int32_t x = 0; x < 64; ++x) ramp.SetPixel(x, y, TBgrTriple::FromColor(RgbColor(x * 4, x * 4, x * 4)));
  TFourierImage ft;
  ASSERT_TRUE(ft.BuildSpectrum(ramp, fmGray));
  // With Size 64 the centre is 32, so this clears the inclusive 7 × 7 block 29..35 of the lowest
  // frequencies.
  ft.ClearRect(29, 29, 35, 35);
  TBitmap back;
  ft.InverseToBitmap(back);
  double left = 0, right = 0;
  for (std::int32_t y = 16; y < 48; ++y)
    for (std::int32_t x = 0; x < 32; ++x) left += back.GetPixel(x + 16, y).Red, right += back.GetPixel(x + 32, y).Red;
  EXPECT_LT(std::abs(left - right) / (32 * 32), 40);
}

TEST(FourierImage, ClearRectIsLimitedToTheSquareAndTakesCornersInAnyOrder) {
  TFourierImage ft;
  ASSERT_TRUE(ft.BuildSpectrum(test::PatternBitmap(20, 10), fmColor));
  const TFourierImage original = ft;
  // Size is 32 here, so coordinates from 40 up, or below 0, lie outside the square.
  ft.ClearRect(40, 40, 100, 100);  // wholly outside: nothing changes
  ft.ClearRect(-100, -100, -1, -1);
  EXPECT_EQ(ft.Red, original.Red);
  ft.ClearRect(100, 5, -100, 3);  // rows 3..5, every column
  for (std::int32_t y = 0; y < ft.Size; ++y)
    for (std::int32_t x = 0; x < 2 * ft.Size; ++x) {
      const float v = ft.Blue[y * 2 * ft.Size + x];
      if (y >= 3 && y <= 5) ASSERT_EQ(v, 0.0f);
      else ASSERT_EQ(v, original.Blue[y * 2 * ft.Size + x]);
    }
  // The full int range of columns together with rows 0..31 covers the whole 32 square; with that
  // spectrum zeroed, the pixel must come back black.
  ft.ClearRect(std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::max(), 31);
  TBitmap back;
  ft.InverseToBitmap(back);
  EXPECT_EQ(back.GetPixel(3, 3), TBgrTriple{});
}

TEST(FourierImage, CopyKeepsSpectraAndRebuildsTables) {
  TFourierImage ft;
  ASSERT_TRUE(ft.BuildSpectrum(test::PatternBitmap(30, 20), fmColor));
  TFourierImage copy;
  // The copy gets the spectra and tables for Size 32, so inverting it must give the same bitmap as
  // the source.
  copy.CopyFrom(ft);
  EXPECT_EQ(copy.Tables().Size(), 32);
  TBitmap a, b;
  ft.InverseToBitmap(a);
  copy.InverseToBitmap(b);
  EXPECT_EQ(a, b);
}

TEST(FourierImage, ProgressCountsColumnsOverEverySpectrum) {
  TFourierImage ft;
  std::vector<int> reports;
  // Color mode on 8 × 8 gives 24 column reports, 100·i/24 each, so the last report is 95.
  ft.OnProgress.Handler = [&](void*, int p) { reports.push_back(p); };
  ASSERT_TRUE(ft.BuildSpectrum(test::PatternBitmap(8, 8), fmColor));
  ASSERT_EQ(reports.size(), 24u);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(reports[i], 100 * i / 24);
}

TEST(FourierImage, RefusesSquaresPastTheLimitAndHandlesEmptyImages) {
  TFourierImage ft;
  // One pixel past kMaxFourierSize needs a square beyond the limit, so the build fails and Size
  // stays 0.
  EXPECT_FALSE(ft.BuildSpectrum(TBitmap(kMaxFourierSize + 1, 1), fmColor));
  EXPECT_EQ(ft.Size, 0);
  TBitmap out(5, 5);
  // With no spectrum, inversion empties the output bitmap and ClearRect does nothing.
  ft.InverseToBitmap(out);
  EXPECT_TRUE(out.Empty());
  ft.ClearRect(0, 0, 10, 10);
  // An empty image is accepted; its picture is 1 × 1 and its inverse is empty.
  ASSERT_TRUE(ft.BuildSpectrum(TBitmap(0, 0), fmGray));
  ft.SpectrumPicture(out);
  EXPECT_EQ(out.Width(), 1);
  ft.InverseToBitmap(out);
  EXPECT_TRUE(out.Empty());
}

}  // namespace
}  // namespace pictavo
