/*
 * Implements the TViewGeometry mappings through Scale(): viewport to image adds Scroll and
 * divides, image to viewport multiplies and subtracts Scroll. FitZoom works in device pixels.
 */
#include "view/view_geometry.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

QPoint TViewGeometry::ImagePixelAt(QPointF p) const {
  const double s = Scale();
  // floor, not truncation, so points left of the image map below 0 before the clamp; at scale 2
  // and no scroll, x 5 gives pixel 2.
  const int x = int(std::floor((p.x() + Scroll.x()) / s));
  const int y = int(std::floor((p.y() + Scroll.y()) / s));
  return QPoint(std::clamp(x, 0, std::max(0, ImageSize.width() - 1)),
                std::clamp(y, 0, std::max(0, ImageSize.height() - 1)));
}

QPointF TViewGeometry::ImageToViewport(QPointF p) const {
  return QPointF(p.x() * Scale() - Scroll.x(), p.y() * Scale() - Scroll.y());
}

QRect TViewGeometry::ImagePixelsIn(const QRectF& r) const {
  const double s = Scale();
  const int x0 = std::max(0, int(std::floor((r.left() + Scroll.x()) / s)));
  const int y0 = std::max(0, int(std::floor((r.top() + Scroll.y()) / s)));
  // floor at the start and ceil at the end include partly covered pixels; subtracting 1 below
  // makes the end inclusive.
  const int x1 = std::min(ImageSize.width(), int(std::ceil((r.right() + Scroll.x()) / s)));
  const int y1 = std::min(ImageSize.height(), int(std::ceil((r.bottom() + Scroll.y()) / s)));
  if (x1 <= x0 || y1 <= y0) return {};
  return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

QSize TViewGeometry::ImageExtent() const {
  const QSizeF shown = ShownSize();
  // Example: a shown width of 250.4 gives 251.
  return QSize(int(std::trunc(shown.width())) + 1, int(std::trunc(shown.height())) + 1);
}

double FitZoom(QSize image, QSize available, double pixelRatio) {
  // An empty image or viewport gives 100 %.
  if (image.isEmpty() || available.isEmpty()) return 100;
  // Example: 800 logical pixels at ratio 2 over a 3200-pixel-wide image give 0.5, so 50 % across.
  const double zx = double(available.width()) * pixelRatio / image.width();
  const double zy = double(available.height()) * pixelRatio / image.height();
  return std::min(zx, zy) * 100.0;
}

}  // namespace pictavo
