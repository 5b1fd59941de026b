/*
 * Shows a modal critical message box with the program's fixed title.
 */
#include "workspace/error_box.h"

#include <QMessageBox>

namespace pictavo {

void ShowErrorBox(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, "Vantir Pictavo", text);
}

}  // namespace pictavo
