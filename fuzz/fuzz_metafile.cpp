// The metafile player over arbitrary bytes: sizing, then playing with the QPainter canvas
// at the natural size (capped so each input stays quick).
#include <algorithm>
#include <cstdint>
#include <memory>

#include "imageio/bitmap.h"
#include "imageio/stream.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/qt/qt_canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pictavo;
  const metafile::TBytes file(data, size);
  std::int32_t w = 32, h = 32;
  try {
    const metafile::TMetafileSize natural = metafile::MeasureMetafile(file, 96, 96);
    w = std::int32_t(std::min<std::int64_t>(natural.Width, 128));
    h = std::int32_t(std::min<std::int64_t>(natural.Height, 128));
  } catch (const EStreamError&) {
  }
  TBitmap image(w, h);
  std::unique_ptr<metafile::TCanvas> canvas(
      metafile::CreateQtCanvas({image.Bits(), image.Width(), image.Height(), image.RowBytes()}));
  metafile::PlayMetafile(file, *canvas, w, h);
  return 0;
}
