/*
 * Lets the user pick a screen point for window capture. The overlay shows the snapshot under a
 * sight cursor drawn in code. Any mouse release records the global position and accepts the
 * dialog, so the caller reads ReleasePoint after exec returns Accepted.
 */
#include "capture/ui/capture_object_form.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace pictavo {

namespace {

// A sight: a ring with a cross whose centre is the point that picks the window.
QCursor SightCursor() {
  constexpr int kSize = 32;
  QPixmap picture(kSize, kSize);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  // Each shape is drawn twice, first with a wide white pen and then a thin black one, so the sight
  // shows on both dark and light screens.
  for (const auto& [colour, width] : {std::pair{QColor(Qt::white), 3}, std::pair{QColor(Qt::black), 1}}) {
    painter.setPen(QPen(colour, width));
    painter.drawEllipse(QPoint(kSize / 2, kSize / 2), 9, 9);
    painter.drawLine(kSize / 2, 2, kSize / 2, kSize / 2 - 3);
    painter.drawLine(kSize / 2, kSize / 2 + 3, kSize / 2, kSize - 3);
    painter.drawLine(2, kSize / 2, kSize / 2 - 3, kSize / 2);
    painter.drawLine(kSize / 2 + 3, kSize / 2, kSize - 3, kSize / 2);
  }
  painter.end();
  // The hotspot is the ring's centre, (16, 16).
  return QCursor(picture, kSize / 2, kSize / 2);
}

}  // namespace

TCaptureObjectForm::TCaptureObjectForm(const QImage& snapshot) : TScreenOverlay(snapshot) {
  setObjectName("CaptureObjectForm");
  setCursor(SightCursor());
}

void TCaptureObjectForm::mouseReleaseEvent(QMouseEvent* event) {
  releasePoint_ = event->globalPosition().toPoint();
  accept();
}

}  // namespace pictavo
