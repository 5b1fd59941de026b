/*
 * Previews a rotation on a shrunken copy of the source view; the caller reads Angle and Antialias
 * after the dialog closes. Each show resets both controls and records an undo point on the
 * preview. Every change to either control undoes back to that point before rotating again.
 */
#include "workspace/rotate_dialog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "view/image_box.h"

namespace pictavo {

namespace {
constexpr QSize kPreviewSize(193, 170);
}

TfrmRotate::TfrmRotate(QWidget* parent, const TImageView& source)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      preview_(new TImageBox),
      angle_(new QSpinBox),
      antialias_(new QCheckBox("Use Antialiasing")) {
  setWindowTitle("Rotate Preview");
  setFixedSize(232, 353);
  // Centred on the screen rather than on the main window.
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  preview_->setFixedSize(kPreviewSize);
  // Loads the source view into the preview, which is then shrunk to the preview's width.
  preview_->AssignView(source);
  // A very wide image would shrink to no rows at all, which resampling refuses.
  const TBitmap& image = preview_->Image();
  if (!image.Empty()) {
    // The height follows the aspect as Resample's own rule does (truncated), but never 0.
    const std::int64_t height = std::max<std::int64_t>(1, std::int64_t(kPreviewSize.width()) * image.Height() / image.Width());
    preview_->Proc().Resample(kPreviewSize.width(), std::int32_t(height), rfNone);
  }
  preview_->Fit();

  // Whole degrees from 0 to 360.
  angle_->setRange(0, 360);
  auto* angleRow = new QHBoxLayout;
  angleRow->addWidget(new QLabel("Angle:"));
  angleRow->addWidget(angle_);
  angleRow->addStretch();

  auto* group = new QGroupBox("Rotate Preview");
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(preview_, 0, Qt::AlignHCenter);
  groupLayout->addLayout(angleRow);
  groupLayout->addWidget(antialias_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  buttons->button(QDialogButtonBox::Cancel)->setText("Cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addStretch();
  layout->addWidget(buttons);

  connect(angle_, &QSpinBox::valueChanged, this, &TfrmRotate::RefreshPreview);
  connect(antialias_, &QCheckBox::toggled, this, &TfrmRotate::RefreshPreview);
}

int TfrmRotate::Angle() const { return angle_->value(); }
bool TfrmRotate::Antialias() const { return antialias_->isChecked(); }

void TfrmRotate::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Signals are blocked so the resets do not call RefreshPreview, which would undo before the undo
  // point is recorded.
  const QSignalBlocker blockAngle(angle_), blockAntialias(antialias_);
  angle_->setValue(0);
  antialias_->setChecked(false);
  // Records the preview as it is now as the point every RefreshPreview returns to.
  preview_->Proc().RecordUndo();
}

void TfrmRotate::RefreshPreview() {
  // Always from the unrotated copy, so turns do not pile up or blur.
  TImageProc& proc = preview_->Proc();
  proc.Undo();
  proc.Rotate(Antialias(), Angle());
  // Refitted because rotation changes the image's extent.
  preview_->Fit();
}

}  // namespace pictavo
