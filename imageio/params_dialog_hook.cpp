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
  // Every raster is pxRgb24 or pxMono1 already, the two formats the dialog shows.
  if (!target_ || !Runner()) return false;
  const bool ok = Runner()(*this, pages);
  RefreshTarget();
  return ok;
}

}  // namespace pictavo
