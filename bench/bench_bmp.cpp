// Reading and writing a 6000x4000 24-bit bitmap, and reducing it to 256 and 16 colours.
#include <benchmark/benchmark.h>

#include "formats/bmp.h"
#include "formats/quantize.h"

namespace {

using namespace pictavo;

constexpr std::int32_t kWidth = 6000, kHeight = 4000;

// A photo-like picture: smooth gradients with some texture, many distinct colours.
const TBitmap& Picture() {
  // A function-local static is built by the lambda on the first call, which C++ makes thread-safe;
  // every benchmark in this file then shares the same picture.
  static const TBitmap picture = [] {
    TBitmap b(kWidth, kHeight);
    // A fixed seed gives the same picture on every run, so timings stay comparable.
    std::uint32_t noise = 12345;
    for (std::int32_t y = 0; y < kHeight; ++y) {
      std::uint8_t* p = b.RowStart(y);
      for (std::int32_t x = 0; x < kWidth; ++x, p += 3) {
        // This is a linear congruential step; unsigned arithmetic wraps modulo 2^32. Shifting
        // right by 29 keeps the top 3 bits (0..7), and by 28 the top 4 bits (0..15).
        noise = noise * 1664525u + 1013904223u;
        // The uint8_t cast keeps only the low 8 bits, so sums past 255 wrap. For example, x = 5999
        // gives 5999*255/6000 = 254, and adding the largest noise term (7) gives 261, which is
        // stored as 5.
        p[0] = std::uint8_t((x * 255) / kWidth + (noise >> 29));
        // (x ^ y) & 15 adds a 0..15 cross-hatch texture on top of the vertical gradient.
        p[1] = std::uint8_t((y * 255) / kHeight + ((x ^ y) & 15));
        p[2] = std::uint8_t(((x + y) * 255) / (kWidth + kHeight) + (noise >> 28));
      }
    }
    return b;
  }();
  return picture;
}

// The picture is encoded once with default parameters and cached, so the read benchmark times
// decoding only.
const std::vector<std::uint8_t>& EncodedPicture() {
  static const std::vector<std::uint8_t> bytes = [] {
    TMemoryStream stream;
    TImageParams params;
    TLocalProgress progress;
    WriteBmpStream(stream, Picture(), params, progress.Link);
    return stream.Data();
  }();
  return bytes;
}

void BM_ReadBmp24(benchmark::State& state) {
  const auto& bytes = EncodedPicture();
  for (auto _ : state) {
    // A new stream over the same cached bytes is made each iteration, so every read starts at
    // offset 0.
    TByteSpanStream stream(bytes.data(), std::int64_t(bytes.size()));
    TBitmap bitmap;
    TImageParams params;
    TLocalProgress progress;
    ReadBmpStream(stream, bitmap, std::int64_t(bytes.size()), false, progress.Link, params, nullptr);
    benchmark::DoNotOptimize(bitmap.Bits());
  }
  // Throughput here counts encoded file bytes, whereas the write benchmark counts pixel bytes.
  state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}
BENCHMARK(BM_ReadBmp24)->Unit(benchmark::kMillisecond);

void BM_WriteBmp24(benchmark::State& state) {
  const TBitmap& picture = Picture();
  for (auto _ : state) {
    TMemoryStream stream;
    // Reserving the pixel byte count plus some headroom up front keeps vector regrowth and copying
    // out of the timing.
    stream.Data().reserve(std::size_t(picture.ByteCount() + 64));
    TImageParams params;
    TLocalProgress progress;
    WriteBmpStream(stream, picture, params, progress.Link);
    benchmark::DoNotOptimize(stream.Data().data());
  }
  state.SetBytesProcessed(state.iterations() * picture.ByteCount());
}
BENCHMARK(BM_WriteBmp24)->Unit(benchmark::kMillisecond);

// Palette and every pixel mapped, as a palette writer does.
void BM_Quantize(benchmark::State& state) {
  const int colours = int(state.range(0));
  for (auto _ : state) {
    // The shared picture is copied each iteration because QuantizeInPlace overwrites its pixels;
    // the copy's cost is part of the time.
    TBitmap copy = Picture();
    // The palette has one entry per requested colour (256 or 16, taken from Arg), and the
    // quantizer fills it.
    std::vector<TBgrTriple> palette(static_cast<std::size_t>(colours));
    QuantizeInPlace(copy, colours, palette.data());
    benchmark::DoNotOptimize(copy.Bits());
  }
}
BENCHMARK(BM_Quantize)->Arg(256)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(2);

// Writing the 8-bit and 4-bit files themselves (quantizer included).
void BM_WriteBmpPalette(benchmark::State& state) {
  for (auto _ : state) {
    TMemoryStream stream;
    TImageParams params;
    // BitsPerSample of 8 or 4 with one sample per pixel selects a palette file, so each write also
    // runs the quantizer.
    params.BitsPerSample = int(state.range(0));
    params.SamplesPerPixel = 1;
    TLocalProgress progress;
    WriteBmpStream(stream, Picture(), params, progress.Link);
    benchmark::DoNotOptimize(stream.Data().data());
  }
}
BENCHMARK(BM_WriteBmpPalette)->Arg(8)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
