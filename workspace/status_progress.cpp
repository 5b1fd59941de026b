#include "workspace/status_progress.h"

namespace pictavo {

TStatusProgress::TStatusProgress(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setMaximumWidth(150);
  setMaximumHeight(16);
  hide();
}

void TStatusProgress::SetPercent(int percent) {
  if (percent == value() && isVisible()) return;
  setValue(percent);
  show();
  repaint();
}

void TStatusProgress::Finish() {
  hide();
  reset();
}

}  // namespace pictavo
