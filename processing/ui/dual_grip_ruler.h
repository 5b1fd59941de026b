#pragma once
// A ruler over 0..255 with a low and a high grip. A grip dragged past the other pushes
// it along, so the low grip never lies above the high one.
#include <QWidget>

namespace pictavo {

class TDualGripRuler : public QWidget {
  Q_OBJECT

 public:
  enum TGrip { grLow, grHigh };
  explicit TDualGripRuler(QWidget* parent = nullptr);

  double Low() const { return values_[grLow]; }
  double High() const { return values_[grHigh]; }
  // Sets both grips without raising GripMoved.
  void SetValues(double low, double high);
  // Moves one grip as a drag would, raising GripMoved.
  void MoveGrip(TGrip grip, double value);
  // The horizontal span, in this widget's coordinates, that 0..255 is drawn over.
  void SetScaleSpan(int left, int right);
  QSize sizeHint() const override { return {256, 18}; }

 signals:
  void GripMoved(TGrip grip, double value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  double ValueAt(double x) const;
  double XOf(double value) const;

  double values_[2] = {0, 255};
  int spanLeft_ = 4, spanRight_ = -4;  // right counted from the widget's right edge when < 0
  int dragging_ = -1;
};

}  // namespace pictavo
