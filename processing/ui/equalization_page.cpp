/*
 * Builds the Equalization page: a column holding the levels ruler, the histogram and the threshold
 * ruler, with a side column holding a checkable channel list and the Equalize toggle. Checking
 * channels rewrites the EqualizationChannels bit mask and the histogram's kinds. Moving a grip
 * writes both ends of that ruler into Levels or Threshold for each channel the mask selects.
 * PreviewRefreshed recomputes the histogram from the clean preview. Resizes and channel changes
 * realign both rulers' scales with the histogram's drawing area.
 */
#include "processing/ui/equalization_page.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "imageio/language_table.h"
#include "processing/colour_stats.h"
#include "processing/ui/histogram_box.h"

namespace pictavo {

namespace {

// The list's rows in order and the channel bits they stand for.
constexpr std::pair<int, int> kChannelRows[] = {
    {utRed, THistogramBox::hkRed}, {utGreen, THistogramBox::hkGreen},
    {utBlue, THistogramBox::hkBlue}, {utGray, THistogramBox::hkGray}};

// Gray counts as all three colours, and channels outside the mask keep their old limits. For
// example, with hkGreen|hkBlue, a low of 10 and a high of 200, only Green and Blue change.
void SetChannels(TChannelLimits& limits, int channels, std::uint8_t low, std::uint8_t high) {
  const auto set = [&](std::uint8_t TBgrTriple::*c) {
    limits.Low.*c = low;
    limits.High.*c = high;
  };
  if (channels & (THistogramBox::hkRed | THistogramBox::hkGray)) set(&TBgrTriple::Red);
  if (channels & (THistogramBox::hkGreen | THistogramBox::hkGray)) set(&TBgrTriple::Green);
  if (channels & (THistogramBox::hkBlue | THistogramBox::hkGray)) set(&TBgrTriple::Blue);
}

}  // namespace

TEqualizationPage::TEqualizationPage(TEffectParams& params, QWidget* parent)
    : TEffectsPageWidget(epEqualization, params, parent) {
  // The ruler and histogram column takes the stretch, and the side column keeps its natural width.
  auto* row = new QHBoxLayout(this);
  auto* column = new QVBoxLayout;
  row->addLayout(column, 1);
  levels_ = AddRuler(column, utEqualization, &TEffectParams::Levels);
  histogram_ = new THistogramBox;
  column->addWidget(histogram_, 1);
  threshold_ = AddRuler(column, utThreshold, &TEffectParams::Threshold);

  auto* side = new QVBoxLayout;
  row->addLayout(side);
  auto* frame = new QGroupBox;
  Caption(frame, utHistogram);
  channels_ = new QListWidget;
  for (const auto& [text, bit] : kChannelRows) {
    auto* item = new QListWidgetItem(channels_);
    // Items start unchecked; the loader below sets them from the mask.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    Caption([item](const QString& t) { item->setText(t); }, text);
  }
  // The height fits four rows plus 8 pixels, matching the four entries of kChannelRows.
  channels_->setMaximumHeight(channels_->sizeHintForRow(0) * 4 + 8);
  (new QVBoxLayout(frame))->addWidget(channels_);
  side->addWidget(frame);
  side->addWidget(AddToggle(new QPushButton, utEqualize, [](TEffectParams& p) -> bool& { return p.Equalize; }));
  side->addStretch();
  // itemChanged is raised for any item change, including the check-state updates made by the
  // loader, which the Loading guard skips.
  connect(channels_, &QListWidget::itemChanged, this, [this] {
    if (!Loading()) ChannelsChecked();
  });
  OnShow([this] {
    // Row i matches bit kChannelRows[i].second, so the four rows here must stay in the table's
    // order.
    for (int i = 0; i < 4; ++i)
      channels_->item(i)->setCheckState(Params().EqualizationChannels & kChannelRows[i].second ? Qt::Checked
                                                                                              : Qt::Unchecked);
    histogram_->SetKinds(Params().EqualizationChannels);
    // The rulers show the red channel's limits.
    levels_->SetValues(Params().Levels.Low.Red, Params().Levels.High.Red);
    threshold_->SetValues(Params().Threshold.Low.Red, Params().Threshold.High.Red);
  });
}

// The end labels start at "0" and "255", and the ruler's caption also becomes its accessible name.
TDualGripRuler* TEqualizationPage::AddRuler(QBoxLayout* into, int text, TChannelLimits TEffectParams::*limits) {
  auto* title = new QLabel;
  Caption(title, text);
  auto* ruler = new TDualGripRuler;
  Caption([ruler](const QString& t) { ruler->setAccessibleName(t); }, text);
  auto* low = new QLabel("0");
  auto* high = new QLabel("255");
  auto* ends = new QHBoxLayout;
  ends->addWidget(low);
  ends->addStretch();
  ends->addWidget(high);
  into->addWidget(title);
  into->addWidget(ruler);
  into->addLayout(ends);
  // The handler relabels only the moved grip's end, then writes both truncated ends to every
  // checked channel. For example, 127.8 is stored as 127.
  connect(ruler, &TDualGripRuler::GripMoved, this, [this, ruler, low, high, limits](TDualGripRuler::TGrip grip, double v) {
    (grip == TDualGripRuler::grLow ? low : high)->setText(QString::number(int(v)));
    SetChannels(Params().*limits, Params().EqualizationChannels, std::uint8_t(std::trunc(ruler->Low())),
                std::uint8_t(std::trunc(ruler->High())));
    Edited();
  });
  // This loader sets both end labels from the ruler's current ends, as integers.
  OnShow([ruler, low, high] {
    low->setText(QString::number(int(ruler->Low())));
    high->setText(QString::number(int(ruler->High())));
  });
  return ruler;
}

void TEqualizationPage::ChannelsChecked() {
  // The mask is the OR of the bits of the checked rows; for example, Red and Gray checked give
  // hkRed|hkGray. Existing limits are not rewritten, and no Changed is raised from here.
  std::uint8_t channels = 0;
  for (int i = 0; i < 4; ++i)
    if (channels_->item(i)->checkState() == Qt::Checked) channels |= std::uint8_t(kChannelRows[i].second);
  Params().EqualizationChannels = channels;
  histogram_->SetKinds(channels);
  AlignThresholdRuler();
}

void TEqualizationPage::AlignThresholdRuler() {
  // The drawing area's left edge is mapped into the ruler's own coordinates through the page. For
  // example, with the area at page x 30 and the ruler at page x 10, left is 20 and a width of 256
  // gives the span 20..275 on both rulers.
  const QRect area = histogram_->DrawingArea();
  const int left = histogram_->mapTo(this, area.topLeft()).x() - threshold_->mapTo(this, QPoint(0, 0)).x();
  threshold_->SetScaleSpan(left, left + area.width() - 1);
  levels_->SetScaleSpan(left, left + area.width() - 1);
}

void TEqualizationPage::resizeEvent(QResizeEvent* event) {
  // The base class handles the event first, then the rulers follow the histogram's new geometry.
  TEffectsPageWidget::resizeEvent(event);
  AlignThresholdRuler();
}

void TEqualizationPage::PreviewRefreshed(const TBitmap& clean) {
  THistogram histogram;
  // The histogram covers the whole clean preview.
  HistogramOf(clean, {0, 0, clean.Width(), clean.Height()}, histogram);
  histogram_->SetHistogram(histogram);
}

}  // namespace pictavo
