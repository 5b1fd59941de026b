#pragma once
// A borderless, topmost window over the whole desktop that shows a picture of the screen
// taken just before, so the screen looks as it was while the user points or drags on it.
// It runs modally; Escape closes it without a result.
#include <QDialog>
#include <QPixmap>

namespace pictavo {

class TScreenOverlay : public QDialog {
  Q_OBJECT

 public:
  explicit TScreenOverlay(const QImage& snapshot);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  const QPixmap& Snapshot() const { return snapshot_; }

 private:
  QPixmap snapshot_;
};

}  // namespace pictavo
