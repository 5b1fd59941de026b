// The JPEG reader over arbitrary bytes: file loads (APP13 IPTC and APP1 EXIF blocks
// included), framed stream loads, and a save of whatever was decoded with its markers.
#include <cstdint>
#include <cstdlib>

#include "formats/install.h"
#include "formats/jpeg.h"
#include "imageio/codec_table.h"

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
