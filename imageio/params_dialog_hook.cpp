#include "imageio/params_dialog_hook.h"

#include "imageio/image_io.h"

namespace pictavo {

namespace {
TParamsDialogRunner& Runner() {
  static TParamsDialogRunner runner = nullptr;
  return runner;
}
}  // namespace

void SetParamsDialogRunner(TParamsDialogRunner runner) { Runner() = runner; }

bool TImageIO::ShowParamsDialog(std::uint16_t pages) {
  // Every raster is pxRgb24 or pxMono1 already, the two formats the dialog shows, so
  // the image never changes here and the document is not refreshed or marked modified.
  if (!target_ || !Runner()) return false;
  return Runner()(*this, pages);
}

}  // namespace pictavo
