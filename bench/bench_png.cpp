// PNG decode and encode (level 6) of a 6000x4000 photo-like picture, in memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "formats/png.h"

namespace pictavo {
namespace {

// Smooth colour fields with fine grain: compresses about as badly as a real photo.
TBitmap PhotoLike(std::int32_t width, std::int32_t height) {
  // An explicit 24-bit RGB format, three bytes per pixel as the loop assumes.
  TBitmap bmp(width, height, pxRgb24);
  std::uint32_t state = 12345;
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* p = bmp.RowStart(y);
    for (std::int32_t x = 0; x < width; ++x, p += 3) {
      state = state * 1664525u + 1013904223u;
      // state >> 29 is 0..7, so the grain ranges from -4 to 3.
      const int grain = int(state >> 29) - 4;
      // u and v run from 0 up to but not including 1, so the pattern scales with the picture size.
      const double u = x / double(width), v = y / double(height);
      // The sine term spans 28..228 before the grain; the clamp keeps values at the ends within a
      // byte.
      p[0] = std::uint8_t(std::clamp(int(128 + 100 * std::sin(6 * u + 2 * v)) + grain, 0, 255));
      p[1] = std::uint8_t(std::clamp(int(128 + 90 * std::cos(5 * v - 3 * u)) + grain, 0, 255));
      p[2] = std::uint8_t(std::clamp(int(120 + 80 * std::sin(9 * u * v + 1)) + grain, 0, 255));
    }
  }
  return bmp;
}

const TBitmap& Photo() {
  static const TBitmap photo = PhotoLike(6000, 4000);
  return photo;
}

// This is used both as the timed encode and, once, to make the decode benchmark's input.
std::vector<std::uint8_t> Encode(const TBitmap& bitmap, int level) {
  TImageParams params;
  params.PngCompression = level;
  params.PngFilter = 255;  // the library's own filter choice, as the other tools use
  TMemoryStream out;
  TLocalProgress progress;
  WritePngStream(out, bitmap, params, nullptr, progress.Link);
  return out.Data();
}

void BM_PngEncodeLevel6(benchmark::State& state) {
  // Each iteration also allocates and frees the returned vector.
  for (auto _ : state) benchmark::DoNotOptimize(Encode(Photo(), 6));
  state.SetBytesProcessed(state.iterations() * Photo().ByteCount());
}
BENCHMARK(BM_PngEncodeLevel6)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PngDecode(benchmark::State& state) {
  // The file is encoded once before the loop, so only decoding is timed.
  const std::vector<std::uint8_t> png = Encode(Photo(), 6);
  for (auto _ : state) {
    TByteSpanStream in(png.data(), std::int64_t(png.size()));
    TBitmap bitmap;
    TImageParams params;
    TLocalProgress progress;
    ReadPngStream(in, bitmap, params, nullptr, false, progress.Link);
    benchmark::DoNotOptimize(bitmap.Bits());
  }
  // Both benchmarks count raw pixel bytes, so their throughputs can be compared directly.
  state.SetBytesProcessed(state.iterations() * Photo().ByteCount());
}
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace pictavo
