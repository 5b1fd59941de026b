#include "capture/ui/screen_overlay.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>

namespace pictavo {

TScreenOverlay::TScreenOverlay(const QImage& snapshot)
    : QDialog(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      snapshot_(QPixmap::fromImage(snapshot)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // The snapshot is the desktop from its origin, and so is this window: a point of the
  // window is the same point of the screen.
  setGeometry(QRect(QPoint(0, 0), snapshot.size()));
}

void TScreenOverlay::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawPixmap(event->rect(), snapshot_, event->rect());
}

void TScreenOverlay::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Our own windows are hidden while capturing, so nothing else hands us the keyboard.
  raise();
  activateWindow();
}

}  // namespace pictavo
