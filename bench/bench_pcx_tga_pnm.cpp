// Round trips (write, then read back) of a 6000 x 4000 photo-like picture through the PCX,
// Targa and anymap codecs, in memory so that only the codecs are timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "formats/pcx.h"
#include "formats/pnm.h"
#include "formats/tga.h"

namespace pictavo {
namespace {

// Smooth gradients with sensor-like noise: runs are short, as in a real photo.
const TBitmap& Photo() {
  // Built once on first use and shared by every round trip.
  static const TBitmap photo = [] {
    TBitmap b(6000, 4000, pxRgb24);
    // A fixed seed makes the noise, and so the run lengths, the same on every run.
    std::mt19937 noise(7);
    for (std::int32_t y = 0; y < b.Height(); ++y) {
      std::uint8_t* px = b.RowStart(y);
      for (std::int32_t x = 0; x < b.Width(); ++x, px += 3) {
        // n is in -4..4, and the clamps below keep each channel within 0..255 after adding it.
        const int n = int(noise() % 9) - 4;
        px[0] = std::uint8_t(std::clamp(x / 24 + n, 0, 255));
        px[1] = std::uint8_t(std::clamp(y / 16 + n, 0, 255));
        px[2] = std::uint8_t(std::clamp((x + y) / 40 + n, 0, 255));
      }
    }
    return b;
  }();
  return photo;
}

// The writer and reader are template arguments, so each codec gets its own instantiation with
// direct calls.
template <TWriteProc Write, TReadProc Read>
void RoundTrip(benchmark::State& state, void (*setup)(TImageParams&)) {
  const TBitmap& photo = Photo();
  for (auto _ : state) {
    TImageParams params;
    // The setup function sets the compression fields on fresh parameters each iteration; the same
    // parameters then go to the reader.
    setup(params);
    TMemoryStream stream;
    TLocalProgress progress;
    Write(stream, photo, params, progress.Link, {});
    // The stream is rewound so the reader starts at the first byte the writer produced.
    stream.Seek(0);
    TBitmap back;
    TReadContext context;
    // The reader is told how many bytes were written.
    context.DataSize = stream.Size();
    Read(stream, back, params, progress.Link, context);
    if (progress.Aborted) state.SkipWithError(progress.Reason.c_str());
    benchmark::DoNotOptimize(back.Bits());
  }
  // Pixel bytes are counted once per iteration, even though the time covers both the write and the
  // read.
  state.SetBytesProcessed(state.iterations() * photo.ByteCount());
}

// The comma operator sets both fields in one statement; each codec uses its own field.
void Rle(TImageParams& p) { p.PcxCompression = 1, p.TgaCompressed = true; }
void Raw(TImageParams& p) { p.PcxCompression = 0, p.TgaCompressed = false; }

void Pcx(benchmark::State& state, void (*setup)(TImageParams&)) { RoundTrip<WritePcxStream, ReadPcxStream>(state, setup); }
void Tga(benchmark::State& state, void (*setup)(TImageParams&)) { RoundTrip<WriteTgaStream, ReadTgaStream>(state, setup); }
void Ppm(benchmark::State& state, void (*setup)(TImageParams&)) { RoundTrip<WritePnmStream, ReadPnmStream>(state, setup); }

BENCHMARK_CAPTURE(Pcx, rle, Rle)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pcx, raw, Raw)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Tga, rle, Rle)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Tga, raw, Raw)->Unit(benchmark::kMillisecond);
// The anymap round trip reuses the Raw setup.
BENCHMARK_CAPTURE(Ppm, binary, Raw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pictavo
