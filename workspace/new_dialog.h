/*
 * Declares the Select Option dialog and the result codes its option buttons end it with.
 */
#pragma once
// "Select Option": how to start a new document.
#include <QDialog>

class QLabel;
class QToolButton;

namespace pictavo {

// The values start at 1000, so a chosen option never equals QDialog::Rejected (0) or Accepted (1).
enum TNewOption {
  noEmptyImage = 1000,
  noScanner = 1001,
  noScreenCapture = 1002,
  noOpenImage = 1003,
};

class TfrmNew : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmNew(QWidget* parent);
  // Null if no button carries that option's name.
  QToolButton* OptionButton(TNewOption option) const;
  QString DescriptionText() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QToolButton* AddOption(TNewOption option, const char* picture, const char* description, bool available);

  QLabel* description_;
};

}  // namespace pictavo
