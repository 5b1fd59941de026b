/*
 * Keeps a colour and paints it as the button's icon. A click opens the colour dialog, and only a
 * chosen colour updates the swatch and raises ColorChanged.
 */
#include "processing/ui/color_picker.h"

#include <QColorDialog>
#include <QPixmap>

#include "view/view_painter.h"

namespace pictavo {

TColorPicker::TColorPicker(QWidget* parent) : QToolButton(parent) {
  setIconSize(QSize(32, 14));
  SetColor(clWhite);
  connect(this, &QToolButton::clicked, this, &TColorPicker::Choose);
}

void TColorPicker::SetColor(TColor color) {
  color_ = color;
  QPixmap swatch(iconSize());
  swatch.fill(ToQColor(color));
  setIcon(QIcon(swatch));
}

void TColorPicker::Choose() {
  const QColor chosen = QColorDialog::getColor(ToQColor(color_), this);
  // A cancelled dialog gives an invalid colour, which leaves the colour and the signal untouched.
  if (!chosen.isValid()) return;
  SetColor(RgbColor(std::uint8_t(chosen.red()), std::uint8_t(chosen.green()), std::uint8_t(chosen.blue())));
  emit ColorChanged(color_);
}

}  // namespace pictavo
