/*
 * Implements the FFT page: a spectrum picture of the source's thumbnail is shown in an image view,
 * where the user selects the region of frequencies to remove. Previews rebuild that spectrum only
 * when the source or the gray mode has changed, filter the preview target through FourierPreview
 * and show the resulting picture. The final Apply runs FourierApply on the full target with the
 * spectrum's size and the selection, and warns and returns false when the image is too large. The
 * page keeps only a pointer to the source passed to SourceChanged, so that bitmap must outlive any
 * later preview. frequencyProc_ is attached to the view, and its progress feeds the thin progress
 * bar.
 */
#include "processing/ui/fft_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <QWheelEvent>

#include "imageio/language_table.h"
#include "processing/ui/wheel_zoom.h"
#include "view/image_view.h"

namespace pictavo {

TFftPage::TFftPage(TEffectParams& params, QWidget* parent)
    : TEffectsPageWidget(epFft, params, parent), frequencies_(new TImageView), progress_(new QProgressBar) {
  // The frequency view takes the stretch in the row, and the buttons column keeps its width.
  auto* row = new QHBoxLayout(this);
  auto* frame = new QGroupBox;
  Caption(frame, utSelectRegionToClean);
  auto* inFrame = new QVBoxLayout(frame);
  frequencies_->SetCentered(true);
  frequencies_->setMinimumSize(140, 140);
  frequencies_->setAccessibleName("Frequencies");
  inFrame->addWidget(frequencies_, 1);
  progress_->setRange(0, 100);
  progress_->setMaximumHeight(6);
  progress_->setTextVisible(false);
  inFrame->addWidget(progress_);
  row->addWidget(frame, 1);
  // Wheel events are caught on the viewport, where the view receives them.
  frequencies_->viewport()->installEventFilter(this);
  frequencyProc_.AutoUndo = false;
  frequencyProc_.SetAttachedView(frequencies_);
  // Progress reports move the page's bar.
  frequencyProc_.OnProgress = [this](void*, int percent) { progress_->setValue(percent); };

  auto* side = new QVBoxLayout;
  auto* clear = new QPushButton;
  auto* reset = new QPushButton;
  Caption(clear, utClear);
  Caption(reset, utReset);
  side->addWidget(clear);
  side->addWidget(reset);
  auto* form = new QFormLayout;
  AddCheck(form, utGrayScale, [](TEffectParams& p) -> bool& { return p.FftGray; });
  side->addLayout(form);
  side->addStretch();
  row->addLayout(side);
  // Clear only raises Changed with the selection kept; Reset clears the selection first.
  connect(clear, &QPushButton::clicked, this, &TFftPage::Edited);
  connect(reset, &QPushButton::clicked, this, [this] {
    frequencies_->ClearSelection();
    Edited();
  });
}

// The view is detached while both objects still exist. Members are destroyed before the QWidget
// base deletes the child widgets.
TFftPage::~TFftPage() { frequencyProc_.SetAttachedView(nullptr); }

bool TFftPage::eventFilter(QObject* watched, QEvent* event) {
  // WheelZoom's result decides whether the wheel event is consumed.
  if (watched == frequencies_->viewport() && event->type() == QEvent::Wheel)
    return WheelZoom(*frequencies_, *static_cast<QWheelEvent*>(event));
  return TEffectsPageWidget::eventFilter(watched, event);
}

void TFftPage::SourceChanged(const TBitmap& source) {
  source_ = &source;
  // Setting stale_ makes the next preview rebuild the spectrum.
  stale_ = true;
}

TFrequencyRect TFftPage::Selection() const {
  // Returns nullopt when nothing is selected; otherwise the mask's bounding corners are returned
  // as a rect.
  if (!frequencies_->SelectionPresent()) return std::nullopt;
  const TImageMask& mask = frequencies_->SelectionMask();
  return TRect{mask.X1, mask.Y1, mask.X2, mask.Y2};
}

void TFftPage::BuildSpectrumIfStale() {
  // Rebuilds only when the source changed or the gray mode differs from the last build. Both flags
  // start true, so the first preview always builds. Without a source, the spectrum is built from
  // an empty thumbnail.
  if (!stale_ && builtGray_ == Params().FftGray) return;
  TBitmap thumb;
  if (source_) SpectrumThumbnail(*source_, thumb);
  spectrum_.OnProgress = frequencyProc_.Progress();
  spectrum_.BuildSpectrum(thumb, Params().FftGray ? fmGray : fmColor);
  builtGray_ = Params().FftGray;
  stale_ = false;
  progress_->setValue(0);
}

bool TFftPage::Apply(TBitmap& target, const TPreviewMapping&, bool preview, const TWorkerProgress& progress) {
  if (preview) {
    BuildSpectrumIfStale();
    TBitmap picture;
    FourierPreview(spectrum_, Selection(), picture, target);
    // The picture keeps the spectrum's size, so the user's selection stays.
    frequencies_->Image() = std::move(picture);
    frequencies_->ImageChanged();
    frequencies_->Fit();
    progress_->setValue(0);
    return true;
  }
  // The spectrum's size goes with the selection, so the full-size filter knows the size of the
  // picture the selection was made in.
  const std::int32_t previewSize = spectrum_.Size;
  TWorkerProgress shown = frequencyProc_.Progress();
  // The caller's progress is used when it has a handler; otherwise the page's own bar shows
  // progress.
  if (progress.Handler) shown = progress;
  if (!FourierApply(target, Params().FftGray, previewSize, Selection(), shown)) {
    QMessageBox::warning(this, "FFT",
                         QString("The image is too large for the Fourier filter: its spectra would pass the "
                                 "memory allowed for one image (a side of at most %1 pixels, less in colour).")
                             .arg(kMaxFourierSize));
    return false;
  }
  // The selection is cleared only after a successful apply.
  frequencies_->ClearSelection();
  progress_->setValue(0);
  return true;
}

}  // namespace pictavo
