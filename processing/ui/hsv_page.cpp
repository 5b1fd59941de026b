/*
 * The HSV page has three sliders bound to the shift fields and two colour pickers bound to the
 * base and new colours. A colour change, from a picker or from a left click on the preview,
 * recomputes the shifts from the two colours, refreshes the controls and reports an edit.
 */
#include "processing/ui/hsv_page.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "imageio/language_table.h"
#include "processing/ui/color_picker.h"

namespace pictavo {

THsvPage::THsvPage(TEffectParams& params, QWidget* parent) : TEffectsPageWidget(epHsv, params, parent) {
  auto* column = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  column->addLayout(form);
  column->addStretch();
  // Turns a pointer to an int32 member into an accessor that returns a reference to that member of
  // whichever record it is given.
  const auto ref = [](std::int32_t TEffectParams::*m) { return [m](TEffectParams& p) -> std::int32_t& { return p.*m; }; };
  AddSlider(form, utHue, " (H):", -180, 180, ref(&TEffectParams::HsvHue));
  AddSlider(form, utSaturation, " (S):", -100, 100, ref(&TEffectParams::HsvSaturation));
  AddSlider(form, utValue, " (V):", -100, 100, ref(&TEffectParams::HsvValue));
  const std::pair<int, TColor TEffectParams::*> pickers[] = {{utBaseColor, &TEffectParams::HsvBase},
                                                             {utNewColor, &TEffectParams::HsvNew}};
  for (const auto& [text, member] : pickers) {
    auto* picker = new TColorPicker;
    AddRow(form, text, kColon, picker, picker);
    connect(picker, &TColorPicker::ColorChanged, this, [this, member](TColor c) {
      Params().*member = c;
      ColorsChanged();
    });
    // The picker is reloaded from the record through OnShow, not only once at construction.
    OnShow([this, picker, member] { picker->SetColor(Params().*member); });
  }
}

// Other buttons return false and change nothing.
bool THsvPage::Pick(Qt::MouseButton button, QPoint, TColor color) {
  if (button != Qt::LeftButton) return false;
  Params().HsvBase = color;
  ColorsChanged();
  return true;
}

void THsvPage::ColorsChanged() {
  // The shifts are derived before ShowParams so the sliders show the new values.
  ShiftsFromColors(Params());
  ShowParams();
  Edited();
}

}  // namespace pictavo
