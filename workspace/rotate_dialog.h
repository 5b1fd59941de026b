#pragma once
// "Rotate Preview": the angle and antialiasing of Rotate, tried on a small copy of the
// document's image before the document itself turns.
#include <QDialog>

class QCheckBox;
class QSpinBox;

namespace pictavo {

class TImageBox;
class TImageView;

class TfrmRotate : public QDialog {
  Q_OBJECT

 public:
  // The preview starts as a copy of `source` shrunk to the preview's width.
  TfrmRotate(QWidget* parent, const TImageView& source);

  int Angle() const;
  bool Antialias() const;

  QSpinBox* AngleField() const { return angle_; }
  QCheckBox* AntialiasBox() const { return antialias_; }
  TImageBox* Preview() const { return preview_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void RefreshPreview();

  TImageBox* preview_;
  QSpinBox* angle_;
  QCheckBox* antialias_;
};

}  // namespace pictavo
