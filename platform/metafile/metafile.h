#pragma once
// The metafile player: sizes and plays placeable WMF and EMF files onto a canvas, and
// serves the I/O component as its metafile renderer.
#include <cstdint>
#include <string>

#include "imageio/bitmap.h"
#include "platform/metafile/bytes.h"
#include "platform/metafile/canvas.h"

namespace pictavo::metafile {

struct TMetafileSize {
  bool Enhanced = false;
  std::int64_t Width = 0, Height = 0;
};

// The kind and natural size of a metafile at the given resolution. Throws EStreamError
// ("invalid metafile: ...") for a file it cannot play at all.
TMetafileSize MeasureMetafile(TBytes file, std::int32_t dpiX, std::int32_t dpiY);

// Plays the whole picture stretched to width x height target pixels. A damaged record
// ends playback and what was drawn stays; the reason is returned (empty when complete).
std::string PlayMetafile(TBytes file, TCanvas& canvas, std::int32_t width, std::int32_t height);

// The renderer's two halves over files: the natural size (throws EStreamError for a file
// that is not a playable metafile) and the drawing onto a 24-bit raster.
bool MeasureMetafileFile(const std::string& path, std::int32_t& width, std::int32_t& height, bool& enhanced);
void DrawMetafileFile(const std::string& path, TBitmap& target, std::int32_t width, std::int32_t height);

// Registers the player with the I/O component; `factory` makes the canvas each drawing uses.
void InstallMetafilePlayer(TCanvasFactory factory);

}  // namespace pictavo::metafile
