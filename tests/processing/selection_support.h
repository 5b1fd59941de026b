#pragma once
// Selections drawn the way the view's tools draw them, for the processing tests.
#include <cstdint>

#include "imageio/view_link.h"

namespace pictavo::test {

// Selects the ellipse inscribed in the w x h box at (left, top) on a fresh selection mask
// the size of the view's image.
void SelectEllipse(THeadlessView& view, std::int32_t left, std::int32_t top, std::int32_t w, std::int32_t h);
// Whether (x, y) lies in that ellipse.
bool InEllipse(std::int32_t x, std::int32_t y, std::int32_t left, std::int32_t top, std::int32_t w, std::int32_t h);

}  // namespace pictavo::test
