/*
 * Checks that --resample run as a streaming row stage gives the same bytes as the whole-raster
 * operation. The comparisons range over sizes, filters, thread counts, band sizes, pass sets,
 * channel orders and 1-bit images. Arguments that the whole-raster form rejects must give no
 * stage. The fixture builds on TStageTest, whose setup sets grain and band bytes to 1 and whose
 * teardown resets them.
 */
#include <gtest/gtest.h>

#include "imageio/parallel.h"
#include "processing/operation_table.h"
#include "processing/resample_passes.h"
#include "row_stage_support.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

class ResampleStage : public test::TStageTest {
 protected:
  // Also releases any pass set forced by a test, so later tests are not left on it.
  void TearDown() override {
    TStageTest::TearDown();
    UsePassSet(std::nullopt);
  }
};

TEST_F(ResampleStage, GivesTheWholeRasterBytes) {
  struct Size {
    std::int32_t w, h;
    const char* to;
  };
  // Shrinks and enlargements, single pixels, rows and columns, odd widths, a band
  // boundary crossed many times, a steep shrink whose rows read most of the source.
  const Size sizes[] = {{1, 1, "5x3"},     {1, 37, "3x80"},  {37, 1, "80x2"}, {97, 61, "31x20"}, {61, 97, "150x211"},
                        {33, 300, "33x71"}, {7, 400, "9x3"},  {200, 9, "3x1"}, {2, 2, "1x1"},     {45, 46, "-1x139"}};
  for (const Size& s : sizes) {
    const TBitmap source = test::PatternBitmap(s.w, s.h, 3);
    // "none" is tested alongside the filtered kernels.
    for (const char* filter : {"none", "triangle", "hermite", "bell", "bspline", "lanczos3", "mitchell"}) {
      const std::string arg = std::string(s.to) + ":" + filter;
      const TBitmap want = test::WholeRaster(source, "--resample", arg);
      for (const int threads : {1, 2, 7}) {
        SetThreadCount(threads);
        // The band list {1, 7, 64, 200} is read in order by DrainRows, which repeats the last
        // entry: one row, then 7, then 64, then 200 at a time.
        EXPECT_EQ(test::Streamed(source, "--resample", arg, {1, 7, 64, 200}), want)
            << s.w << "x" << s.h << " -> " << arg << " on " << threads << " threads";
      }
    }
  }
}

TEST_F(ResampleStage, EveryInstructionSetAndChannelOrderAlike) {
  const TBitmap source = test::PatternBitmap(83, 129, 4);
  // Forces each available pass set in turn, reading whole rows at once in BGR order and then 5-row
  // bands in RGB order.
  for (const TPassSet set : PassSetsAvailable()) {
    UsePassSet(set);
    for (const char* arg : {"40x50:lanczos3", "170x131:bell"}) {
      const TBitmap want = test::WholeRaster(source, "--resample", arg);
      EXPECT_EQ(test::Streamed(source, "--resample", arg, {300}), want) << arg << " set " << int(set);
      // Rows handed on R,G,B stay so: the channels are filtered alike.
      EXPECT_EQ(test::Streamed(source, "--resample", arg, {5}, true), want) << arg << " set " << int(set);
    }
  }
}

TEST_F(ResampleStage, OneBitRowsAndRefusals) {
  TBitmap mono = test::PatternBitmap(77, 45, 6);
  mono.SetPixelFormat(pxMono1);
  // 1-bit images stream to the same result as the whole-raster form for shrinking, enlarging and
  // aspect-following sizes.
  for (const char* arg : {"20x100:lanczos3", "131x7:none", "-1x30:triangle"})
    EXPECT_EQ(test::Streamed(mono, "--resample", arg, {3, 64}), test::WholeRaster(mono, "--resample", arg)) << arg;

  // What the whole-raster operation reports as an error does not stream.
  THeadlessView view;
  std::ostringstream out;
  TOperationContext ctx{view, out};
  const TBitmap source = test::PatternBitmap(10, 10);
  // Covers a missing filter, an unknown filter, sizes with no pixels, and a 100000x100000 target.
  // Stream must return nullptr for each one.
  for (const char* arg : {"20x20", "20x20:sinc", "-1x-1:bell", "0x5:bell", "100000x100000:bell"})
    EXPECT_EQ(FindOperation("--resample")->Stream(std::make_unique<test::TInOrderRows>(source), arg, ctx), nullptr)
        << arg;
}

}  // namespace
}  // namespace pictavo
