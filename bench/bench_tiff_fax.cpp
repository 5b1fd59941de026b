// Group 4 coding of an A4 page at 300 dpi: the fax coders alone and the whole TIFF path.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "formats/fax_decode.h"
#include "formats/fax_encode.h"
#include "formats/tiff.h"

namespace {

// A4 at 300 dpi gives 2480 x 3508; 2480 pixels pack into 310 bytes a row.
constexpr std::int32_t kWidth = 2480;
constexpr std::int32_t kHeight = 3508;

// Lines of "text": blocks of glyph-sized strokes with word and line gaps, like a typed page.
pictavo::TBitmap TypedPage() {
  // The page starts all white, and strokes are then set pixel by pixel with a default-constructed
  // colour.
  pictavo::TBitmap page(kWidth, kHeight, pictavo::pxMono1);
  page.Fill(pictavo::clWhite);
  std::uint32_t state = 7;
  // Text lines are 60 pixels apart with a 200-pixel top margin. Each glyph block is 34 rows tall,
  // and lines stop near the bottom margin.
  for (std::int32_t top = 200; top + 40 < kHeight - 200; top += 60) {
    for (std::int32_t x = 200; x < kWidth - 200; x += 26) {
      state = state * 1664525u + 1013904223u;
      // state >> 28 is 0..15, so 3 of every 16 cells (values 0..2) are left blank.
      if ((state >> 28) < 3) continue;  // a space between words
      // A pixel is set when two state bits picked by (dx + y) % 24 are both zero, or in the first
      // 3 columns, or in the first 3 rows. This gives solid left and top bars with scattered
      // texture.
      for (std::int32_t y = top; y < top + 34; ++y)
        for (std::int32_t dx = 0; dx < 18; ++dx)
          if (((state >> ((dx + y) % 24)) & 3) == 0 || dx < 3 || y < top + 3) page.SetPixel(x + dx, y, {});
    }
  }
  return page;
}

std::vector<std::vector<std::uint8_t>> BlackIsOneRows(const pictavo::TBitmap& page) {
  // Each row is 310 bytes, the packed width of 2480 bits.
  std::vector<std::vector<std::uint8_t>> rows(kHeight, std::vector<std::uint8_t>((kWidth + 7) / 8));
  for (std::int32_t y = 0; y < kHeight; ++y)
    for (std::size_t i = 0; i < rows[std::size_t(y)].size(); ++i) rows[std::size_t(y)][i] = std::uint8_t(~page.RowStart(y)[i]);
  return rows;
}

std::vector<std::uint8_t> EncodeG4(const std::vector<std::vector<std::uint8_t>>& rows) {
  // EncodeRow appends each row's codes to out, and Finish must follow the last row to end the
  // data.
  pictavo::TFaxEncoder encoder(pictavo::feGroup4, kWidth);
  std::vector<std::uint8_t> out;
  for (const auto& row : rows) encoder.EncodeRow(row.data(), out);
  encoder.Finish(out);
  return out;
}

void BM_Group4Encode(benchmark::State& state) {
  // The rows are prepared before the loop; each iteration encodes the whole page into a new
  // vector.
  const auto rows = BlackIsOneRows(TypedPage());
  for (auto _ : state) benchmark::DoNotOptimize(EncodeG4(rows));
}
BENCHMARK(BM_Group4Encode)->Unit(benchmark::kMillisecond);

void BM_Group4Decode(benchmark::State& state) {
  const std::vector<std::uint8_t> data = EncodeG4(BlackIsOneRows(TypedPage()));
  std::vector<std::uint8_t> row((kWidth + 7) / 8);
  for (auto _ : state) {
    // A new decoder is made each iteration so it starts at the first code. Each DecodeRow call
    // overwrites the same 310-byte row.
    pictavo::TFaxDecoder decoder({pictavo::fsGroup4, false, false, kWidth}, data.data(), data.size());
    for (std::int32_t y = 0; y < kHeight; ++y) decoder.DecodeRow(row.data());
    benchmark::DoNotOptimize(row.data());
  }
}
BENCHMARK(BM_Group4Decode)->Unit(benchmark::kMillisecond);

void BM_TiffGroup4WriteAndRead(benchmark::State& state) {
  const pictavo::TBitmap page = TypedPage();
  for (auto _ : state) {
    pictavo::TImageParams params;
    // The chained assignment sets both fields to 1, which makes the image bilevel.
    params.BitsPerSample = params.SamplesPerPixel = 1;
    params.TiffCompression = pictavo::tcG4Fax;
    pictavo::TLocalProgress progress;
    pictavo::TMemoryStream stream;
    pictavo::WriteTiffStream(stream, page, params, progress.Link);
    // The stream is rewound so the reader parses the file from its header.
    stream.Seek(0);
    pictavo::TBitmap back;
    std::int32_t count = 0;
    pictavo::ReadTiffStream(back, stream, count, nullptr, false, progress.Link, &params);
    benchmark::DoNotOptimize(back.Bits());
  }
}
BENCHMARK(BM_TiffGroup4WriteAndRead)->Unit(benchmark::kMillisecond);

}  // namespace
