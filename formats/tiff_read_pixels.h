#pragma once
// Decoding the strips or tiles of one TIFF image into a bitmap that already has the
// image's size.
#include <vector>

#include "formats/tiff_dir.h"
#include "formats/tiff_tags.h"
#include "imageio/bitmap.h"
#include "imageio/mask.h"
#include "imageio/params.h"
#include "imageio/progress.h"

namespace pictavo {

struct TTiffPixelJob {
  TStream& Stream;
  const TTiffDirectory& Dir;
  const TTiffInfo& Info;
  const std::vector<TBgrTriple>& Palette;
  TTiffLzwDecoder Lzw;
  const std::vector<std::uint8_t>& JpegTables;
  TBitmap& Bitmap;
  TImageMask* Mask;
  TIOProgress& Progress;
};

// The pixel format the image decodes into, checked against what can be shown: false,
// with the progress link failed, when the layout cannot be decoded.
bool PrepareTiffPixels(const TTiffPixelJob& job, TPixelFormat& format);
void ReadTiffPixels(const TTiffPixelJob& job);

}  // namespace pictavo
