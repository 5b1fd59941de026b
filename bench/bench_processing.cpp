// The processing operations on a 6000 x 4000 photo-sized image, with a plain copy of the
// same pixels as the yardstick for the memory-bound ones. They run on PICTAVO_THREADS
// threads (default: one a core), so times are wall-clock.
#include <benchmark/benchmark.h>

#include <cstring>

#include "imageio/raster_ops.h"
#include "processing/colour_adjust.h"
#include "processing/geometry.h"
#include "processing/resample.h"
#include "processing/resample_passes.h"

namespace pictavo {
namespace {

constexpr std::int32_t kWidth = 6000, kHeight = 4000;

// Smooth gradients with some texture, so no operation meets a degenerate input.
const TBitmap& Photo() {
  static const TBitmap image = [] {
    TBitmap bmp(kWidth, kHeight);
    for (std::int32_t y = 0; y < kHeight; ++y) {
      std::uint8_t* p = bmp.RowStart(y);
      for (std::int32_t x = 0; x < kWidth; ++x, p += 3) {
        p[0] = std::uint8_t(x * 255 / kWidth + ((x * y) & 15));
        p[1] = std::uint8_t(y * 255 / kHeight);
        p[2] = std::uint8_t((x + y) / 40 + ((x ^ y) & 7));
      }
    }
    return bmp;
  }();
  return image;
}

const TRect kWhole{0, 0, kWidth, kHeight};

void BM_MemoryCopy(benchmark::State& state) {
  TBitmap dst(kWidth, kHeight);
  for (auto _ : state) {
    std::memcpy(dst.Bits(), Photo().Bits(), std::size_t(Photo().ByteCount()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemoryCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// In-place operations run on one working copy: each pass changes it again, which costs
// the same as the first.
template <void (*Op)(TBitmap&)>
void InPlace(benchmark::State& state) {
  TBitmap img = Photo();
  for (auto _ : state) {
    Op(img);
    benchmark::ClobberMemory();
  }
}

void FlipH(TBitmap& b) { FlipHorizontal(b); }
void FlipV(TBitmap& b) { FlipVertical(b); }
void Negative(TBitmap& b) { Negate(b, kWhole); }
void Gray(TBitmap& b) { Grayscale(b, kWhole); }
void Turn90(TBitmap& b) { RotateQuarterTurns(b, 1); }
BENCHMARK(InPlace<FlipH>)->Name("BM_FlipHorizontal")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InPlace<FlipV>)->Name("BM_FlipVertical")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InPlace<Negative>)->Name("BM_MakeNegative")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InPlace<Gray>)->Name("BM_ToGrayscale")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InPlace<Turn90>)->Name("BM_Rotate90")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Rotate30Antialiased(benchmark::State& state) {
  TBitmap out;
  for (auto _ : state) {
    RotateBitmap(Photo(), out, 30, true, clWhite);
    benchmark::DoNotOptimize(out.Bits());
  }
}
BENCHMARK(BM_Rotate30Antialiased)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Resample(benchmark::State& state) {
  const auto filter = TResampleFilter(state.range(0));
  state.SetLabel(FilterEntry(filter).Name);
  TBitmap out(1500, 1000);
  for (auto _ : state) {
    if (filter == rfNone)
      StretchPlain(Photo(), out);
    else
      ResampleFiltered(Photo(), out, filter);
    benchmark::DoNotOptimize(out.Bits());
  }
}
BENCHMARK(BM_Resample)->DenseRange(0, kResampleFilterCount - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Lanczos3 shrink and a 1.5x enlargement with each instruction set the processor offers.
void BM_ResamplePassSet(benchmark::State& state) {
  const std::vector<TPassSet> sets = PassSetsAvailable();
  if (std::size_t(state.range(0)) >= sets.size()) {
    state.SkipWithError("not offered by this processor");
    return;
  }
  UsePassSet(sets[std::size_t(state.range(0))]);
  const bool shrink = state.range(1) == 0;
  state.SetLabel(shrink ? "shrink to 1500x1000" : "enlarge to 9000x6000");
  TBitmap out(shrink ? 1500 : 9000, shrink ? 1000 : 6000);
  for (auto _ : state) {
    ResampleFiltered(Photo(), out, rfLanczos3);
    benchmark::DoNotOptimize(out.Bits());
  }
  UsePassSet(std::nullopt);
}
BENCHMARK(BM_ResamplePassSet)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pictavo
