#pragma once
// Draws the red, green, blue and gray histograms of an image, each kind switched on or
// off, scaled to the largest count shown.
#include <QWidget>

#include "processing/colour_stats.h"

namespace pictavo {

class THistogramBox : public QWidget {
  Q_OBJECT

 public:
  enum TKind { hkRed = 1, hkGreen = 2, hkBlue = 4, hkGray = 8 };
  explicit THistogramBox(QWidget* parent = nullptr);

  void SetHistogram(const THistogram& histogram);
  void SetKinds(int kinds);
  int Kinds() const { return kinds_; }
  // Where the 256 levels are drawn, in this widget's coordinates.
  QRect DrawingArea() const;
  QSize sizeHint() const override { return {264, 110}; }

 private:
  void paintEvent(QPaintEvent* event) override;
  THistogram histogram_{};
  int kinds_ = hkGray;
};

}  // namespace pictavo
