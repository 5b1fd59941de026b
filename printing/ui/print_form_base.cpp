#include "printing/ui/print_form_base.h"

#include "printing/ui/print_job.h"
#include "printing/ui/print_render.h"

namespace pictavo {

TPrintFormBase::TPrintFormBase(const TImageIO& io, QPrinter& printer, TMeasureUnit unit, TUiLanguage language,
                               bool zoomablePreview, QWidget* parent)
    : QDialog(parent),
      io_(io),
      printer_(printer),
      unit_(unit),
      language_(language),
      controls_(new TLayoutControls(this, unit, language)),
      preview_(new TPagePreview(
          [this](QSize view) { return PreviewPage(io_, view, printer_, controls_->Layout()); }, zoomablePreview, this)) {
  setWindowTitle(Text(utPrint));
  connect(controls_, &TLayoutControls::Changed, preview_, &TPagePreview::Refresh);
}

bool TPrintFormBase::PrintNow() { return PrintPage(io_, printer_, controls_->Layout(), this); }

void TPrintFormBase::PrintSetup() {
  RunPrintSetup(printer_, this);
  // Another printer or paper changes the page.
  preview_->Refresh();
}

void TPrintFormBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only when the form opens: coming back from the setup dialog keeps the user's choice.
  if (shown_) return;
  shown_ = true;
  controls_->SetSizeMode(smFitToPage);
  preview_->Refresh();
}

}  // namespace pictavo
