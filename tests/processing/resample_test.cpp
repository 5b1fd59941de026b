#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "imageio/parallel.h"
#include "processing/image_proc.h"
#include "processing/resample.h"
#include "processing/resample_passes.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using test::PatternBitmap;

TEST(Resample, ContributorEdgesMirrorAndClamp) {
  // Upscaling 2 -> 4 with the triangle: column 1 straddles both pixels, column 3 reaches
  // past the edge and is mirrored back onto pixel 1.
  const auto up = BuildContributors(2, 4, rfTriangle);
  ASSERT_EQ(up[1].Items.size(), 2u);
  EXPECT_EQ(up[1].Items[0].Index, 0);
  EXPECT_DOUBLE_EQ(up[1].Items[0].Weight, 0.5);
  EXPECT_EQ(up[1].Items[1].Index, 1);
  EXPECT_DOUBLE_EQ(up[1].Items[1].Weight, 0.5);
  ASSERT_EQ(up[3].Items.size(), 2u);
  EXPECT_EQ(up[3].Items[0].Index, 1);
  EXPECT_EQ(up[3].Items[1].Index, 1);
  EXPECT_DOUBLE_EQ(up[3].Items[1].Weight, 0.5);

  // Lanczos3 shrinking 3 -> 1 reaches j = 9, mirrored to -4 and clamped to the last pixel.
  const auto down = BuildContributors(3, 1, rfLanczos3);
  bool sawLast = false;
  for (const TContributor& c : down[0].Items) {
    EXPECT_GE(c.Index, 0);
    EXPECT_LE(c.Index, 2);
    sawLast |= c.Index == 2;
  }
  EXPECT_TRUE(sawLast);
}

TEST(Resample, FilterSupportsAndKernels) {
  struct Case {
    TResampleFilter filter;
    const char* name;
    double support, atZero;
    std::size_t tapsAtScaleOne;  // non-zero taps of an integer position (sin(pi k) is not 0 in doubles)
  };
  for (const Case c : {Case{rfTriangle, "triangle", 1.0, 1.0, 1}, Case{rfHermite, "hermite", 1.0, 1.0, 1},
                       Case{rfBell, "bell", 1.5, 0.75, 3}, Case{rfBSpline, "bspline", 2.0, 2.0 / 3.0, 3},
                       Case{rfLanczos3, "lanczos3", 3.0, 1.0, 5}, Case{rfMitchell, "mitchell", 2.0, 16.0 / 18.0, 3}}) {
    const TFilterEntry& f = FilterEntry(c.filter);
    EXPECT_STREQ(f.Name, c.name);
    EXPECT_DOUBLE_EQ(f.Support, c.support) << c.name;
    EXPECT_NEAR(f.Kernel(0), c.atZero, 1e-12) << c.name;
    EXPECT_EQ(f.Kernel(c.support), 0) << c.name;
    EXPECT_EQ(f.Kernel(-c.support - 0.25), 0) << c.name;
    EXPECT_NE(f.Kernel(c.support - 0.3), 0) << c.name;
    // Integer positions of a same-size resample: the kernel's zeros are skipped.
    EXPECT_EQ(BuildContributors(10, 10, c.filter)[5].Items.size(), c.tapsAtScaleOne) << c.name;
    // Shrinking by 2 doubles the reach.
    const auto half = BuildContributors(20, 10, c.filter)[5].Items;
    EXPECT_GE(half.size(), std::size_t(2 * c.support)) << c.name;
  }
  EXPECT_EQ(FilterEntry(rfNone).Kernel, nullptr);
  EXPECT_NEAR(FilterEntry(rfMitchell).Kernel(1.0), 1.0 / 18.0, 1e-12);
  EXPECT_NEAR(FilterEntry(rfBSpline).Kernel(1.0), 1.0 / 6.0, 1e-12);
  EXPECT_NEAR(FilterEntry(rfLanczos3).Kernel(0.5), 0.6079271018540267, 1e-12);
}

// The two passes written the plain way, one value at a time in the contributors' order:
// whatever the optimised passes do, their bytes must equal these.
std::vector<std::uint8_t> PlainResample(const std::vector<std::uint8_t>& src, std::int32_t w, std::int32_t h,
                                        std::int32_t W, std::int32_t H, int channels, TResampleFilter f) {
  const auto round = [](double s) { return std::uint8_t(s > 255 ? 255 : s < 0 ? 0 : std::nearbyint(s)); };
  const auto across = BuildContributors(w, W, f), down = BuildContributors(h, H, f);
  std::vector<std::uint8_t> mid(std::size_t(W) * h * channels), dst(std::size_t(W) * H * channels);
  for (std::int32_t r = 0; r < h; ++r)
    for (std::int32_t i = 0; i < W; ++i)
      for (int c = 0; c < channels; ++c) {
        double sum = 0;
        for (const TContributor& t : across[std::size_t(i)].Items)
          sum += t.Weight * src[(std::size_t(r) * w + std::size_t(t.Index)) * channels + c];
        mid[(std::size_t(r) * W + i) * channels + c] = round(sum);
      }
  for (std::int32_t col = 0; col < W; ++col)
    for (std::int32_t i = 0; i < H; ++i)
      for (int c = 0; c < channels; ++c) {
        double sum = 0;
        for (const TContributor& t : down[std::size_t(i)].Items)
          sum += t.Weight * mid[(std::size_t(t.Index) * W + col) * channels + c];
        dst[(std::size_t(i) * W + col) * channels + c] = round(sum);
      }
  return dst;
}

TEST(Resample, PassesEqualThePlainSumsForEveryFilter) {
  struct Case {
    std::int32_t w, h, W, H;
  };
  // Shrinking, enlarging, both at once, single rows and columns, and sizes that are no
  // multiple of any vector width. The wide ones make pass 1's window of converted source
  // bytes wrap many times, and cover the whole row in a steep shrink.
  const Case cases[] = {{37, 23, 11, 7}, {13, 9, 40, 29}, {50, 3, 17, 10}, {5, 50, 12, 8}, {2, 2, 4, 4},
                        {67, 66, 66, 67}, {1, 9, 3, 4}, {9, 1, 4, 3}, {101, 17, 25, 5}, {1003, 3, 251, 2},
                        {211, 2, 845, 3}, {999, 2, 3, 2}, {6, 1, 1000, 1}};
  std::mt19937 random(7);
  for (const Case c : cases) {
    TBitmap src(c.w, c.h);
    std::vector<std::uint8_t> bytes;
    TImageMask mask, scaled;
    mask.Allocate(c.w, c.h, 8);
    std::vector<std::uint8_t> maskBytes;
    for (std::int32_t y = 0; y < c.h; ++y)
      for (std::int32_t x = 0; x < c.w; ++x) {
        const TBgrTriple p{std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())};
        src.SetPixel(x, y, p);
        bytes.insert(bytes.end(), {p.Blue, p.Green, p.Red});
        maskBytes.push_back(std::uint8_t(random()));
        mask.Row(y)[x] = maskBytes.back();
      }
    for (const TPassSet set : PassSetsAvailable()) {
      for (int f = rfTriangle; f < kResampleFilterCount; ++f) {
        const auto filter = TResampleFilter(f);
        UsePassSet(set);
        TBitmap dst(c.W, c.H);
        ResampleFiltered(src, dst, filter);
        const auto want = PlainResample(bytes, c.w, c.h, c.W, c.H, 3, filter);
        scaled.Allocate(c.W, c.H, 8);
        ResampleMask(mask, scaled, filter);
        const auto wantMask = PlainResample(maskBytes, c.w, c.h, c.W, c.H, 1, filter);
        for (std::int32_t y = 0; y < c.H; ++y) {
          ASSERT_EQ(std::vector<std::uint8_t>(dst.RowStart(y), dst.RowStart(y) + 3 * c.W),
                    std::vector<std::uint8_t>(want.begin() + 3 * y * c.W, want.begin() + 3 * (y + 1) * c.W))
              << FilterEntry(filter).Name << " set " << int(set) << " " << c.w << "x" << c.h << " -> " << c.W << "x" << c.H << " row " << y;
          ASSERT_EQ(std::vector<std::uint8_t>(scaled.Row(y), scaled.Row(y) + c.W),
                    std::vector<std::uint8_t>(wantMask.begin() + y * c.W, wantMask.begin() + (y + 1) * c.W))
              << "mask " << FilterEntry(filter).Name << " " << c.w << "x" << c.h << " row " << y;
        }
      }
    }
  }
  UsePassSet(std::nullopt);
}

TEST(Resample, OneThreadsSmallBandsEqualThePlainSums) {
  // On one thread the bands shrink until the intermediate rows they need fit in the
  // cache: 1000 source rows of 600 intermediate pixels are far too many, so this steep
  // shrink runs in several small bands, each reading rows the one before also read.
  const std::int32_t w = 1200, h = 1000, W = 600, H = 100;
  const TBitmap src = PatternBitmap(w, h, 9);
  std::vector<std::uint8_t> bytes;
  for (std::int32_t y = 0; y < h; ++y) bytes.insert(bytes.end(), src.RowStart(y), src.RowStart(y) + 3 * w);
  const auto want = PlainResample(bytes, w, h, W, H, 3, rfLanczos3);
  SetThreadCount(1);
  TBitmap dst(W, H);
  ResampleFiltered(src, dst, rfLanczos3);
  SetThreadCount(0);
  for (std::int32_t y = 0; y < H; ++y)
    ASSERT_EQ(std::vector<std::uint8_t>(dst.RowStart(y), dst.RowStart(y) + 3 * W),
              std::vector<std::uint8_t>(want.begin() + 3 * y * W, want.begin() + 3 * (y + 1) * W))
        << "row " << y;
}

TEST(Resample, SumsRoundHalvesToEven) {
  // 2 -> 4 with the triangle: column 1 is the mean of the two pixels.
  struct Case {
    std::uint8_t a, b, mid;
  };
  for (const Case c : {Case{0, 100, 50}, Case{1, 2, 2}, Case{2, 3, 2}, Case{254, 255, 254}}) {
    TBitmap src(2, 1);
    src.SetPixel(0, 0, {c.a, c.a, c.a});
    src.SetPixel(1, 0, {c.b, c.b, c.b});
    TBitmap dst(4, 1);
    ResampleFiltered(src, dst, rfTriangle);
    EXPECT_EQ(dst.GetPixel(0, 0).Red, c.a);
    EXPECT_EQ(dst.GetPixel(1, 0).Red, c.mid) << int(c.a) << "," << int(c.b);
    EXPECT_EQ(dst.GetPixel(2, 0).Red, c.b);
    EXPECT_EQ(dst.GetPixel(3, 0).Red, c.b);
  }
}

TEST(Resample, SizesFollowTheAspectRatio) {
  struct Case {
    std::int32_t w, h, wantW, wantH;
  };
  for (const Case c : {Case{-1, 50, 100, 50}, Case{80, -1, 80, 40}, Case{-1, -1, 200, 100}}) {
    TBitmap img = PatternBitmap(200, 100);
    TImageProc proc;
    proc.SetTargetBitmap(&img);
    proc.Resample(c.w, c.h, rfTriangle);
    EXPECT_EQ(img.Width(), c.wantW);
    EXPECT_EQ(img.Height(), c.wantH);
    EXPECT_TRUE(proc.CanUndo());  // also when nothing was scaled
  }
  TBitmap img = PatternBitmap(4, 4);
  TImageProc proc;
  proc.SetTargetBitmap(&img);
  for (auto [w, h] : {std::pair{0, 5}, std::pair{1 << 20, 1 << 20}, std::pair{-1, 0}}) {
    proc.Resample(w, h, rfBell);
    EXPECT_EQ(img, PatternBitmap(4, 4));
    EXPECT_FALSE(proc.CanUndo());
  }
  // A small result whose first pass (new width, old height) would pass the limit.
  TBitmap tall = PatternBitmap(4, 64);
  proc.SetTargetBitmap(&tall);
  proc.Resample(1 << 24, 1, rfTriangle);
  EXPECT_EQ(tall, PatternBitmap(4, 64));
  EXPECT_FALSE(proc.CanUndo());
}

TEST(Resample, TinyAndOneBitImages) {
  // A single pixel keeps its colour whichever way it is scaled.
  for (TResampleFilter f : {rfNone, rfBell, rfLanczos3, rfTriangle}) {
    TBitmap img(1, 1);
    img.Fill(RgbColor(10, 200, 30));
    TImageProc proc;
    proc.SetTargetBitmap(&img);
    proc.Resample(4, 4, f);
    ASSERT_EQ(img.Width(), 4);
    for (std::int32_t y = 0; y < 4; ++y)
      for (std::int32_t x = 0; x < 4; ++x) EXPECT_EQ(img.GetPixel(x, y).ToColor(), RgbColor(10, 200, 30)) << int(f);
  }
  // 1-bit images are stretched without filtering and stay 1-bit.
  TBitmap mono = PatternBitmap(6, 4);
  mono.SetPixelFormat(pxMono1);
  TBitmap img = mono;
  TImageProc proc;
  proc.SetTargetBitmap(&img);
  proc.Resample(12, 8, rfMitchell);
  ASSERT_EQ(img.PixelFormat(), pxMono1);
  for (std::int32_t y = 0; y < 8; ++y)
    for (std::int32_t x = 0; x < 12; ++x) EXPECT_EQ(img.GetPixel(x, y), mono.GetPixel(x / 2, y / 2));
}

TEST(Resample, AlphaMaskFollowsTheImage) {
  THeadlessView view;
  view.Image() = PatternBitmap(8, 4);
  view.AlphaMask().ResetOpaque(8, 4);
  TImageProc proc;
  proc.SetAttachedView(&view);
  proc.Resample(16, 8, rfLanczos3);
  EXPECT_TRUE(view.AlphaMask().SameSize(16, 8));
  EXPECT_TRUE(view.AlphaMask().Full);
  EXPECT_TRUE(view.AlphaMask().FullyOpaque());

  // Left half transparent, right half opaque: filtered with the triangle.
  view.AlphaMask().Allocate(16, 8, 8);
  for (std::int32_t y = 0; y < 8; ++y)
    for (std::int32_t x = 8; x < 16; ++x) view.AlphaMask().SetPixel(x, y, 255);
  proc.Resample(8, 4, rfNone);
  const TImageMask& alpha = view.AlphaMask();
  ASSERT_TRUE(alpha.SameSize(8, 4));
  EXPECT_FALSE(alpha.Full);
  EXPECT_EQ(alpha.GetPixel(0, 1), 0);
  EXPECT_EQ(alpha.GetPixel(7, 1), 255);
  EXPECT_GT(alpha.GetPixel(4, 1), 0);
  EXPECT_LT(alpha.GetPixel(3, 1), 255);
}

}  // namespace
}  // namespace pictavo
