// The row-parallel engines give the same bytes at any thread count, and their progress
// still arrives on the calling thread, in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "formats/quantize.h"
#include "imageio/parallel.h"
#include "imageio/raster_ops.h"
#include "processing/colour_adjust.h"
#include "processing/effects/convolve.h"
#include "processing/effects/distortions.h"
#include "processing/effects/fourier_image.h"
#include "processing/effects/morph.h"
#include "processing/geometry.h"
#include "processing/resample.h"
#include "processing/rotate_lines.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

// The rectangle spanning the whole bitmap from its origin, for the operations that take a region.
TRect Whole(const TBitmap& b) { return {0, 0, b.Width(), b.Height()}; }

// The output is created at the target size first; ResampleFiltered scales b into whatever size out
// already has.
TBitmap Resampled(const TBitmap& b, std::int32_t w, std::int32_t h, TResampleFilter f) {
  TBitmap out(w, h);
  ResampleFiltered(b, out, f);
  return out;
}

// The output starts empty and RotateBitmap gives it its size; the fixed fill colour makes
// uncovered corners compare equal from run to run.
TBitmap Rotated(const TBitmap& b, double degrees, bool antialias) {
  TBitmap out;
  RotateBitmap(b, out, degrees, antialias, TColor(0x00A05010));
  return out;
}

// b arrives by value, so switching it to 1-bit pixels leaves the caller's source as it was.
TBitmap RotatedOneBit(TBitmap b, double degrees) {
  b.SetPixelFormat(pxMono1);
  TBitmap out;
  RotateOneBitBitmap(b, out, degrees, true);
  return out;
}

// Builds a colour spectrum, clears a small block of it and transforms back, so both the forward
// and the inverse transform take part in the comparison.
TBitmap Spectrum(const TBitmap& b) {
  TFourierImage ft;
  ft.BuildSpectrum(b, fmColor);
  ft.ClearRect(1, 1, 2, 2);
  TBitmap out;
  ft.InverseToBitmap(out);
  return out;
}

// Quantizes a copy in place, leaving the shared source untouched.
TBitmap Quantized(TBitmap b) {
  QuantizeInPlace(b, 200);
  return b;
}

// A named case: Run takes its bitmap by value, so the same source can be fed to it again even when
// the operation works in place.
struct TOperation {
  const char* Name;
  std::function<TBitmap(TBitmap)> Run;
};

const std::vector<TOperation>& Operations() {
  // Built once on first use. The resampler sizes go through std::max(1, ...), so a 1-pixel side
  // divided by 3 or 2 still asks for one pixel instead of zero.
  static const std::vector<TOperation> ops = {
      {"grayscale", [](TBitmap b) { Grayscale(b, Whole(b)); return b; }},
      {"negative", [](TBitmap b) { Negate(b, Whole(b)); return b; }},
      {"contrast", [](TBitmap b) { AdjustContrast(b, Whole(b), {}, 30, {128, 128, 128}); return b; }},
      {"hsv", [](TBitmap b) { ShiftHSV(b, Whole(b), {}, 20, 10, -5); return b; }},
      {"hsl", [](TBitmap b) { ShiftHSL(b, Whole(b), {}, 20, 10, -5); return b; }},
      {"equalize", [](TBitmap b) { EqualizeHistogram(b, Whole(b)); return b; }},
      {"lanczos shrink", [](TBitmap b) { return Resampled(b, std::max(1, b.Width() / 3), std::max(1, b.Height() / 2), rfLanczos3); }},
      {"mitchell grow", [](TBitmap b) { return Resampled(b, b.Width() * 2 + 1, b.Height() + 3, rfMitchell); }},
      {"rotate 30 antialiased", [](TBitmap b) { return Rotated(b, 30, true); }},
      {"rotate -17.5", [](TBitmap b) { return Rotated(b, -17.5, false); }},
      {"rotate 100", [](TBitmap b) { return Rotated(b, 100, true); }},
      {"rotate 1-bit", [](TBitmap b) { return RotatedOneBit(std::move(b), -33); }},
      {"flip horizontal", [](TBitmap b) { FlipHorizontal(b); return b; }},
      {"flip vertical", [](TBitmap b) { FlipVertical(b); return b; }},
      {"turn left", [](TBitmap b) { RotateQuarterTurns(b, 1); return b; }},
      {"turn right", [](TBitmap b) { RotateQuarterTurns(b, -1); return b; }},
      {"emboss", [](TBitmap b) { Convolve3x3(b, FindFilterPreset("Emboss")->Filter, Whole(b)); return b; }},
      {"blur in a region", [](TBitmap b) { Convolve3x3(b, FindFilterPreset("Blur")->Filter, {1, 2, b.Width() - 1, b.Height()}); return b; }},
      {"closing", [](TBitmap b) { MorphFilter(b, 2, mkClosing, Whole(b)); return b; }},
      {"bump map", [](TBitmap b) { BumpMap(b, {b.Width() / 2, b.Height() / 3, 40, 30, clWhite, 60}, Whole(b)); return b; }},
      {"lens", [](TBitmap b) { Lens(b, {b.Width() / 2, b.Height() / 2, b.Width(), b.Height(), 1.7}); return b; }},
      {"wave", [](TBitmap b) { Wave(b, {6, 9, 30, false}); return b; }},
      {"fourier", [](TBitmap b) { return Spectrum(b); }},
      {"quantize", [](TBitmap b) { return Quantized(std::move(b)); }},
  };
  return ops;
}

// Every image here is far below the work a thread normally waits for, so the grain goes
// down to one pixel: the small sizes then split at every thread count.
class ThreadCounts : public ::testing::Test {
 protected:
  void SetUp() override { SetParallelGrain(1); }
  // Puts both settings back to 0 so the thread count and grain set by a test do not carry into
  // later tests.
  void TearDown() override {
    SetThreadCount(0);
    SetParallelGrain(0);
  }
};

TEST_F(ThreadCounts, EveryOperationGivesTheSameBytesAtOneTwoAndSevenThreads) {
  // One-pixel sides leave fewer rows or columns than threads, while 64x300 gives many rows to each
  // thread.
  const std::vector<std::pair<std::int32_t, std::int32_t>> sizes = {{97, 61}, {1, 1}, {1, 37}, {37, 1}, {64, 300}};
  for (const TOperation& op : Operations())
    for (auto [w, h] : sizes) {
      const TBitmap source = test::PatternBitmap(w, h, 5);
      SetThreadCount(1);
      // The single-thread result is the reference; source is copied into each Run, so every run
      // starts from the same pixels.
      const TBitmap one = op.Run(source);
      for (int threads : {2, 7}) {
        SetThreadCount(threads);
        EXPECT_TRUE(op.Run(source) == one) << op.Name << " " << w << "x" << h << " at " << threads << " threads";
      }
    }
}

// The three shears now run without whole-image intermediates; these are digests of what
// the three-buffer version gave, so the result stays exactly what it was.
std::uint64_t Digest(const TBitmap& b) {
  // An FNV-1a style hash: each value is xored in and the result multiplied, starting from the
  // usual 64-bit offset basis.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  // Width and height go in first, so the shape counts as well as the pixel bytes.
  mix(std::uint64_t(b.Width()));
  mix(std::uint64_t(b.Height()));
  // Only the 3 * Width pixel bytes of each row are mixed, so row padding never enters the digest;
  // this reads three bytes per pixel.
  for (std::int32_t y = 0; y < b.Height(); ++y)
    for (std::int32_t x = 0; x < 3 * b.Width(); ++x) mix(b.RowStart(y)[x]);
  return h;
}

TEST_F(ThreadCounts, ShearRotationKeepsItsFormerResults) {
  struct Case {
    std::int32_t W, H;
    double Degrees;
    bool Antialias;
    std::uint64_t Expected;
  };
  // Cases cover 1x1, one-pixel strips, angles near 45 degrees and sizes large enough for many
  // bands, each paired with the digest it must give.
  const Case cases[] = {
      {97, 61, 30, true, 0xe4b5e97cd2a967cbull},     {97, 61, -30, true, 0x8a6993b1c54afd99ull},
      {61, 97, 44.9, true, 0x98cf82ca24d3108eull},   {97, 61, 12.345, false, 0x589d6de6ef987f37ull},
      {1, 1, 30, true, 0x5d19ebf895ff570ull},        {1, 40, -45, true, 0x2a033f9af95a7bffull},
      {40, 1, 7, true, 0x9fd7e3f009a5ea80ull},       {300, 7, -3, false, 0x99cfeec9b8870cfcull},
      {5, 300, 0.5, true, 0x6cebd75d00e10ca3ull},    {640, 481, 30, true, 0x137ece9667cab97dull},
      {481, 640, -41, true, 0x6ef07ead92c674d7ull},
  };
  // Each vector level is capped in turn and must give the same digest at every thread count, so
  // all code paths agree bit for bit.
  for (TVectorLevel level : {vlBaseline, vlAvx2, vlAvx512}) {
    CapShearVectorLevel(level);
    for (const Case& c : cases)
      for (int threads : {1, 2, 7}) {
        SetThreadCount(threads);
        TBitmap out;
        // A failed rotation stops this case before its digest is compared.
        ASSERT_TRUE(ShearRotate(test::PatternBitmap(c.W, c.H, 9), out, c.Degrees, c.Antialias, TColor(0x000030C0)));
        EXPECT_EQ(Digest(out), c.Expected) << c.W << "x" << c.H << " by " << c.Degrees << " at " << threads
                                           << " threads, vector level " << int(ShearVectorLevel());
      }
  }
  // Leaves the cap at vlAvx512, the highest level tried here, for the tests that follow.
  CapShearVectorLevel(vlAvx512);
}

TEST_F(ThreadCounts, ProgressComesFromTheCallingThreadInOrder) {
  const std::thread::id caller = std::this_thread::get_id();
  // Both the single-thread path and a split over three threads must report on the caller.
  for (int threads : {1, 3}) {
    SetThreadCount(threads);
    TBitmap b = test::PatternBitmap(50, 400);
    std::vector<int> seen;
    bool elsewhere = false;
    // The callback records each percent and notes whether any call came from a thread other than
    // the test's.
    TWorkerProgress progress{[&](void*, int p) {
                               elsewhere |= std::this_thread::get_id() != caller;
                               seen.push_back(p);
                             },
                             nullptr};
    Convolve3x3(b, FindFilterPreset("Blur")->Filter, Whole(b), progress);
    EXPECT_FALSE(elsewhere);
    // The blur reports once per row here, so 400 rows give 400 reports.
    ASSERT_EQ(seen.size(), 400u);
    // Report y must be int((y + 1) * 100 / 399.5): y = 0 gives 0 and y = 399 gives int(100.125) =
    // 100, so the values rise from 0 to 100 in row order.
    for (std::size_t y = 0; y < seen.size(); ++y) EXPECT_EQ(seen[y], int((y + 1) * (100.0 / 399.5)));
  }
}

}  // namespace
}  // namespace pictavo
