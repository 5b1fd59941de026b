/*
 * Maps values 0..255 onto a horizontal span of the widget and draws the two grips there as
 * triangles below a tick line. A press picks the nearer grip and moves it to the pointer, and
 * moves keep dragging it until release. MoveGrip clamps the value and pushes the other grip along.
 */
#include "processing/ui/dual_grip_ruler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace pictavo {

TDualGripRuler::TDualGripRuler(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(18);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TDualGripRuler::SetValues(double low, double high) {
  values_[grLow] = std::clamp(low, 0.0, 255.0);
  // High is clamped to at least low, so SetValues(200, 100) puts both grips at 200.
  values_[grHigh] = std::clamp(high, values_[grLow], 255.0);
  update();
}

void TDualGripRuler::MoveGrip(TGrip grip, double value) {
  value = std::clamp(value, 0.0, 255.0);
  values_[grip] = value;
  const TGrip other = grip == grLow ? grHigh : grLow;
  // For example, moving low to 180 while high is at 150 pushes high to 180; GripMoved reports only
  // the grip that was moved.
  if (grip == grLow ? values_[other] < value : values_[other] > value) values_[other] = value;
  update();
  emit GripMoved(grip, value);
}

void TDualGripRuler::SetScaleSpan(int left, int right) {
  spanLeft_ = left;
  spanRight_ = right;
  update();
}

double TDualGripRuler::XOf(double value) const {
  // A negative right is an inset from the widget's width: with the default -4 and a width of 264,
  // right is 260, so 0..255 spans x 4..260.
  const int right = spanRight_ < 0 ? width() + spanRight_ : spanRight_;
  // The span is kept at least one pixel wide, so a narrow widget never divides by zero in ValueAt.
  return spanLeft_ + value / 255.0 * std::max(1, right - spanLeft_);
}

double TDualGripRuler::ValueAt(double x) const {
  const int right = spanRight_ < 0 ? width() + spanRight_ : spanRight_;
  return std::clamp((x - spanLeft_) * 255.0 / std::max(1, right - spanLeft_), 0.0, 255.0);
}

void TDualGripRuler::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double base = 5;
  p.setPen(palette().color(QPalette::WindowText));
  p.drawLine(QPointF(XOf(0), base), QPointF(XOf(255), base));
  for (int v = 0; v <= 255; v += 32) p.drawLine(QPointF(XOf(v), base - 3), QPointF(XOf(v), base));
  for (int g = grLow; g <= grHigh; ++g) {
    const double x = XOf(values_[g]);
    const QPolygonF grip({QPointF(x, base + 1), QPointF(x - 5, height() - 1.0), QPointF(x + 5, height() - 1.0)});
    p.setBrush(g == grLow ? palette().color(QPalette::Text) : palette().color(QPalette::Base));
    p.drawPolygon(grip);
  }
}

void TDualGripRuler::mousePressEvent(QMouseEvent* event) {
  const double x = event->position().x();
  const double low = std::abs(x - XOf(values_[grLow])), high = std::abs(x - XOf(values_[grHigh]));
  // Coinciding grips: the one that can still move toward the click.
  dragging_ = low < high || (low == high && x < XOf(values_[grLow])) ? grLow : grHigh;
  MoveGrip(TGrip(dragging_), ValueAt(x));
}

void TDualGripRuler::mouseMoveEvent(QMouseEvent* event) {
  // dragging_ is -1 outside a press, so pointer moves without a grip being dragged do nothing.
  if (dragging_ >= 0) MoveGrip(TGrip(dragging_), ValueAt(event->position().x()));
}

void TDualGripRuler::mouseReleaseEvent(QMouseEvent*) { dragging_ = -1; }

}  // namespace pictavo
