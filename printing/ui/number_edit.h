#pragma once
// An edit with arrow buttons for a layout number: the text stays as typed (the layout reads
// it leniently), the arrows step the value and never go below 0.
#include <QAbstractSpinBox>

namespace pictavo {

class TNumberEdit : public QAbstractSpinBox {
  Q_OBJECT

 public:
  // `fallback` is the value an unreadable text counts as when an arrow is pressed.
  TNumberEdit(double step, double fallback, const QString& text, QWidget* parent = nullptr);

  void setText(const QString& text);
  void stepBy(int steps) override;

  // The decimal separator of the user's locale, the one numbers are read with first.
  static char DecimalPoint();

 signals:
  void Edited();

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

 private:
  double step_;
  double fallback_;
};

}  // namespace pictavo
