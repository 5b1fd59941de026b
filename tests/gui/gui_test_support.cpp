/*
 * Lets a test answer a modal dialog that its next call will open. AnswerNextDialog clears the
 * recorded state, bumps a generation counter and starts a timer chain. The chain looks for the
 * active modal widget every 10 ms, then records a message box's text and hands the widget to the
 * answer. DialogWasAnswered and LastDialogText read that record afterwards. WriteTestBmp saves a
 * bitmap as an uncompressed 24-bit BMP.
 */
#include "gui/gui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include "workspace/main_form.h"

namespace pictavo::test {

namespace {
bool gAnswered = false;
QString gText;
// Arming a new answer retires the pollers of earlier ones, which must not answer the
// dialogs of a later test.
int gGeneration = 0;

void PollForModal(std::function<void(QWidget*)> answer, int attemptsLeft, int generation) {
  // A poller armed before the latest AnswerNextDialog call stops here, so it cannot answer a later
  // test's dialog.
  if (generation != gGeneration) return;
  QWidget* modal = QApplication::activeModalWidget();
  if (modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) gText = box->text();
    gAnswered = true;
    answer(modal);
    return;
  }
  // Each retry is a new single-shot timer, so the dialog's own event loop keeps running between
  // polls; 500 retries at 10 ms give about five seconds.
  if (attemptsLeft > 0)
    QTimer::singleShot(10, [answer = std::move(answer), attemptsLeft, generation] {
      PollForModal(answer, attemptsLeft - 1, generation);
    });
}
}  // namespace

void AnswerNextDialog(std::function<void(QWidget*)> answer) {
  gAnswered = false;
  gText.clear();
  const int generation = ++gGeneration;
  // The zero-delay timer fires only when an event loop runs, which is normally the one the dialog
  // opens.
  QTimer::singleShot(0, [answer = std::move(answer), generation] { PollForModal(answer, 500, generation); });
}

void AnswerNextMessageBox(const QString& buttonText) {
  AnswerNextDialog([buttonText](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box) {
      w->close();
      return;
    }
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == buttonText) {
        b->click();
        return;
      }
    }
    // No button carries the text, so the box is rejected rather than left open.
    box->reject();
  });
}

void CloseAllQuietly(TMainForm& form) {
  for (TfrmChildView* doc : form.Documents()) {
    doc->Modified = false;
    doc->close();
  }
}

bool DialogWasAnswered() { return gAnswered; }
QString LastDialogText() { return gText; }

bool WriteTestBmp(const QString& path, const TBitmap& bitmap) {
  const std::int64_t rowBytes = PaddedRowBytes(bitmap.Width(), 24);
  const std::uint32_t pixels = std::uint32_t(rowBytes * bitmap.Height());
  // The 54 header bytes are a 14-byte file header and a 40-byte info header, and the pixel data
  // starts right after them.
  QByteArray bytes(54, '\0');
  auto put = [&bytes](int at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, 54 + pixels, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, std::uint32_t(bitmap.Width()), 4);
  put(22, std::uint32_t(bitmap.Height()), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, pixels, 4);
  // Rows are written bottom-up, as a positive height declares, and the padding bytes stay zero.
  for (std::int32_t y = bitmap.Height() - 1; y >= 0; --y) {
    QByteArray row(qsizetype(rowBytes), '\0');
    std::memcpy(row.data(), bitmap.RowStart(y), std::size_t(bitmap.Width()) * 3);
    bytes.append(row);
  }
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace pictavo::test
