#include "workspace/document_files.h"

#include <QFile>
#include <QFileInfo>

#include "imageio/stream.h"
#include "workspace/child_view.h"
#include "workspace/error_box.h"
#include "workspace/status_progress.h"

namespace pictavo {

namespace {

std::string LocalName(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

}  // namespace

TDocumentFiles::TDocumentFiles(QWidget& parent, TStatusProgress& progress, TStatusSink status)
    : parent_(parent), progress_(progress), status_(std::move(status)) {}

void TDocumentFiles::Load(TfrmChildView& document, const QString& fileName) {
  TImageIO& io = document.View()->IO();
  TProgressScope scope(progress_);
  try {
    io.LoadFromFile(LocalName(fileName));
  } catch (const EStreamError& e) {
    document.LoadFailed = true;
    ShowErrorBox(&parent_, QString::fromStdString(e.what()));
    return;
  }
  if (!io.Aborted) {
    if (OnFileUsed) OnFileUsed(fileName);
    return;
  }
  document.LoadFailed = true;
  status_(QString("%1 could not be read completely: %2")
              .arg(QFileInfo(fileName).fileName(), QString::fromStdString(io.AbortReason)));
}

bool TDocumentFiles::SaveTo(TfrmChildView& document, const QString& fileName) {
  TImageIO& io = document.View()->IO();
  TProgressScope scope(progress_);
  try {
    io.SaveToFile(LocalName(fileName));
  } catch (const EStreamError& e) {
    ShowErrorBox(&parent_, QString::fromStdString(e.what()));
    return false;
  }
  if (io.Aborted) {
    ShowErrorBox(&parent_, QString("%1 was not saved: %2")
                               .arg(QFileInfo(fileName).fileName(), QString::fromStdString(io.AbortReason)));
    return false;
  }
  document.setWindowTitle(fileName);
  document.Modified = false;
  document.LoadFailed = false;
  status_(QString());
  if (OnFileUsed) OnFileUsed(fileName);
  return true;
}

}  // namespace pictavo
