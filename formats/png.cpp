/*
 * Connects the PNG reader and writer to the codec table: each adapter passes the context's alpha
 * mask on to the libpng-based functions, and the signature check lets the table recognise PNG
 * streams.
 */
#include "formats/png.h"

#include <png.h>

#include "formats/install.h"
#include "imageio/codec_table.h"

namespace pictavo {

namespace {

void ReadPng(TStream& stream, TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
             const TReadContext& ctx) {
  ReadPngStream(stream, bitmap, params, ctx.Alpha, ctx.ParamsOnly, progress);
}

void WritePng(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
              const TWriteContext& ctx) {
  WritePngStream(stream, bitmap, params, ctx.Alpha, progress);
}

std::unique_ptr<TRowSource> OpenPngRows(TStream& stream, TImageParams& params, TIOProgress& progress,
                                        const TReadContext& ctx) {
  // A parameters-only request gets a null row source rather than opening the rows.
  if (ctx.ParamsOnly) return nullptr;
  return OpenPngRowSource(stream, params, ctx.Alpha, progress);
}

void WritePngRowsCodec(TStream& stream, TRowSource& rows, TImageParams& params, TIOProgress& progress,
                       const TWriteContext&) {
  WritePngRows(stream, rows, params, progress);
}

}  // namespace

bool IsPngStream(TStream& stream) {
  png_byte signature[8] = {};
  const std::int64_t got = stream.Read(signature, sizeof signature);
  // Seeks back by the bytes actually read, so a stream shorter than 8 bytes is restored too and
  // simply fails the check.
  stream.Seek(stream.Position() - got);
  return got == 8 && png_sig_cmp(signature, 0, 8) == 0;
}

void InstallPngCodecs() {
  InstallFormatCodec(ftPng, {ReadPng, WritePng, IsPngStream, OpenPngRows, CanWritePngRows, WritePngRowsCodec});
}

}  // namespace pictavo
