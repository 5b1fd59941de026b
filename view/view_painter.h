#pragma once
// Painting of the image area: the visible part of the image at the current zoom and the
// chessboard around it. Kept apart from the widget so it can be measured on its own.
#include <QColor>
#include <QPainter>
#include <QRect>

#include "imageio/bitmap.h"
#include "imageio/types.h"
#include "view/view_geometry.h"

namespace pictavo {

constexpr int kChessSquare = 6;

QColor ToQColor(TColor c);

// Paints `exposed` (viewport coordinates): the image pixels that cover it, sharp at 100 %
// and above and averaged below it,
// and chessboard squares of the background colour and its inverse elsewhere.
void PaintViewArea(QPainter& painter, TBitmap& image, const TViewGeometry& geometry,
                   const QRect& exposed, TColor background);

// The outline of a selection given in image pixels (inclusive), with hollow grips.
void PaintSelectionOutline(QPainter& painter, const TViewGeometry& geometry, const QRect& selection);

}  // namespace pictavo
