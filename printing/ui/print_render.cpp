#include "printing/ui/print_render.h"

#include <QPainter>
#include <QPrinter>

#include "imageio/image_io.h"
#include "printing/gamma.h"
#include "printing/preview_geometry.h"
#include "view/bitmap_image.h"

namespace pictavo {

namespace {

// A corrected copy: the source may be the document's own pixels.
QImage GammaCorrected(const QImage& source, double gamma) {
  QImage work = source.format() == QImage::Format_BGR888 ? source.copy() : source.convertToFormat(QImage::Format_RGB32);
  const TGammaTable table = GammaTable(gamma);
  const qsizetype rowBytes = qsizetype(work.width()) * work.depth() / 8;
  for (int y = 0; y < work.height(); ++y) {
    uchar* row = work.scanLine(y);
    for (qsizetype i = 0; i < rowBytes; ++i) row[i] = table[row[i]];
  }
  return work;
}

}  // namespace

void DrawImageScaled(QPainter& painter, const TBitmap& image, const TDeviceRect& rect, double gamma) {
  if (rect.Empty() || image.Empty()) return;
  const QRect target(rect.Left, rect.Top, rect.Width, rect.Height);
  QImage source = WrapBitmap(const_cast<TBitmap&>(image));
  // The device shows no more pixels than the rectangle holds: shrinking first keeps the
  // preview of a large image quick and its gamma copy small. Smooth scaling reads every
  // source pixel, so a long way down it starts from a sampled copy at twice the size.
  if (target.width() < source.width() && target.height() < source.height()) {
    if (2 * target.width() < source.width() && 2 * target.height() < source.height())
      source = source.scaled(2 * target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    source = source.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  if (image.PixelFormat() == pxRgb24 && GammaApplies(gamma)) source = GammaCorrected(source, gamma);
  painter.drawImage(target, source);
}

void PrintImage(const TImageIO& io, QPainter& painter, const TPrintLayout& layout) {
  const QPaintDevice& device = *painter.device();
  const TPageDevice page{device.logicalDpiX(), device.logicalDpiY(), double(device.width()) / device.logicalDpiX(),
                         double(device.height()) / device.logicalDpiY()};
  if (const TBitmap* image = PrintedImage(io))
    DrawImageScaled(painter, *image, LayoutImage(page, PrintedImageExtent(io), layout), layout.Gamma);
}

QImage PreviewPage(const TImageIO& io, QSize view, const QPrinter& printer, const TPrintLayout& layout) {
  const auto preview = PreviewGeometry(view.width(), view.height(), printer.width(), printer.height(),
                                       printer.logicalDpiX(), printer.logicalDpiY());
  if (!preview) return {};
  QImage page(preview->Width, preview->Height, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  // A preview shrinks most images a long way; sampling every pixel only would show noise.
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (const TBitmap* image = PrintedImage(io))
    DrawImageScaled(painter, *image, LayoutImage(preview->Page, PrintedImageExtent(io), layout), layout.Gamma);
  const TMarginFrame frame = MarginFrame(*preview, layout);
  painter.setCompositionMode(QPainter::RasterOp_NotDestination);
  painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
  painter.setBrush(Qt::NoBrush);
  // The frame's far corner lies just outside it, as the margins end there.
  painter.drawRect(QRect(frame.X1, frame.Y1, frame.X2 - frame.X1 - 1, frame.Y2 - frame.Y1 - 1));
  return page;
}

}  // namespace pictavo
