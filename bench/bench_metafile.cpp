// Playing metafiles with the QPainter canvas: the per-record cost of shapes and text, and
// the test files of many record kinds.
#include <benchmark/benchmark.h>

#include <memory>

#include "metafile/fixtures.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/qt/qt_canvas.h"

namespace {

using namespace pictavo;

// A canvas is made for each play over the bitmap's own pixel memory (pointer, width, height, row
// bytes), and the unique_ptr deletes it afterwards.
void PlayOnce(const test::TBytesOut& bytes, TBitmap& image) {
  std::unique_ptr<metafile::TCanvas> canvas(
      metafile::CreateQtCanvas({image.Bits(), image.Width(), image.Height(), image.RowBytes()}));
  metafile::PlayMetafile({bytes.data(), bytes.size()}, *canvas, image.Width() + 1, image.Height() + 1);
}

// records is the item count for one play, so items per second reports records played per second.
void Run(benchmark::State& state, const test::TBytesOut& bytes, std::int32_t side, std::int64_t records) {
  TBitmap image(side, side);
  for (auto _ : state) PlayOnce(bytes, image);
  state.SetItemsProcessed(state.iterations() * records);
}

// 10 000 small filled rectangles in changing brushes on a 1000-pixel picture.
void BM_WmfRectangles(benchmark::State& state) {
  test::TWmfBuilder wmf(0, 0, 1000, 1000, 96);
  wmf.Window(0, 0, 1000, 1000);
  for (int i = 0; i < 10000; ++i) {
    // The rectangles lie on a 100x100 grid of 10-pixel cells, each drawn 9 wide. For example, i =
    // 205 gives x = 50, y = 20.
    const std::int16_t x = std::int16_t(i % 100 * 10), y = std::int16_t(i / 100 * 10);
    // The multiply wraps modulo 2^32 and the mask keeps 24 bits, so neighbouring rectangles get
    // very different colours.
    wmf.SolidBrush(std::uint32_t(i * 2654435761u) & 0xFFFFFF).Select(0).Rectangle(x, y, x + 9, y + 9);
    wmf.Record(0x01F0, {0});
  }
  // Each pass of the loop adds four records (brush, select, rectangle, the extra record): 4 x
  // 10,000 = 40,000.
  Run(state, wmf.Bytes(), 999, 40000);
}
BENCHMARK(BM_WmfRectangles)->Unit(benchmark::kMillisecond);

// 1000 lines of text of 12 characters.
void BM_WmfText(benchmark::State& state) {
  test::TWmfBuilder wmf(0, 0, 1000, 1000, 96);
  wmf.Window(0, 0, 1000, 1000).Font(-14, "Arial").Select(0).Record(0x0102, {1});
  // The text is set in four columns 250 apart, with rows 4 units apart. For example, i = 5 is at x
  // = 250, y = 4.
  for (int i = 0; i < 1000; ++i) wmf.TextOut(std::int16_t(i % 4 * 250), std::int16_t(i / 4 * 4), "Lorem ipsum!");
  Run(state, wmf.Bytes(), 999, 1000);
}
BENCHMARK(BM_WmfText)->Unit(benchmark::kMillisecond);

void BM_ManyRecordKinds(benchmark::State& state) {
  // Arg 1 plays the EMF test file and Arg 0 the WMF one. The item count is 1, so the rate is whole
  // files per second.
  const test::TBytesOut bytes = state.range(0) ? test::ManyRecordsEmf() : test::ManyRecordsWmf();
  Run(state, bytes, 299, 1);
}
BENCHMARK(BM_ManyRecordKinds)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
