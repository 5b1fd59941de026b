// JPEG decode and encode of a 24-megapixel photo. With PICTAVO_BENCH_PHOTO naming a JPEG
// file, that photo is used (bench/jpeg_vs_tools.sh passes the one it gives djpeg and
// cjpeg); otherwise a synthetic picture with smooth areas, edges and noise.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "formats/jpeg.h"

namespace {

using namespace pictavo;

TBitmap SyntheticPhoto(std::int32_t width, std::int32_t height) {
  TBitmap bmp(width, height);
  std::uint32_t noise = 12345;
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = bmp.RowStart(y);
    for (std::int32_t x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int grain = int(noise >> 29);
      // The picture is a checkerboard of 300x200 blocks. For example, x = 350 and y = 100 gives (1
      // + 0) % 2 = 1, an edge block, which adds 40 to the middle byte and so makes hard edges.
      const bool edge = ((x / 300) + (y / 200)) % 2 != 0;
      row[3 * x] = std::uint8_t((x * 255 / width + grain) & 0xFF);
      row[3 * x + 1] = std::uint8_t((y * 255 / height + (edge ? 40 : 0)) & 0xFF);
      row[3 * x + 2] = std::uint8_t(((x + y) / 40 + grain) & 0xFF);
    }
  }
  return bmp;
}

std::vector<std::uint8_t> PhotoBytes() {
  // When the variable is set, the whole file is read into memory. A path that cannot be opened
  // yields an empty vector.
  if (const char* path = std::getenv("PICTAVO_BENCH_PHOTO")) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  TImageParams params;
  // Quality 90 is used both for this synthetic input and for the timed encode.
  params.JpegQuality = 90;
  TLocalProgress progress;
  TMemoryStream out;
  WriteJpegStream(out, SyntheticPhoto(6000, 4000), params, progress.Link);
  return out.Data();
}

const std::vector<std::uint8_t>& Photo() {
  // Loaded or encoded only once, on the first call; both benchmarks share the same bytes.
  static const std::vector<std::uint8_t> bytes = PhotoBytes();
  return bytes;
}

void BM_JpegDecode(benchmark::State& state) {
  const std::vector<std::uint8_t>& jpeg = Photo();
  TBitmap bitmap;
  for (auto _ : state) {
    // A new span stream is made each iteration, so each decode starts at the first byte.
    TByteSpanStream in(jpeg.data(), std::int64_t(jpeg.size()));
    TImageParams params;
    TLocalProgress progress;
    ReadJpegStream(in, bitmap, params, false, progress.Link);
    // A failed decode marks the benchmark with the reader's own reason, so it is not reported as a
    // time.
    if (progress.Aborted) state.SkipWithError(progress.Reason.c_str());
  }
  // An iteration-invariant rate is multiplied by the iteration count and divided by the time. It
  // uses the dimensions of the last decode, so it reads as megapixels per second.
  state.counters["Mpixel/s"] = benchmark::Counter(double(bitmap.Width()) * bitmap.Height() / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegEncode(benchmark::State& state) {
  // The encoder's input is decoded from the same bytes, so the file and synthetic cases encode the
  // same pixels the decoder sees.
  TBitmap picture;
  {
    TByteSpanStream in(Photo().data(), std::int64_t(Photo().size()));
    TImageParams params;
    TLocalProgress progress;
    ReadJpegStream(in, picture, params, false, progress.Link);
  }
  for (auto _ : state) {
    TMemoryStream out;
    // Reserving twice the input's compressed size keeps output growth from reallocating during the
    // timed encode.
    out.Data().reserve(Photo().size() * 2);
    TImageParams params;
    params.JpegQuality = 90;
    TLocalProgress progress;
    WriteJpegStream(out, picture, params, progress.Link);
    benchmark::DoNotOptimize(out.Data().data());
  }
}
BENCHMARK(BM_JpegEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
