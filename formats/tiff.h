#pragma once
#include <cstdint>
#include <string>

#include "imageio/bitmap.h"
#include "imageio/mask.h"
#include "imageio/params.h"
#include "imageio/progress.h"
#include "imageio/stream.h"

namespace pictavo {

// Reads image params->TiffImageIndex of the TIFF at the stream's position. imageCount
// receives the number of directories; mask (may be null) receives alpha values. With
// params null only the directories are counted.
void ReadTiffStream(TBitmap& bitmap, TStream& stream, std::int32_t& imageCount, TImageMask* mask,
                    bool paramsOnly, TIOProgress& progress, TImageParams* params);
// The number of images in a TIFF file (opened for reading). Throws EStreamError when the
// file cannot be opened.
std::int32_t CountTiffImages(const std::string& fileName);
// Writes a single-image little-endian TIFF with the compression and photometric of params.
void WriteTiffStream(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress);

}  // namespace pictavo
