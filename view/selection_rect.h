#pragma once
// The view's rectangle selection written into the one-bit selection mask that the
// processing component reads.
#include <QRect>

#include "imageio/mask.h"

namespace pictavo {

// Clears the mask, then selects every pixel of `area` (image pixels, clipped to the mask).
void SelectRectangle(TImageMask& mask, const QRect& area);

// The mask's bounding box as a rectangle of image pixels; empty when nothing is selected.
QRect SelectionBox(const TImageMask& mask);

}  // namespace pictavo
