#include "formats/tiff.h"

#include <cstring>

#include "formats/install.h"
#include "imageio/codec_table.h"

namespace pictavo {

namespace {

constexpr std::int64_t kBlockHeaderSize = 12;

void ReadTiffCodec(TStream& stream, TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
                   const TReadContext& ctx) {
  std::int64_t end = -1;
  if (ctx.StreamHeaders) {
    std::uint8_t header[kBlockHeaderSize];
    if (!stream.ReadExact(header, kBlockHeaderSize) || std::memcmp(header, "TIFF\0", 5) != 0)
      return progress.Fail("the stream has no TIFF block header");
    const std::uint32_t length = std::uint32_t(header[8]) | (std::uint32_t(header[9]) << 8) |
                                 (std::uint32_t(header[10]) << 16) | (std::uint32_t(header[11]) << 24);
    end = stream.Position() + length;
  }
  std::int32_t count = 0;
  ReadTiffStream(bitmap, stream, count, ctx.Alpha, ctx.ParamsOnly, progress, &params);
  params.TiffImageCount = count;
  if (end >= 0) stream.Seek(end);
}

void WriteTiffCodec(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
                    const TWriteContext& ctx) {
  if (!ctx.StreamHeaders) return WriteTiffStream(stream, bitmap, params, progress);
  const std::int64_t start = stream.Position();
  const std::uint8_t placeholder[kBlockHeaderSize] = {};
  if (!stream.WriteExact(placeholder, kBlockHeaderSize)) return progress.Fail("short write");
  WriteTiffStream(stream, bitmap, params, progress);
  if (progress.IsAborted()) return;
  const std::int64_t end = stream.Position();
  stream.Seek(start);
  if (!stream.WriteExact("TIFF\0\0\0\0", 8) || !stream.WriteU32LE(std::uint32_t(end - start - kBlockHeaderSize)))
    progress.Fail("short write");
  stream.Seek(end);
}

}  // namespace

void InstallTiffCodecs() { InstallFormatCodec(ftTiff, {ReadTiffCodec, WriteTiffCodec, nullptr}); }

}  // namespace pictavo
