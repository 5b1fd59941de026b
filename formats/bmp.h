#pragma once
// Windows bitmap files: the reader and writer, and the run-length codecs they share.
#include <cstdint>
#include <memory>
#include <vector>

#include "imageio/bitmap.h"
#include "imageio/codec_table.h"
#include "imageio/mask.h"
#include "imageio/params.h"
#include "imageio/progress.h"
#include "imageio/stream.h"

namespace pictavo {

// Reads one bitmap file from the stream's position. `dataSize` is how many bytes the file
// occupies from there (0 when unknown); it bounds run-length data. `mask` (may be null)
// becomes the picture's alpha: the varying alpha of bit-field pixels, opaque otherwise.
void ReadBmpStream(TStream& stream, TBitmap& bitmap, std::int64_t dataSize, bool paramsOnly,
                   TIOProgress& progress, TImageParams& params, TImageMask* mask);
// Writes one bitmap file at the stream's position at the depth the parameters ask for.
void WriteBmpStream(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress);

// 24-bit and black-and-white 1-bit files as rows (imageio/row_source.h); null for the
// others. The rows are the file's, bottom-up ones with a negative stride.
std::unique_ptr<TRowSource> OpenBmpRows(TStream& stream, TImageParams& params, TIOProgress& progress,
                                        const TReadContext& context);
// 24-bit colour rows and 1-bit rows at the depth the parameters ask for.
bool CanWriteBmpRows(const TRowLayout& layout, const TImageParams& params, const TWriteContext& context);
void WriteBmpRows(TStream& stream, TRowSource& rows, TImageParams& params, TIOProgress& progress,
                  const TWriteContext& context);

// Room a run-length encoded row of `width` indices can need, end-of-line pair included.
constexpr std::int64_t MaxRleRowBytes(std::int64_t width) { return 2 * width + 4; }
// Encode one row of palette indices (one a byte) into `out`, which has room for
// MaxRleRowBytes(width); return the bytes produced.
std::int64_t EncodeRle8Row(const std::uint8_t* indices, std::int32_t width, std::uint8_t* out);
std::int64_t EncodeRle4Row(const std::uint8_t* indices, std::int32_t width, std::uint8_t* out);

// Decode run-length pixel data into a pxRgb24 raster, bottom row first. Indices past the
// colour map give black; anything that would leave the raster, or data that ends before
// the picture does, fails the progress link with a reason.
void DecodeRle8(TBitmap& bitmap, const std::uint8_t* data, std::int64_t dataSize, TIOProgress& progress,
                const std::vector<TBgrTriple>& colorMap);
void DecodeRle4(TBitmap& bitmap, const std::uint8_t* data, std::int64_t dataSize, TIOProgress& progress,
                const std::vector<TBgrTriple>& colorMap);

}  // namespace pictavo
