/*
 * Paints a histogram as one vertical line per level for each kind set in the kinds mask, in the
 * fixed order red, green, blue, gray, so gray is drawn last and lies on top. SetHistogram and
 * SetKinds store their value and ask for a repaint. paintEvent first finds one peak over every
 * shown kind, then scales all of them to it, so the kinds stay comparable.
 */
#include "processing/ui/histogram_box.h"

#include <QPainter>
#include <algorithm>

namespace pictavo {

namespace {

// Ties a kind bit to the histogram entry field it counts and to the translucent colour of its
// lines.
struct TKindLook {
  THistogramBox::TKind Kind;
  std::uint32_t THistogramEntry::*Count;
  QColor Color;
};
const TKindLook kKinds[] = {
    {THistogramBox::hkRed, &THistogramEntry::Red, QColor(220, 40, 40, 160)},
    {THistogramBox::hkGreen, &THistogramEntry::Green, QColor(40, 170, 40, 160)},
    {THistogramBox::hkBlue, &THistogramEntry::Blue, QColor(40, 70, 220, 160)},
    {THistogramBox::hkGray, &THistogramEntry::Gray, QColor(60, 60, 60, 200)},
};

}  // namespace

THistogramBox::THistogramBox(QWidget* parent) : QWidget(parent) {
  setMinimumSize(140, 70);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void THistogramBox::SetHistogram(const THistogram& histogram) {
  histogram_ = histogram;
  update();
}

void THistogramBox::SetKinds(int kinds) {
  kinds_ = kinds;
  update();
}

QRect THistogramBox::DrawingArea() const { return rect().adjusted(4, 4, -4, -4); }

void THistogramBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Base));
  p.setPen(palette().color(QPalette::Mid));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  const QRect area = DrawingArea();
  // Starting at 1 keeps the division below defined when every shown count is zero or no kind is
  // on.
  std::uint32_t peak = 1;
  for (const TKindLook& k : kKinds)
    if (kinds_ & k.Kind)
      for (const THistogramEntry& e : histogram_) peak = std::max(peak, e.*k.Count);
  for (const TKindLook& k : kKinds) {
    if (!(kinds_ & k.Kind)) continue;
    p.setPen(k.Color);
    for (int level = 0; level < 256; ++level) {
      // Spreads the 256 levels over the area's width: level 0 is on the left edge and level 255 is
      // on left + width - 1, so a width of 256 gives each level its own column.
      const double x = area.left() + level * (area.width() - 1) / 255.0;
      const double h = double(histogram_[std::size_t(level)].*k.Count) / peak * area.height();
      p.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() - h));
    }
  }
}

}  // namespace pictavo
