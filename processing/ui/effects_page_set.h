#pragma once
// The twelve pages of the effects dialog, in tab order.
#include "processing/ui/effects_page_widget.h"

namespace pictavo {

TEffectsPageWidget* CreateEffectsPage(TEffectsPage page, TEffectParams& params, QWidget* parent = nullptr);
// The language-table index of a page's tab caption, or -1 for the built-in captions
// ("HSV", "HSL", "RGB", "FFT").
int PageCaptionText(TEffectsPage page);
const char* BuiltInPageCaption(TEffectsPage page);

}  // namespace pictavo
