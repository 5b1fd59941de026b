#pragma once
// Drawing the laid-out image: on a printer page and into a page preview, through the same
// code, so the preview shows what the printout will hold.
#include <QImage>
#include <QSize>

#include "printing/layout.h"

class QPainter;
class QPrinter;

namespace pictavo {

class TBitmap;

// Stretches the whole image into the rectangle; 24-bit images pass through the gamma
// table first, 1-bit images as they are. Nothing for an empty rectangle or image.
void DrawImageScaled(QPainter& painter, const TBitmap& image, const TDeviceRect& rect, double gamma);

// Lays the document's image out on the painter's device (its resolution and its size in
// dots) and draws it.
void PrintImage(const TImageIO& io, QPainter& painter, const TPrintLayout& layout);

// The printer's page scaled into a view of `view` pixels: white, the image where the
// printout puts it, and the margins as a dashed inverted frame. A null image when the
// view is too small to show a page.
QImage PreviewPage(const TImageIO& io, QSize view, const QPrinter& printer, const TPrintLayout& layout);

}  // namespace pictavo
