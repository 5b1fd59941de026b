#pragma once
// The Equalization page: level limits on the upper ruler, threshold limits on the lower
// ruler under the histogram, per checked channel, and the Equalize toggle.
#include "processing/ui/dual_grip_ruler.h"
#include "processing/ui/effects_page_widget.h"

class QBoxLayout;

namespace pictavo {

class THistogramBox;

class TEqualizationPage : public TEffectsPageWidget {
  Q_OBJECT

 public:
  TEqualizationPage(TEffectParams& params, QWidget* parent = nullptr);
  void PreviewRefreshed(const TBitmap& clean) override;
  TDualGripRuler* LevelsRuler() const { return levels_; }
  TDualGripRuler* ThresholdRuler() const { return threshold_; }
  QListWidget* Channels() const { return channels_; }
  THistogramBox* Histogram() const { return histogram_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A ruler with the labels under its two ends, setting `limits` of the checked channels.
  TDualGripRuler* AddRuler(QBoxLayout* into, int text, TChannelLimits TEffectParams::*limits);
  void ChannelsChecked();
  void AlignThresholdRuler();

  TDualGripRuler* levels_ = nullptr;
  TDualGripRuler* threshold_ = nullptr;
  QListWidget* channels_ = nullptr;
  THistogramBox* histogram_ = nullptr;
};

}  // namespace pictavo
