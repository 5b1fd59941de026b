#pragma once
// A button showing a colour swatch; clicking it offers the colour dialog.
#include <QToolButton>

#include "imageio/types.h"

namespace pictavo {

class TColorPicker : public QToolButton {
  Q_OBJECT

 public:
  explicit TColorPicker(QWidget* parent = nullptr);
  TColor Color() const { return color_; }
  // Shows the colour without raising ColorChanged.
  void SetColor(TColor color);

 signals:
  void ColorChanged(TColor color);

 private:
  void Choose();
  TColor color_ = clWhite;
};

}  // namespace pictavo
