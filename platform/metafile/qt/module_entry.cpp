// The canvas as a loadable module, so that pictavo-cli needs Qt only when it draws a
// metafile.
#include "platform/metafile/qt/qt_canvas.h"

extern "C" __attribute__((visibility("default"))) pictavo::metafile::TCanvas* PictavoCreateMetafileCanvas(
    const pictavo::metafile::TPixelTarget& target) {
  return pictavo::metafile::CreateQtCanvas(target);
}
