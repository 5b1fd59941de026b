/*
 * Registers the icon and cursor readers in the format table, with no writer. A template adapts the
 * table's read signature, which takes a context, to the two readers' own parameter list.
 */
#include "formats/ico.h"

#include "formats/install.h"
#include "imageio/codec_table.h"

namespace pictavo {

namespace {

template <void (*Read)(TStream&, TBitmap&, TImageParams&, TImageMask*, TIOProgress&, bool)>
void ReadIconCodec(TStream& stream, TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
                   const TReadContext& ctx) {
  // In params-only mode no mask is passed, so only the header fields are filled.
  Read(stream, bitmap, params, ctx.ParamsOnly ? nullptr : ctx.Alpha, progress, ctx.ParamsOnly);
}

}  // namespace

void InstallIconCodecs() {
  InstallFormatCodec(ftIco, {ReadIconCodec<ReadIcoStream>, nullptr, IsIcoStream});
  InstallFormatCodec(ftCur, {ReadIconCodec<ReadCurStream>, nullptr, IsCurStream});
}

}  // namespace pictavo
