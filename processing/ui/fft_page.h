#pragma once
// The FFT page: the spectrum of a thumbnail of the source, in which the user selects the
// frequencies to remove. Previews filter the thumbnail; OK filters the full-size source.
#include "processing/effects_fourier.h"
#include "processing/image_proc.h"
#include "processing/ui/effects_page_widget.h"

class QProgressBar;

namespace pictavo {

class TImageView;

class TFftPage : public TEffectsPageWidget {
  Q_OBJECT

 public:
  TFftPage(TEffectParams& params, QWidget* parent = nullptr);
  ~TFftPage() override;
  bool Apply(TBitmap& target, const TPreviewMapping& mapping, bool preview, const TWorkerProgress& progress) override;
  void SourceChanged(const TBitmap& source) override;
  TImageView* FrequencyView() const { return frequencies_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The selected frequencies, in the spectrum picture's coordinates.
  TFrequencyRect Selection() const;
  void BuildSpectrumIfStale();

  TImageView* frequencies_;
  TImageProc frequencyProc_;
  QProgressBar* progress_;
  TFourierImage spectrum_;
  const TBitmap* source_ = nullptr;
  bool stale_ = true;
  bool builtGray_ = true;
};

}  // namespace pictavo
