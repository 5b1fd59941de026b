#pragma once
// The player's drawing surface on QPainter, antialiasing off, over the target raster's
// own bytes. Creating one also makes sure a GUI application object exists (fonts need
// one), on the offscreen platform when the process has none.
#include "platform/metafile/canvas.h"

namespace pictavo::metafile {

TCanvas* CreateQtCanvas(const TPixelTarget& target);

}  // namespace pictavo::metafile
