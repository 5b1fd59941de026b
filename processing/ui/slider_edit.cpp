/*
 * Keeps a horizontal slider and a line edit in step over one integer held in slider units, with
 * the edit showing it divided by the scale. A slider move rewrites the edit and emits
 * ValueChanged. Typed text is scaled, clamped, rounded and set into the slider with its signals
 * blocked, so the edit is not rewritten under the user; ValueChanged is then emitted once.
 */
#include "processing/ui/slider_edit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// The style the slider would have, with a thumb 10 pixels long.
class TThumbLengthStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    return metric == PM_SliderLength ? kThumbLength : QProxyStyle::pixelMetric(metric, option, widget);
  }
  static constexpr int kThumbLength = 10;
};

}  // namespace

TSliderEdit::TSliderEdit(int minimum, int maximum, QWidget* parent, int scale)
    : QWidget(parent), slider_(new QSlider(Qt::Horizontal)), edit_(new QLineEdit), scale_(scale) {
  auto* thumb = new TThumbLengthStyle;
  // setStyle does not take ownership, so parenting the style to the slider ties its lifetime to
  // the slider.
  thumb->setParent(slider_);
  slider_->setStyle(thumb);
  slider_->setRange(minimum, maximum);
  // Starts at 0 when the range holds it, otherwise at the nearer bound: a range of 10 to 50 starts
  // at 10.
  slider_->setValue(std::clamp(0, minimum, maximum));
  edit_->setMaximumWidth(64);
  edit_->setText(Shown(slider_->value()));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(slider_, 1);
  row->addWidget(edit_);
  connect(slider_, &QSlider::valueChanged, this, &TSliderEdit::SliderMoved);
  connect(edit_, &QLineEdit::textEdited, this, &TSliderEdit::Typed);
}

int TSliderEdit::Value() const { return slider_->value(); }

void TSliderEdit::SetValue(int value) {
  const QSignalBlocker block(slider_);
  slider_->setValue(value);
  edit_->setText(Shown(slider_->value()));
}

QString TSliderEdit::Shown(int value) const {
  return scale_ == 1 ? QString::number(value) : QString::number(double(value) / scale_);
}

void TSliderEdit::Typed(const QString& text) {
  bool ok = false;
  const double typed = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(typed)) return;
  // With scale 100 and range -18000 to 18000, typing 12.345 gives 1234.5, which lround makes 1235;
  // typing 500 is clamped to 18000.
  const double scaled = std::clamp(typed * scale_, double(slider_->minimum()), double(slider_->maximum()));
  const int value = int(std::lround(scaled));
  {
    const QSignalBlocker block(slider_);
    slider_->setValue(value);
  }
  // Only a value the slider could not take is rewritten, so "1." or "-0" stay as typed.
  if (double(value) != typed * scale_) edit_->setText(Shown(value));
  emit ValueChanged(value);
}

void TSliderEdit::SliderMoved(int value) {
  edit_->setText(Shown(value));
  emit ValueChanged(value);
}

}  // namespace pictavo
