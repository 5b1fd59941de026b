/*
 * Builds the format-parameters dialog: one form tab per visible page, the editors of each tab kept
 * in editors_ in tab order, and a preview panel around a fixed-size TImageView. Every edit and
 * every tab switch calls RefreshIfLocked; RefreshPreview stores the showing page into a copy of
 * io_.Params, encodes the centre sample with it, then shows the decoded picture with its byte
 * count, or the error. accept stores that page into a trial copy and then into io_.Params, and
 * closes only when both succeed.
 */
#include "view/ui/params_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "imageio/language_table.h"
#include "imageio/params_dialog_hook.h"
#include "imageio/params_preview.h"
#include "processing/region.h"
#include "view/image_view.h"

namespace pictavo {

namespace {

constexpr QSize kSampleSize(200, 200);

// The centre of the image at 1:1, as much as the preview shows.
TBitmap CentreSample(const TBitmap& image) {
  const std::int32_t w = std::min(kSampleSize.width(), image.Width());
  const std::int32_t h = std::min(kSampleSize.height(), image.Height());
  // Example: a 500×300 image gives w 200, h 200, left 150, top 50; an 80×60 image gives the whole
  // image from (0, 0).
  const std::int32_t left = (image.Width() - w) / 2, top = (image.Height() - h) / 2;
  TBitmap sample;
  CopyRegion(image, sample, left, top, left + w, top + h);
  return sample;
}

}  // namespace

// Members initialize in declaration order, so sample_ and pages_ exist before the body builds the
// tabs from them.
TParamsDialog::TParamsDialog(QWidget* parent, TImageIO& io, std::uint16_t pages)
    : QDialog(parent),
      io_(io),
      language_(ResolveUiLanguage(io.UiLanguage)),
      sample_(CentreSample(*io.TargetBitmap())),
      pages_(VisibleParamsPages(pages, io.Params.FileType)),
      tabs_(new QTabWidget) {
  setWindowTitle(Text(utParamsCaption));
  if (!io.PreviewFont.empty()) {
    QFont font;
    // The font is applied only if the stored string parses.
    if (font.fromString(QString::fromStdString(io.PreviewFont))) setFont(font);
  }
  tabs_->setUsesScrollButtons(false);
  // Sized before the pages are built, and never resized after, so each BuildPage call fills its
  // own vector through a stable reference.
  editors_.resize(pages_.size());
  for (std::size_t i = 0; i < pages_.size(); ++i) tabs_->addTab(BuildPage(*pages_[i], editors_[i]), pages_[i]->Caption);
  // Switching tabs refreshes the preview only while it is locked.
  connect(tabs_, &QTabWidget::currentChanged, this, &TParamsDialog::RefreshIfLocked);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText(Text(utOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(Text(utCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(tabs_, 1);
  top->addWidget(BuildPreviewPanel());
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
}

QString TParamsDialog::Text(int index) const {
  const std::string_view text = UiText(language_, index);
  // The length is passed because a string_view need not end in a null character.
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QWidget* TParamsDialog::BuildPage(const TParamsPage& page, std::vector<TParamsEditor>& editors) {
  auto* widget = new QWidget;
  auto* form = new QFormLayout(widget);
  for (const TParamsControl& control : page.Controls) {
    TParamsEditor editor =
        MakeParamsEditor(control, ControlValue(control, io_.Params), language_, [this] { RefreshIfLocked(); });
    if (control.Kind == pkCheck)
      form->addRow(editor.Widget);
    else
      form->addRow(ParamsLabel(control, language_), editor.Widget);
    editors.push_back(std::move(editor));
  }
  return widget;
}

QWidget* TParamsDialog::BuildPreviewPanel() {
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  previewView_ = new TImageView;
  previewView_->setFrameShape(QFrame::NoFrame);
  previewView_->setFixedSize(kSampleSize);
  previewText_ = new QLabel;
  previewText_->setWordWrap(true);
  previewText_->setFixedWidth(previewView_->width());
  lock_ = new QPushButton(Text(utLockPreview));
  lock_->setCheckable(true);
  lock_->setChecked(io_.PreviewLocked);
  previewButton_ = new QPushButton(Text(utPreview));
  // Pressing the lock disables the Preview button and refreshes at once; releasing it hands
  // refreshes back to the button.
  connect(lock_, &QPushButton::toggled, this, [this](bool down) {
    previewButton_->setEnabled(!down);
    if (down) RefreshPreview();
  });
  connect(previewButton_, &QPushButton::clicked, this, &TParamsDialog::RefreshPreview);
  previewButton_->setEnabled(!lock_->isChecked());

  layout->addWidget(new QLabel(Text(utResult) + ":"));
  layout->addWidget(previewView_);
  layout->addWidget(previewText_);
  layout->addWidget(lock_);
  layout->addWidget(previewButton_);
  layout->addStretch();
  return panel;
}

QString TParamsDialog::PreviewText() const { return previewText_->text(); }

void TParamsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The first preview is drawn here, not in the constructor, so it follows anything the
  // OnIOPreview hook changed before exec showed the dialog.
  RefreshPreview();
}

bool TParamsDialog::StoreShowingPage(TImageParams& params, std::string& error) const {
  const int page = tabs_->currentIndex();
  // No tabs: nothing to store, which counts as success.
  if (page < 0) return true;
  for (const TParamsEditor& editor : editors_[std::size_t(page)]) {
    error = StoreControl(*editor.Control, editor.Value(), params);
    // Stops at the first failing value; fields stored before it stay in `params`.
    if (!error.empty()) return false;
  }
  return true;
}

void TParamsDialog::RefreshIfLocked() {
  if (lock_ && lock_->isChecked()) RefreshPreview();
}

void TParamsDialog::RefreshPreview() {
  const int page = tabs_->currentIndex();
  if (page < 0 || sample_.Empty()) {
    // A null bitmap fills the preview with its background colour.
    previewView_->AssignBitmap(nullptr);
    previewText_->clear();
    return;
  }
  // Stored into a copy, so previewing never changes io_.Params.
  TImageParams params;
  params.Assign(io_.Params);
  std::string error;
  TParamsPreview preview;
  if (StoreShowingPage(params, error)) preview = EncodeParamsPreview(sample_, params, pages_[std::size_t(page)]->FileType);
  // An encoding error is used only when every value stored; if storing failed, `preview` stays
  // default-constructed.
  if (error.empty()) error = preview.Error;
  previewView_->AssignBitmap(error.empty() ? &preview.Decoded : nullptr);
  previewText_->setText(error.empty() ? QString("%1 %2 %3").arg(Text(utParamsEncodedSize)).arg(preview.Bytes).arg(Text(utParamsBytes))
                                      : QString::fromStdString(error));
}

void TParamsDialog::accept() {
  // Tried on a copy first, so a value that does not store leaves the record untouched;
  // then stored field by field, as copying the whole record back would mark its IPTC
  // list as edited.
  TImageParams trial;
  trial.Assign(io_.Params);
  std::string error;
  if (!StoreShowingPage(trial, error) || !StoreShowingPage(io_.Params, error)) {
    QMessageBox::warning(this, windowTitle(), QString::fromStdString(error));
    // The dialog stays open so the value can be corrected.
    return;
  }
  QDialog::accept();
}

bool RunParamsDialog(TImageIO& io, std::uint16_t pages) {
  TParamsDialog dialog(QApplication::activeWindow(), io, pages);
  // The hook receives the I/O component and the dialog before it is shown.
  if (io.OnIOPreview) io.OnIOPreview(&io, &dialog);
  return dialog.exec() == QDialog::Accepted;
}

void InstallParamsDialog() { SetParamsDialogRunner(RunParamsDialog); }

}  // namespace pictavo
