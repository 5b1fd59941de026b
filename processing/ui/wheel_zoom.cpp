/*
 * Ctrl + wheel multiplies the view's zoom by 1.25 per 120-unit notch; other wheel events return
 * false.
 */
#include "processing/ui/wheel_zoom.h"

#include <QWheelEvent>
#include <cmath>

#include "view/image_view.h"

namespace pictavo {

bool WheelZoom(TImageView& view, const QWheelEvent& event) {
  if (!(event.modifiers() & Qt::ControlModifier)) return false;
  const double notches = event.angleDelta().y() / 120.0;
  if (notches != 0) view.SetZoom(view.Zoom() * std::pow(1.25, notches));
  return true;
}

}  // namespace pictavo
