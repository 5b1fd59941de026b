#include "workspace/status_progress.h"

#include <QCoreApplication>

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
  // The windows repaint while a large file loads; clicks and keys wait, as no command may
  // run in the middle of one.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TStatusProgress::Finish() {
  hide();
  reset();
}

}  // namespace pictavo
