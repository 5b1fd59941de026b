// One full repaint of the image view over a 6000x4000 picture at several zoom levels:
// what scrolling and zooming cost. The viewport is 1280x960, painted into an image of the
// backing store's format, scrolled to the middle of the picture. Qt's raster engine may
// share the work with its own threads, so wall time is what counts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "view/bitmap_image.h"
#include "view/view_painter.h"

using namespace pictavo;

namespace {

const QSize kViewport(1280, 960);

TBitmap& Picture() {
  static TBitmap picture = [] {
    TBitmap b(6000, 4000);
    for (int y = 0; y < b.Height(); ++y) {
      std::uint8_t* row = b.RowStart(y);
      for (int x = 0; x < b.Width(); ++x) {
        row[3 * x] = std::uint8_t(x);
        row[3 * x + 1] = std::uint8_t(y);
        row[3 * x + 2] = std::uint8_t(x ^ y);
      }
    }
    return b;
  }();
  return picture;
}

void BM_FullRepaint(benchmark::State& state) {
  TViewGeometry g;
  g.Zoom = double(state.range(0));
  g.ImageSize = QSize(6000, 4000);
  const QSizeF shown = g.ShownSize();
  g.Scroll = QPoint(std::max(0, int(shown.width() - kViewport.width()) / 2),
                    std::max(0, int(shown.height() - kViewport.height()) / 2));
  QImage backingStore(kViewport, QImage::Format_RGB32);
  const QRect all(QPoint(0, 0), kViewport);
  for (auto _ : state) {
    QPainter painter(&backingStore);
    PaintViewArea(painter, Picture(), g, all, clWhite);
    painter.end();
    benchmark::DoNotOptimize(backingStore.constBits());
  }
}
BENCHMARK(BM_FullRepaint)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(800)->UseRealTime()->Unit(benchmark::kMillisecond);

// For comparison: what converting the whole picture once per repaint would cost.
void BM_ConvertWholePicture(benchmark::State& state) {
  for (auto _ : state) {
    QImage converted = BitmapToQImage(Picture());
    benchmark::DoNotOptimize(converted.constBits());
  }
}
BENCHMARK(BM_ConvertWholePicture)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
