#include <gtest/gtest.h>

#include <sstream>

#include "imageio/parallel.h"
#include "processing/operation_table.h"
#include "row_stage_support.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

using ConvolveStage = test::TStageTest;

TEST_F(ConvolveStage, GivesTheWholeRasterBytes) {
  struct Size {
    std::int32_t w, h;
  };
  // Single pixels, rows and columns (both edges repeat the same pixel), odd widths, bands
  // of 16 rows ending on the last row, one row past it, and many bands.
  const Size sizes[] = {{1, 1}, {1, 37}, {37, 1}, {2, 2}, {97, 61}, {13, 64}, {13, 65}, {13, 66}, {64, 300}};
  // Presets, a divisor, negative sums, 64-bit sums from a filter file's large coefficients.
  const char* filters[] = {"blur", "edges", "high pass 1", "1,1,1,1,1,1,1,1,1/9", "-1,-2,-1,0,0,0,1,2,1/0",
                           "3,0,-7,1,5,2,0,-4,9/-3", "2000000,0,0,0,-1999999,0,0,0,0/1000000"};
  for (const Size& s : sizes) {
    const TBitmap source = test::PatternBitmap(s.w, s.h, 8);
    for (const char* filter : filters) {
      const TBitmap want = test::WholeRaster(source, "--convolve", filter);
      for (const int threads : {1, 2, 7}) {
        SetThreadCount(threads);
        EXPECT_EQ(test::Streamed(source, "--convolve", filter, {1, 5, 64, 100}, threads == 2), want)
            << s.w << "x" << s.h << " " << filter << " on " << threads << " threads";
      }
    }
  }
}

TEST_F(ConvolveStage, RefusesWhatItCannotStream) {
  THeadlessView view;
  std::ostringstream out;
  TOperationContext ctx{view, out};
  const TOperation& op = *FindOperation("--convolve");
  const TBitmap colour = test::PatternBitmap(10, 10);
  for (const char* arg : {"sharpest", "1,2,3/4", "1,1,1,1,1,1,1,1,1"})
    EXPECT_EQ(op.Stream(std::make_unique<test::TInOrderRows>(colour), arg, ctx), nullptr) << arg;
  // 1-bit rows are widened by the whole-raster path first.
  TBitmap mono = colour;
  mono.SetPixelFormat(pxMono1);
  EXPECT_EQ(op.Stream(std::make_unique<test::TInOrderRows>(mono), "blur", ctx), nullptr);
}

}  // namespace
}  // namespace pictavo
