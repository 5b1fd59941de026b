#pragma once
// "Screen Capture": what to capture and after how many seconds.
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace pictavo {

// The kinds in the order of the dialog's radio items.
enum TCaptureKind { ckCompleteScreen, ckWindow, ckObject, ckRegion };

class TfrmCapture : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmCapture(QWidget* parent);

  TCaptureKind Kind() const;
  void SetKind(TCaptureKind kind);
  int DelaySeconds() const;

  QGroupBox* RadioGroup1;
  QLabel* Label1;
  QSpinBox* SpinEdit1;
  QPushButton* Button1;
  QPushButton* Button2;

 private:
  QButtonGroup* items_;
};

}  // namespace pictavo
