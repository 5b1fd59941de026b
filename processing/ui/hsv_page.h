#pragma once
// The HSV page: three shifts, also set as the difference between a base colour (chosen,
// or picked from the preview) and a new colour.
#include "processing/ui/effects_page_widget.h"

namespace pictavo {

class THsvPage : public TEffectsPageWidget {
  Q_OBJECT

 public:
  THsvPage(TEffectParams& params, QWidget* parent = nullptr);
  bool Pick(Qt::MouseButton button, QPoint sourcePixel, TColor color) override;

 private:
  void ColorsChanged();
};

}  // namespace pictavo
