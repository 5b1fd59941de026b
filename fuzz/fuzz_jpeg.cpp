// The JPEG reader over arbitrary bytes: file loads (APP13 IPTC and APP1 EXIF blocks
// included), framed stream loads, the row source against a file load, and a save of
// whatever was decoded with its markers.
#include <cstdint>
#include <cstdlib>

#include "formats/install.h"
#include "formats/jpeg.h"
#include "imageio/codec_table.h"
#include "row_source_check.h"

namespace {

using namespace pictavo;

// Pixel decoding is limited here, not in the reader, so that headers declaring huge
// pictures do not turn each run into a decode of hundreds of megapixels.
constexpr std::int64_t kMaxFuzzPixels = std::int64_t(1) << 22;

void Read(const std::uint8_t* data, std::size_t size, TImageParams& params, TBitmap& bitmap, bool paramsOnly,
          bool fromFile, TLocalProgress& progress) {
  TByteSpanStream stream(data, std::int64_t(size));
  TReadContext ctx;
  ctx.ParamsOnly = paramsOnly;
  ctx.FromFile = fromFile;
  FormatCodec(ftJpeg).Read(stream, bitmap, params, progress.Link, ctx);
  if (stream.Position() > stream.Size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = (InstallFormatCodecs(), true);
  (void)installed;
  TImageParams params;
  TBitmap bitmap;
  TLocalProgress probe;
  Read(data, size, params, bitmap, true, true, probe);
  if (probe.Aborted || std::int64_t(params.Width) * params.Height > kMaxFuzzPixels) return 0;

  {
    TImageParams fileParams, rowParams;
    TBitmap fileBitmap;
    TLocalProgress fileRead;
    Read(data, size, fileParams, fileBitmap, false, true, fileRead);
    TReadContext ctx;
    ctx.FromFile = true;
    auto open = [&](TStream& s, TIOProgress& link) { return FormatCodec(ftJpeg).OpenRows(s, rowParams, link, ctx); };
    fuzz::ReadRowsThrough(open, data, size, data[size - 1] % 4, fileRead.Aborted ? nullptr : &fileBitmap);
  }

  TLocalProgress decode;
  Read(data, size, params, bitmap, false, false, decode);
  if (decode.Aborted) return 0;
  if (bitmap.Width() != params.Width || bitmap.Height() != params.Height) std::abort();
  TMemoryStream out;
  TLocalProgress encode;
  try {
    WriteJpegStream(out, bitmap, params, encode.Link);
  } catch (const EJpegError&) {
    // Kept markers from the input may be too long to write back; that is reported.
    if (!encode.Aborted) std::abort();
  }
  return 0;
}
