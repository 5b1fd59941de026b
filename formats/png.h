#pragma once
// PNG files through libpng: reading into pxRgb24 or pxMono1 rows with the alpha in the
// view's mask or composed over a background colour, and writing with the colour type,
// palette, filter, level, interlacing and chunks the parameters ask for.
#include <memory>
#include <stdexcept>

#include "imageio/bitmap.h"
#include "imageio/codec_table.h"
#include "imageio/mask.h"
#include "imageio/params.h"
#include "imageio/progress.h"
#include "imageio/stream.h"

namespace pictavo {

// A library error while writing ("Error on creating PNG"); it reaches the caller of the
// save. Reading errors never leave the reader: they set the abort flag.
class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void ReadPngStream(TStream& stream, TBitmap& bitmap, TImageParams& params, TImageMask* mask, bool paramsOnly,
                   TIOProgress& progress);
void WritePngStream(TStream& stream, const TBitmap& bitmap, TImageParams& params, const TImageMask* mask,
                    TIOProgress& progress);
// The pixels as rows for a non-interlaced file; null when the file needs the whole reader
// (interlaced, or alpha to keep in `mask`), with the link failed when it is damaged.
std::unique_ptr<TRowSource> OpenPngRowSource(TStream& stream, TImageParams& params, TImageMask* mask,
                                             TIOProgress& progress);
// Whether WritePngRows writes these rows as WritePngStream writes the same raster: not for
// palettes, interlacing, alpha or a reduction to two colours, which need the whole picture.
bool CanWritePngRows(const TRowLayout& layout, const TImageParams& params, const TWriteContext& ctx);
void WritePngRows(TStream& stream, TRowSource& rows, TImageParams& params, TIOProgress& progress);
// Whether the next 8 bytes are the PNG signature; the position is left unchanged.
bool IsPngStream(TStream& stream);

}  // namespace pictavo
