/*
 * A spin box that keeps its text exactly as typed and computes only on arrow steps. It reads the
 * text with the layout parser and writes the result back using the locale's separator.
 */
#include "printing/ui/number_edit.h"

#include <QLineEdit>
#include <QLocale>
#include <cmath>

#include "printing/layout_input.h"

namespace pictavo {

TNumberEdit::TNumberEdit(double step, double fallback, const QString& text, QWidget* parent)
    : QAbstractSpinBox(parent), step_(step), fallback_(fallback) {
  setText(text);
  // The width holds a value like "00.000" plus 30 pixels.
  setMinimumWidth(fontMetrics().horizontalAdvance("00.000") + 30);
  connect(lineEdit(), &QLineEdit::textChanged, this, &TNumberEdit::Edited);
}

void TNumberEdit::setText(const QString& text) { lineEdit()->setText(text); }

void TNumberEdit::stepBy(int steps) {
  // steps is negative for the down arrow. The layout parser supplies the fallback for unreadable
  // text and keeps the result at 0 or above.
  const double value = StepLayoutNumber(text().toStdString(), steps * step_, fallback_, DecimalPoint());
  // Repeated steps of 0.01 collect binary noise; the fields never mean more than 6 places.
  setText(QString::number(std::round(value * 1e6) / 1e6, 'g', 12).replace('.', QChar(DecimalPoint())));
}

char TNumberEdit::DecimalPoint() {
  const QString point = QLocale().decimalPoint();
  // A separator longer than one character, or outside ASCII, cannot be passed as a char, so '.' is
  // used instead.
  return point.size() == 1 && point[0].unicode() < 128 ? char(point[0].unicode()) : '.';
}

}  // namespace pictavo
