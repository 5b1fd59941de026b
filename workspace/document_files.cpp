/*
 * Loads and saves a document's image through its view's TImageIO, with progress shown for the
 * whole call. Load has three outcomes. A load is complete when it has no exception and no abort.
 * It is partial when some pixels were decoded before an error, and it gives nothing when the image
 * stayed empty. A partial or empty load sets LoadFailed. Status notes go through the status sink.
 * OnFileUsed hears only of complete loads and successful saves. A successful save renames the
 * caption to the path and clears Modified and LoadFailed.
 */
#include "workspace/document_files.h"

#include <QFile>
#include <QFileInfo>

#include "imageio/stream.h"
#include "workspace/child_view.h"
#include "workspace/error_box.h"
#include "workspace/status_progress.h"

namespace pictavo {

namespace {

// Converts the name to the local file-system encoding for the std::string file API.
std::string LocalName(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

}  // namespace

TDocumentFiles::TDocumentFiles(QWidget& parent, TStatusProgress& progress, TStatusSink status)
    : parent_(parent), progress_(progress), status_(std::move(status)) {}

TDocumentFiles::TLoadResult TDocumentFiles::Load(TfrmChildView& document, const QString& fileName,
                                                 QString* nothingMessage) {
  TImageIO& io = document.View()->IO();
  // The scope ends on every return, including the error paths, so progress never stays shown.
  TProgressScope scope(progress_);
  const QString name = QFileInfo(fileName).fileName();
  try {
    io.LoadFromFile(LocalName(fileName));
  } catch (const std::exception& e) {
    document.LoadFailed = true;
    const QString message = QString("%1 could not be opened: %2").arg(name, QString::fromStdString(e.what()));
    // An empty image means nothing was decoded. Otherwise the partial image stays and the error is
    // shown in a box.
    if (document.View()->Image().Empty()) return Nothing(message, nothingMessage);
    ShowErrorBox(&parent_, message);
    return lrPartial;
  }
  if (io.LoadedByContent)
    status_(QString("%1 is a %2 file despite its name, and was read as one.")
                .arg(name, QString::fromStdString(io.FileFormatName())));
  if (!io.Aborted) {
    if (OnFileUsed) OnFileUsed(fileName);
    return lrComplete;
  }
  document.LoadFailed = true;
  // Falls back to a generic reason when the abort left none.
  const QString reason = QString::fromStdString(io.AbortReason.empty() ? "the data is invalid" : io.AbortReason);
  if (document.View()->Image().Empty()) return Nothing(QString("%1 could not be opened: %2").arg(name, reason), nothingMessage);
  // Part of the picture is better than none (a truncated photo): it stays, with the reason.
  status_(QString("%1 could not be read completely: %2").arg(name, reason));
  return lrPartial;
}

TDocumentFiles::TLoadResult TDocumentFiles::Nothing(const QString& message, QString* nothingMessage) {
  // With a message pointer, the caller shows the text later. Without one, the box is shown here.
  if (nothingMessage)
    *nothingMessage = message;
  else
    ShowErrorBox(&parent_, message);
  return lrNothing;
}

bool TDocumentFiles::SaveTo(TfrmChildView& document, const QString& fileName) {
  TImageIO& io = document.View()->IO();
  TProgressScope scope(progress_);
  try {
    io.SaveToFile(LocalName(fileName));
  } catch (const EStreamError& e) {
    ShowErrorBox(&parent_, QString::fromStdString(e.what()));
    return false;
  } catch (const std::exception& e) {
    // A codec's own error (the PNG and JPEG writers raise theirs) must not end the
    // program and every other open document with it.
    ShowErrorBox(&parent_, QString("%1 was not saved: %2").arg(QFileInfo(fileName).fileName(), e.what()));
    return false;
  }
  // An abort without an exception also counts as not saved.
  if (io.Aborted) {
    ShowErrorBox(&parent_, QString("%1 was not saved: %2")
                               .arg(QFileInfo(fileName).fileName(), QString::fromStdString(io.AbortReason)));
    return false;
  }
  document.SetCaption(fileName);
  document.Modified = false;
  document.LoadFailed = false;
  // Clears the status bar, for example an earlier note that a read was incomplete.
  status_(QString());
  if (OnFileUsed) OnFileUsed(fileName);
  return true;
}

}  // namespace pictavo
