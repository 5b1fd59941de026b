/*
 * A widget with a fixed square picture label above a word-wrapped description label. ShowFile
 * clears both, then reads the file through a temporary headless view and image reader. Small files
 * are decoded and shown scaled. Larger ones only have their format parameters read. The
 * description comes from those parameters, or from the error text when reading throws.
 */
#include "workspace/image_preview.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

#include "imageio/image_io.h"
#include "view/bitmap_image.h"

namespace pictavo {

namespace {

constexpr int kPreviewSize = 160;
// Larger files are described but not decoded, so browsing a folder stays quick.
constexpr qint64 kLargestPreviewedFile = 64 * 1024 * 1024;

}  // namespace

TImagePreview::TImagePreview(QWidget* parent)
    : QWidget(parent), picture_(new QLabel), description_(new QLabel) {
  // The picture keeps one fixed size whatever the image is, so the dialog layout does not jump
  // between files.
  picture_->setFixedSize(kPreviewSize, kPreviewSize);
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setFrameShape(QFrame::StyledPanel);
  description_->setWordWrap(true);
  description_->setFixedWidth(kPreviewSize);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(picture_);
  layout->addWidget(description_);
  layout->addStretch();
}

QString TImagePreview::Description() const { return description_->text(); }

void TImagePreview::ShowFile(const QString& path) {
  picture_->clear();
  description_->clear();
  const QFileInfo info(path);
  // Folders and paths that are not files leave both labels blank.
  if (!info.isFile()) return;
  THeadlessView view;
  TImageIO io;
  // The reader decodes into the attached view, whose image is checked below.
  io.SetAttachedView(&view);
  const std::string name = QFile::encodeName(path).toStdString();
  try {
    // Only the parameters are read above the limit, so the picture stays empty and only the
    // description shows.
    if (info.size() <= kLargestPreviewedFile)
      io.LoadFromFile(name);
    else
      io.ReadParamsFromFile(name);
  } catch (const std::exception& e) {
    // The exception's own text becomes the description, and no picture is shown.
    description_->setText(e.what());
    return;
  }
  description_->setText(QString::fromStdString(TImageIO::FormatDescription(io.Params)));
  // The image is scaled down to fit 160×160, keeping its aspect ratio.
  if (!view.Image().Empty())
    picture_->setPixmap(QPixmap::fromImage(BitmapToQImage(view.Image()))
                            .scaled(kPreviewSize, kPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace pictavo
