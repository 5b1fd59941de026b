// GIF save of a 6000x4000 photo-like picture at 256 colours (quantizer and code emitter),
// the quantizer's training and pixel mapping, and the emitter and decoder on their own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "formats/gif.h"
#include "formats/gif_decoder.h"
#include "formats/gifemit.h"
#include "formats/index_bands.h"
#include "formats/install.h"
#include "formats/quantize.h"

namespace pictavo {
namespace {

constexpr std::int32_t kWidth = 6000, kHeight = 4000;

// The size defaults to the full 6000x4000 picture; the preview benchmark passes a smaller one.
TBitmap PhotoLike(std::int32_t width = kWidth, std::int32_t height = kHeight) {
  TBitmap bmp(width, height, pxRgb24);
  std::uint32_t state = 12345;
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* p = bmp.RowStart(y);
    for (std::int32_t x = 0; x < width; ++x, p += 3) {
      state = state * 1664525u + 1013904223u;
      // grain is the top 3 bits of the generator state, 0..7.
      const int grain = int(state >> 29);
      // x/24 reaches 249 at x = 5999, so with grain the sum stays under 257; the & 0xFF wraps 256
      // to 0.
      p[0] = std::uint8_t((x / 24 + grain) & 0xFF);
      p[1] = std::uint8_t((y / 16 + grain) & 0xFF);
      p[2] = std::uint8_t(((x + y) / 40 + grain) & 0xFF);
    }
  }
  return bmp;
}

// Indices with runs of varying length, like a quantized picture with flat areas.
std::vector<std::uint8_t> RunnyIndices() {
  // This holds one index byte per pixel, 24,000,000 in all.
  std::vector<std::uint8_t> indices(std::size_t(kWidth) * kHeight);
  std::uint32_t state = 99;
  for (std::size_t i = 0; i < indices.size();) {
    state = state * 1664525u + 1013904223u;
    // state >> 27 is 0..31, so each run has between 1 and 32 equal indices.
    const std::size_t run = 1 + (state >> 27);
    // The i < size test cuts the last run short at the end of the buffer. Each run's index is bits
    // 8..15 of that step's state.
    for (std::size_t k = 0; k < run && i < indices.size(); ++k) indices[i++] = std::uint8_t(state >> 8);
  }
  return indices;
}

void BM_GifSave256(benchmark::State& state) {
  // The hooks are installed outside the timed loop, so their cost is not measured.
  InstallLzwHooks();
  const TBitmap photo = PhotoLike();
  for (auto _ : state) {
    TImageParams params;
    // 8 bits per sample asks the writer for a 256-colour image, so each save includes building the
    // quantizer.
    params.BitsPerSample = 8;
    TMemoryStream out;
    TLocalProgress progress;
    WriteGifStream(out, photo, params, progress.Link);
    benchmark::DoNotOptimize(out.Data().data());
  }
}
BENCHMARK(BM_GifSave256)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_QuantizerBuild256(benchmark::State& state) {
  const TBitmap photo = PhotoLike();
  std::vector<TBgrTriple> palette(256);
  for (auto _ : state) {
    // The timed work is constructing the quantizer, which fills the palette. The object is
    // discarded at the end of each iteration.
    const TColorQuantizer quantizer(photo, palette.data(), 256);
    benchmark::DoNotOptimize(palette.data());
  }
}
BENCHMARK(BM_QuantizerBuild256)->Unit(benchmark::kMillisecond)->Iterations(3);

// A preview-sized picture, as the effects dialog reduces colours on every change.
void BM_QuantizerBuild256Preview(benchmark::State& state) {
  // 320x240 is 76,800 pixels, about 1/312 of the full picture.
  const TBitmap picture = PhotoLike(320, 240);
  std::vector<TBgrTriple> palette(256);
  for (auto _ : state) {
    const TColorQuantizer quantizer(picture, palette.data(), 256);
    benchmark::DoNotOptimize(palette.data());
  }
}
BENCHMARK(BM_QuantizerBuild256Preview)->Unit(benchmark::kMillisecond);

// Every row through MapRow, one after the other on one thread: the lookups alone.
void BM_QuantizerMapRows256(benchmark::State& state) {
  const TBitmap photo = PhotoLike();
  std::vector<TBgrTriple> palette(256);
  // The quantizer is built once before the loop, so only the per-pixel lookups are timed.
  const TColorQuantizer quantizer(photo, palette.data(), 256);
  // One row buffer is reused; each MapRow call overwrites its kWidth indices.
  std::vector<std::uint8_t> indices(kWidth);
  for (auto _ : state) {
    for (std::int32_t y = 0; y < kHeight; ++y) quantizer.MapRow(photo.RowStart(y), kWidth, indices.data());
    benchmark::DoNotOptimize(indices.data());
  }
  // Items are pixels, so the reported rate is pixels per second.
  state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_QuantizerMapRows256)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every row in bands on every thread, as the BMP, PCX, Targa and PNG writers take them.
void BM_QuantizerMapBands256(benchmark::State& state) {
  const TBitmap photo = PhotoLike();
  std::vector<TBgrTriple> palette(256);
  const TColorQuantizer quantizer(photo, palette.data(), 256);
  for (auto _ : state) {
    // A new TIndexBands is made each iteration, and every row is fetched top to bottom. Real time
    // is reported because the mapping may run on other threads.
    TIndexBands bands(quantizer, photo, TIndexBands::ioTopDown);
    for (std::int32_t y = 0; y < kHeight; ++y) benchmark::DoNotOptimize(bands.Row(y));
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_QuantizerMapBands256)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_GifEmitCodes(benchmark::State& state) {
  const std::vector<std::uint8_t> indices = RunnyIndices();
  for (auto _ : state) {
    TMemoryStream out;
    EmitGifCodes(out, kHeight, kWidth, false, indices.data(), 8);
    benchmark::DoNotOptimize(out.Data().data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(indices.size()));
}
BENCHMARK(BM_GifEmitCodes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GifDecode(benchmark::State& state) {
  const std::vector<std::uint8_t> indices = RunnyIndices();
  TMemoryStream encoded;
  // The stream is encoded once before the loop; only decoding is timed.
  EmitGifCodes(encoded, kHeight, kWidth, false, indices.data(), 8);
  std::vector<std::uint8_t> decoded(indices.size());
  for (auto _ : state) {
    // The stream is rewound so each decode reads the codes from their start.
    encoded.Seek(0);
    DecodeGifImage(encoded, kHeight, kWidth, decoded.data(), false);
    benchmark::DoNotOptimize(decoded.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(indices.size()));
}
BENCHMARK(BM_GifDecode)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace pictavo
