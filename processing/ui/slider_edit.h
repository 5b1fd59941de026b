#pragma once
// A slider and an edit box that mirror each other. Typed values beyond the slider's range
// are limited to it and the edit shows the limited value; text that is not yet a number
// (a lone sign, an empty box) is left alone while the user types. The edit may show the
// value divided by a scale (hundredths of a degree shown in degrees).
#include <QWidget>

class QLineEdit;
class QSlider;

namespace pictavo {

class TSliderEdit : public QWidget {
  Q_OBJECT

 public:
  TSliderEdit(int minimum, int maximum, QWidget* parent = nullptr, int scale = 1);
  int Value() const;
  // Sets slider and edit without raising ValueChanged.
  void SetValue(int value);
  QSlider* Slider() const { return slider_; }
  QLineEdit* Edit() const { return edit_; }

 signals:
  void ValueChanged(int value);

 private:
  void Typed(const QString& text);
  void SliderMoved(int value);
  QString Shown(int value) const;

  QSlider* slider_;
  QLineEdit* edit_;
  int scale_;
};

}  // namespace pictavo
