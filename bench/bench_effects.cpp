// The effects on photo-sized images: 3x3 convolution and morphology on 6000 x 4000, the
// Fourier filter's forward and inverse transform of a 4096 x 4096 gray image, and the
// effects dialog's preview refresh and spectrum thumbnail of the 6000 x 4000 photo.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "processing/effects/convolve.h"
#include "processing/effects/fourier_image.h"
#include "processing/effects/morph.h"
#include "processing/effects_fourier.h"
#include "processing/effects_pages.h"

namespace pictavo {
namespace {

// Smooth shading with fine texture, like a photograph rather than noise or a flat fill.
TBitmap PhotoLike(std::int32_t w, std::int32_t h) {
  TBitmap bmp(w, h);
  std::uint32_t state = 12345;
  for (std::int32_t y = 0; y < h; ++y) {
    std::uint8_t* p = bmp.RowStart(y);
    for (std::int32_t x = 0; x < w; ++x, p += 3) {
      state = state * 1664525u + 1013904223u;
      const int grain = int(state >> 28) - 8;
      const double shade = 128 + 90 * std::sin(x * 0.002) * std::cos(y * 0.003);
      p[0] = std::uint8_t(std::clamp(int(shade) + grain, 0, 255));
      p[1] = std::uint8_t(std::clamp(int(shade * 0.8 + 30) + grain, 0, 255));
      p[2] = std::uint8_t(std::clamp(int(255 - shade) + grain, 0, 255));
    }
  }
  return bmp;
}

const TBitmap& Photo() {
  static const TBitmap photo = PhotoLike(6000, 4000);
  return photo;
}

void BM_Convolve3x3(benchmark::State& state, const char* preset) {
  const TConvolutionFilter filter = FindFilterPreset(preset)->Filter;
  TBitmap bmp = Photo();
  for (auto _ : state) {
    Convolve3x3(bmp, filter, WholeImage(bmp));
    benchmark::DoNotOptimize(bmp.Bits());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(bmp.Width()) * bmp.Height());
}
BENCHMARK_CAPTURE(BM_Convolve3x3, blur, "Blur")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convolve3x3, high_pass_1, "High Pass 1")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MorphMaximum(benchmark::State& state) {
  TBitmap bmp = Photo();
  for (auto _ : state) {
    MorphFilter(bmp, std::int32_t(state.range(0)), mkMaximum, WholeImage(bmp));
    benchmark::DoNotOptimize(bmp.Bits());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(bmp.Width()) * bmp.Height());
}
BENCHMARK(BM_MorphMaximum)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FourierForwardInverseGray(benchmark::State& state) {
  const std::int32_t n = std::int32_t(state.range(0));
  TBitmap gray = PhotoLike(n, n);
  TBitmap out;
  for (auto _ : state) {
    TFourierImage ft;
    ft.BuildSpectrum(gray, fmGray);
    ft.InverseToBitmap(out);
    benchmark::DoNotOptimize(out.Bits());
  }
}
BENCHMARK(BM_FourierForwardInverseGray)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the effects dialog does on every scroll or zoom of a photo: the displayed area
// copied out at the view's zoom (fitted, and 100 % scrolled), then one page's effect on it.
void BM_DialogPreviewRefresh(benchmark::State& state) {
  const double zoom = double(state.range(0)) / 1000;
  const TPreviewMapping mapping{zoom, zoom >= 1 ? 2000 : 0, zoom >= 1 ? 1500 : 0};
  TEffectParams params;
  params.Contrast = 30;
  TBitmap preview;
  const TBitmap& photo = Photo();
  for (auto _ : state) {
    RenderDisplayed(photo, mapping, 600, 400, preview);
    ApplyEffectPage(epContrast, params, preview, mapping);
    benchmark::DoNotOptimize(preview.Bits());
  }
}
BENCHMARK(BM_DialogPreviewRefresh)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The FFT page's spectrum of a photo: the 128-pixel thumbnail and its gray spectrum.
void BM_DialogSpectrumThumbnail(benchmark::State& state) {
  TBitmap thumb;
  const TBitmap& photo = Photo();
  for (auto _ : state) {
    SpectrumThumbnail(photo, thumb);
    TFourierImage ft;
    ft.BuildSpectrum(thumb, fmGray);
    benchmark::DoNotOptimize(ft.Gray.data());
  }
}
BENCHMARK(BM_DialogSpectrumThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pictavo
