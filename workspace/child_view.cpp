/*
 * Implements an MDI document window holding one image box. It reports image changes and the + and
 * - keys to its host, and guards closing with a save question. The title always carries Qt's "[*]"
 * marker, which Caption strips. Every close passes through closeEvent, which asks MayClose unless
 * CloseApproved has already set closeApproved_. WA_DeleteOnClose deletes the window once it
 * closes, so pointers to it must not be used after that.
 */
#include "workspace/child_view.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>

#include "workspace/program_picture.h"

namespace pictavo {

TfrmChildView::TfrmChildView(TDocumentHost& host, const QString& caption)
    : host_(host), view_(new TImageBox(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  SetCaption(caption);
  setWindowIcon(ProgramIcon());
  setWidget(view_);
  resize(271, 236);
  // Modified is set before the host is told, so the host already sees the document as changed.
  connect(view_, &TImageView::ImageChange, this, [this] {
    Modified = true;
    host_.DocumentImageChanged(*this);
  });
}

namespace {
constexpr QLatin1StringView kModifiedMarker("[*]");
}

QString TfrmChildView::Caption() const {
  QString title = windowTitle();
  // For example, "photo.jpg[*]" gives "photo.jpg".
  if (title.endsWith(kModifiedMarker)) title.chop(kModifiedMarker.size());
  return title;
}

void TfrmChildView::SetCaption(const QString& caption) { setWindowTitle(caption + kModifiedMarker); }

bool TfrmChildView::MayClose() {
  if (!Modified) return true;
  const auto answer = QMessageBox::question(this, "Vantir Pictavo", CloseQuestionText(Caption()),
                                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  // No closes without saving. Cancel, or a failed save, keeps the window open.
  if (answer == QMessageBox::No) return true;
  // Closing after a cancelled or failed save would throw the edits away.
  return answer == QMessageBox::Yes && host_.SaveDocument(*this);
}

void TfrmChildView::CloseApproved() {
  closeApproved_ = true;
  // close() returns false when the close event was ignored. The flag is reset so a later close
  // asks again.
  if (!close()) closeApproved_ = false;
}

void TfrmChildView::closeEvent(QCloseEvent* event) {
  if (!closeApproved_ && !MayClose()) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}

void TfrmChildView::keyPressEvent(QKeyEvent* event) {
  // Compares the typed text rather than the key code, so any key that produces + or - zooms.
  if (event->text() == "+")
    host_.RunDocumentCommand(*this, TCommand::ZoomIn);
  else if (event->text() == "-")
    host_.RunDocumentCommand(*this, TCommand::ZoomOut);
  else
    QMdiSubWindow::keyPressEvent(event);
}

}  // namespace pictavo
