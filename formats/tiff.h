#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "imageio/bitmap.h"
#include "imageio/mask.h"
#include "imageio/params.h"
#include "imageio/progress.h"
#include "imageio/row_source.h"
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

// Image params->TiffImageIndex as rows, for a stripped image stored upright whose alpha
// need not go to `mask`; null when it needs the whole reader, with the link failed when
// the file is damaged. The stream must outlive the source.
std::unique_ptr<TRowSource> OpenTiffRowSource(TStream& stream, TImageParams& params, TImageMask* mask,
                                              TIOProgress& progress);
// Whether WriteTiffRows writes these rows as WriteTiffStream writes the same raster: not
// 24-bit rows for a 1-bit file, whose two colours or dither need the whole picture.
bool CanWriteTiffRows(const TRowLayout& layout, const TImageParams& params);
void WriteTiffRows(TStream& stream, TRowSource& rows, TImageParams& params, TIOProgress& progress);

}  // namespace pictavo
