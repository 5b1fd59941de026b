#pragma once
// Mapping between image pixels and the view's logical coordinates. At 100 % one image
// pixel covers one device pixel, so on a high-density screen the logical scale is
// zoom / 100 / devicePixelRatio.
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

namespace pictavo {

struct TViewGeometry {
  double Zoom = 100;          // percent
  double PixelRatio = 1;      // device pixels per logical pixel
  QSize ImageSize;            // in image pixels
  QPoint Scroll;              // logical offset of the viewport's top left in the image area

  double Scale() const { return Zoom / 100.0 / PixelRatio; }
  // The logical size the whole image takes at this zoom.
  QSizeF ShownSize() const { return QSizeF(ImageSize.width() * Scale(), ImageSize.height() * Scale()); }
  // Where the image lies in viewport coordinates.
  QRectF ImageRect() const { return QRectF(QPointF(-Scroll), ShownSize()); }
  // The image pixel under a viewport point, clamped to the image.
  QPoint ImagePixelAt(QPointF viewportPoint) const;
  QPointF ImageToViewport(QPointF imagePoint) const;
  // The image pixels that touch a viewport rectangle (possibly empty).
  QRect ImagePixelsIn(const QRectF& viewportRect) const;
  // Width and height the image needs at this zoom, truncated, plus one.
  QSize ImageExtent() const;
};

// The largest percentage at which an image fits a viewport of `available` logical pixels.
double FitZoom(QSize image, QSize available, double pixelRatio);

}  // namespace pictavo
