#pragma once
// Text runs on QPainter: GDI's font height conventions, alignment, spacing and
// background; fonts come from the font library's substitutes for the face asked for.
#include <QColor>
#include <QPainter>

#include "platform/metafile/canvas.h"

namespace pictavo::metafile {

QColor ToQColor(TColorRef c);
// Draws the run with its reference point at `origin`; returns the advance in pixels.
double DrawTextRun(QPainter& painter, const TTextRun& run, QPointF origin);

}  // namespace pictavo::metafile
