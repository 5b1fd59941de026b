#pragma once
// The program's error box: the error's text and an OK button.
#include <QString>

class QWidget;

namespace pictavo {

void ShowErrorBox(QWidget* parent, const QString& text);

}  // namespace pictavo
