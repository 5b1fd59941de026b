/*
 * Builds the size dialog of Resize and Resample and the checks behind it. Typing in one field
 * fires its textChanged handler, which rewrites the other field through AspectFollow while the
 * aspect box is ticked; the updating_ flag stops that rewrite from echoing back. Each time the
 * dialog appears, showEvent refills both fields from the start size. accept passes the typed size
 * through SizeRefusal before it closes the dialog.
 */
#include "workspace/size_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

#include "imageio/types.h"

namespace pictavo {

namespace {

// Sides beyond this cannot be stored by most of the formats we write.
constexpr std::int64_t kMaxSide = 65535;

// Trimmed text that does not parse as a whole number, an empty field included, reads as 0, which
// SizeRefusal lets through as "do nothing".
std::int64_t FieldNumber(const QLineEdit* field) {
  bool ok = false;
  const qlonglong value = field->text().trimmed().toLongLong(&ok);
  return ok ? value : 0;
}

}  // namespace

std::int64_t AspectFollow(std::int64_t typed, std::int32_t from, std::int32_t to) {
  // Past 32 bits a side is refused anyway; clamping keeps the product exact in 64 bits.
  // nearbyint rounds half to even in the default rounding mode.
  if (from == 0) return 0;
  typed = std::clamp<std::int64_t>(typed, INT32_MIN, INT32_MAX);
  // Example: typed 300 with from 400 and to 300 gives 90000 / 400 = 225; typed 1 with from 2 and
  // to 3 gives 1.5, which rounds to 2.
  return std::int64_t(std::nearbyint(double(typed * to) / double(from)));
}

QString SizeRefusal(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) return {};
  if (width > kMaxSide || height > kMaxSide)
    return QString("%1 x %2 pixels is too large: each side may be at most %3 pixels.")
        .arg(width).arg(height).arg(kMaxSide);
  // Both sides are at most 65535 by this point, so their product fits easily in 64 bits.
  if (width * height > kMaxImagePixels)
    return QString("%1 x %2 pixels is too large: an image may have at most %3 pixels.")
        .arg(width).arg(height).arg(kMaxImagePixels);
  return {};
}

Tfrmsize::Tfrmsize(QWidget* parent, const QString& caption, QSize start, bool withFilter)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      start_(start),
      width_(new QLineEdit),
      height_(new QLineEdit),
      aspect_(new QCheckBox("Aspect ratio")),
      filter_(new QComboBox),
      filterGroup_(new QGroupBox) {
  setWindowTitle(caption);
  setFixedSize(213, 209);

  auto* sizeGroup = new QGroupBox;
  auto* sizeForm = new QFormLayout(sizeGroup);
  sizeForm->addRow("Width (pixels)", width_);
  sizeForm->addRow("Height (pixels)", height_);

  aspect_->setChecked(true);
  // The list position is the filter's value.
  filter_->addItems({"None", "Triangle", "Hermite", "Bell", "BSpline", "Lanczos3", "Mitchell"});
  auto* filterForm = new QFormLayout(filterGroup_);
  filterForm->addRow(aspect_);
  filterForm->addRow("Filter", filter_);
  // For Resize the group is hidden, but Filter() still reads the list, which showEvent resets to
  // None.
  filterGroup_->setVisible(withFilter);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  buttons->button(QDialogButtonBox::Cancel)->setText("Cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(sizeGroup);
  layout->addWidget(filterGroup_);
  layout->addStretch();
  layout->addWidget(buttons);

  connect(width_, &QLineEdit::textChanged, this, &Tfrmsize::FollowWidth);
  connect(height_, &QLineEdit::textChanged, this, &Tfrmsize::FollowHeight);
}

std::int64_t Tfrmsize::NewWidth() const { return FieldNumber(width_); }
std::int64_t Tfrmsize::NewHeight() const { return FieldNumber(height_); }
TResampleFilter Tfrmsize::Filter() const { return TResampleFilter(filter_->currentIndex()); }

void Tfrmsize::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // With updating_ set, filling both fields from start_ cannot make one field overwrite the other
  // through the follow handlers.
  updating_ = true;
  width_->setText(QString::number(start_.width()));
  height_->setText(QString::number(start_.height()));
  updating_ = false;
  filter_->setCurrentIndex(rfNone);
  width_->setFocus();
}

void Tfrmsize::FollowWidth() {
  // The handler also does nothing while a follow write is in progress, so the field just typed is
  // not recomputed from its own echo.
  if (!aspect_->isChecked() || updating_) return;
  updating_ = true;
  // Example: starting from 400 x 300, typing 800 as the width sets the height to 600.
  height_->setText(QString::number(AspectFollow(NewWidth(), start_.width(), start_.height())));
  updating_ = false;
}

void Tfrmsize::FollowHeight() {
  if (!aspect_->isChecked() || updating_) return;
  updating_ = true;
  width_->setText(QString::number(AspectFollow(NewHeight(), start_.height(), start_.width())));
  updating_ = false;
}

void Tfrmsize::accept() {
  // A size no image can have keeps the dialog open for another try.
  const QString refusal = SizeRefusal(NewWidth(), NewHeight());
  if (!refusal.isEmpty()) {
    QMessageBox::warning(this, windowTitle(), refusal);
    return;
  }
  QDialog::accept();
}

}  // namespace pictavo
