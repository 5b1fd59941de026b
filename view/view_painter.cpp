/*
 * Paints the part of the viewport that a repaint exposes. Where the image does not cover it, a
 * chessboard is drawn; over the image, the pixels under it are drawn, scaled through the view
 * geometry. Below 100 % zoom, the covered pixels are averaged down to about one cell per device
 * pixel. At 100 % and above, the bitmap is scaled without smoothing. The selection outline is
 * painted separately, from inclusive image pixels. Each function saves and restores the painter,
 * so the caller's pen, brush and hints survive.
 */
#include "view/view_painter.h"

#include <QPixmap>
#include <QRegion>

#include <algorithm>
#include <cmath>

#include "view/bitmap_image.h"
#include "view/view_downscale.h"

namespace pictavo {

namespace {

// Edge length of each grip square in viewport units. Each grip is centred on a corner or an edge
// midpoint of the selection box.
constexpr int kGripSize = 4;

// Makes a 2x2-square tile with the inverse colour in the top-right and bottom-left squares, so
// repeating it gives a chessboard. For example, a background of (200, 200, 200) pairs with (55,
// 55, 55).
QBrush ChessboardBrush(TColor background) {
  const QColor first = ToQColor(background);
  const QColor second(255 - first.red(), 255 - first.green(), 255 - first.blue());
  QPixmap tile(2 * kChessSquare, 2 * kChessSquare);
  tile.fill(first);
  QPainter p(&tile);
  p.fillRect(kChessSquare, 0, kChessSquare, kChessSquare, second);
  p.fillRect(0, kChessSquare, kChessSquare, kChessSquare, second);
  return QBrush(tile);
}

// QRect right() and bottom() are inclusive, so one is added to reach the far edge of the last
// pixel. For example, a source at (10,10) of size 5x5 maps the span from 10 to 15.
void PaintImagePart(QPainter& painter, TBitmap& image, const TViewGeometry& g, const QRect& exposed) {
  const QRect source = g.ImagePixelsIn(QRectF(exposed));
  if (source.isEmpty()) return;
  const QRectF target(g.ImageToViewport(source.topLeft()),
                      g.ImageToViewport(QPointF(source.right() + 1, source.bottom() + 1)));
  if (g.Zoom < 100) {
    // Zoomed out, each device pixel shows the mean of the pixels it covers.
    const QSizeF device = target.size() * g.PixelRatio;
    // The cell count is clamped between 1 and the source size, so AverageDown never gets zero
    // cells and never enlarges. For example, 400 source pixels at 50 % zoom with ratio 1 give 200
    // cells, each the mean of 2 pixels.
    const QSize cells(std::clamp(int(std::lround(device.width())), 1, source.width()),
                      std::clamp(int(std::lround(device.height())), 1, source.height()));
    painter.drawImage(target, AverageDown(image, source, cells));
    return;
  }
  // The wrapper shares the rows; only the pixels under `exposed` are read.
  painter.drawImage(target, WrapBitmap(image), QRectF(source));
}

}  // namespace

QColor ToQColor(TColor c) { return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)); }

void PaintViewArea(QPainter& painter, TBitmap& image, const TViewGeometry& g, const QRect& exposed,
                   TColor background) {
  painter.save();
  const QRect imageArea = g.ImageRect().toAlignedRect();
  // The exposed area minus the image rectangle. With an empty image, the whole exposed area gets
  // the chessboard.
  const QRegion outside = QRegion(exposed).subtracted(image.Empty() ? QRegion() : QRegion(imageArea));
  if (!outside.isEmpty()) {
    painter.setClipRegion(outside);
    // The whole exposed rectangle is filled, but the clip limits the paint to the part outside the
    // image.
    painter.fillRect(exposed, ChessboardBrush(background));
    // Clipping is turned off before the image is drawn, so the image is not clipped away by the
    // outside region.
    painter.setClipping(false);
  }
  // Without smoothing, zoomed-in pixels stay sharp blocks instead of being blurred.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (!image.Empty()) PaintImagePart(painter, image, g, exposed);
  painter.restore();
}

void PaintSelectionOutline(QPainter& painter, const TViewGeometry& g, const QRect& selection) {
  if (selection.isEmpty()) return;
  const QRectF box(g.ImageToViewport(selection.topLeft()),
                   g.ImageToViewport(QPointF(selection.right() + 1, selection.bottom() + 1)));
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, 1));
  // Shrinking by one keeps the 1-pixel pen inside the box, so the right and bottom edges fall on
  // the last selected pixel.
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  // Black dashes over the solid white line alternate black and white, so the outline shows on both
  // light and dark images.
  painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.setPen(QPen(Qt::black, 1));
  const double half = kGripSize / 2.0;
  const QPointF grips[] = {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight(),
                           QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()),
                           QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y())};
  // No brush is set, so the grips are hollow. Each grip is offset by half its size, which is 2
  // here, to centre it on its point.
  for (const QPointF& c : grips) painter.drawRect(QRectF(c.x() - half, c.y() - half, kGripSize, kGripSize));
  painter.restore();
}

}  // namespace pictavo
