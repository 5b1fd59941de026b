/*
 * Runs the region drag over the snapshot. A press sets the anchor and corner, left-button moves
 * update the corner, and a 100 ms timer advances the dash phase. paintEvent draws the outline from
 * those three values. Each change wipes the old outline by repainting its erase band. On release,
 * an empty drag records a failure; otherwise the outline is hidden and the region grabbed through
 * grabArea_.
 */
#include "capture/ui/capture_rect_form.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

namespace pictavo {

namespace {

TCapturePoint ToPoint(const QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  return {p.x(), p.y()};
}

// Right and Bottom are exclusive, so Width and Height give QRect exactly the covered pixels.
QRect ToQRect(const TCaptureRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

}  // namespace

TCaptureRectForm::TCaptureRectForm(const QImage& snapshot, TAreaGrab grabArea)
    : TScreenOverlay(snapshot), grabArea_(std::move(grabArea)) {
  setObjectName("CaptureRectForm");
  setCursor(Qt::CrossCursor);
  Timer1.setInterval(100);
  connect(&Timer1, &QTimer::timeout, this, &TCaptureRectForm::Tick);
  Timer1.start();
}

void TCaptureRectForm::RepaintOutline(bool now) {
  const TEraseBand band = OutlineEraseBand(anchor_, corner_);
  const QRegion region = QRegion(ToQRect(band.Outer)).subtracted(ToQRect(band.Inner));
  if (now)
    repaint(region);
  else
    update(region);
}

void TCaptureRectForm::mousePressEvent(QMouseEvent* event) {
  // The band is still computed from the previous anchor and corner here, so an outline left from
  // an earlier drag is wiped before the anchor moves.
  RepaintOutline();
  anchor_ = corner_ = ToPoint(event);
  outlineShown_ = true;
}

void TCaptureRectForm::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  // The first call queues the old outline's band and the second the new one's, so both areas are
  // redrawn.
  RepaintOutline();
  corner_ = ToPoint(event);
  RepaintOutline();
}

void TCaptureRectForm::Tick() {
  phase_ = NextDashPhase(phase_);
  if (outlineShown_) RepaintOutline();
}

void TCaptureRectForm::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const TCaptureRect region = NormalizedRect(anchor_, corner_);
  if (region.Empty()) {
    result_ = TScreenGrab::Failed("The dragged region is empty, so there is nothing to capture.");
  } else {
    // The outline must be off the screen before the screen is copied.
    outlineShown_ = false;
    // Using repaint rather than update paints the snapshot over the outline at once, before
    // grabArea_ reads the live screen.
    RepaintOutline(true);
    result_ = grabArea_(ToQRect(region));
  }
  accept();
}

void TCaptureRectForm::paintEvent(QPaintEvent* event) {
  TScreenOverlay::paintEvent(event);
  if (!outlineShown_) return;
  QPainter painter(this);
  for (const TOutlinePoint& p : OutlinePoints(anchor_, corner_, phase_)) {
    painter.setPen(p.White ? Qt::white : Qt::red);
    painter.drawPoint(p.X, p.Y);
  }
}

}  // namespace pictavo
