/*
 * Selects an ellipse pixel by pixel on a fresh mask sized to the view's image, testing each pixel
 * of its box against the ellipse equation scaled to the box.
 */
#include "selection_support.h"

namespace pictavo::test {

bool InEllipse(std::int32_t x, std::int32_t y, std::int32_t left, std::int32_t top, std::int32_t w, std::int32_t h) {
  // For an even width the centre falls between pixels: w = 4 at left 0 gives cx = 1.5.
  const double cx = left + (w - 1) / 2.0, cy = top + (h - 1) / 2.0;
  const double dx = (x - cx) / (w / 2.0), dy = (y - cy) / (h / 2.0);
  return dx * dx + dy * dy <= 1;
}

void SelectEllipse(THeadlessView& view, std::int32_t left, std::int32_t top, std::int32_t w, std::int32_t h) {
  TImageMask& sel = view.SelectionMask();
  sel.Allocate(view.Image().Width(), view.Image().Height(), 1);
  for (std::int32_t y = top; y < top + h; ++y)
    for (std::int32_t x = left; x < left + w; ++x)
      if (InEllipse(x, y, left, top, w, h)) sel.SetPixel(x, y, 1);
}

}  // namespace pictavo::test
