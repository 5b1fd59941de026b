/*
 * Registers the BMP codec, whose adapters pass the generic read and write contexts to the BMP
 * stream functions.
 */
#include "formats/bmp.h"

#include "formats/install.h"
#include "imageio/codec_table.h"

namespace pictavo {

namespace {

void ReadBmpCodec(TStream& stream, TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
                  const TReadContext& ctx) {
  // Of the read context, only the data size, the params-only flag and the alpha mask reach the
  // reader.
  ReadBmpStream(stream, bitmap, ctx.DataSize, ctx.ParamsOnly, progress, params, ctx.Alpha);
}

void WriteBmpCodec(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
                   const TWriteContext&) {
  WriteBmpStream(stream, bitmap, params, progress);
}

}  // namespace

void InstallBmpCodecs() {
  TFormatCodec codec{ReadBmpCodec, WriteBmpCodec, nullptr, OpenBmpRows, CanWriteBmpRows, WriteBmpRows};
  // Marks that the BMP writer stores its rows bottom-up.
  codec.WritesBottomUp = true;
  InstallFormatCodec(ftBmp, codec);
}

}  // namespace pictavo
