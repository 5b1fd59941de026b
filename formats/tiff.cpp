/*
 * Registers the TIFF codecs and adapts the TIFF reader and writers to the codec table's
 * signatures. When the context asks for stream headers, the TIFF data sits in a 12-byte block
 * header that begins with a TIFF mark and ends with the data's length as four little-endian bytes.
 * Reads use that length to leave the stream at the block's end; writes patch the length in once
 * the data is written.
 */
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
    // The length counts from just after the header, so seeking to `end` afterwards skips any bytes
    // the TIFF reader left unread and lands on the next block.
    end = stream.Position() + length;
  }
  std::int32_t count = 0;
  ReadTiffStream(bitmap, stream, count, ctx.Alpha, ctx.ParamsOnly, progress, &params);
  params.TiffImageCount = count;
  if (end >= 0) stream.Seek(end);
}

// The TIFF data, framed in the block header on a stream save.
template <class TBody>
void WriteFramed(TStream& stream, TIOProgress& progress, const TWriteContext& ctx, TBody body) {
  if (!ctx.StreamHeaders) return body();
  const std::int64_t start = stream.Position();
  // The header is first written as zeros because the length is known only after the body is
  // written.
  const std::uint8_t placeholder[kBlockHeaderSize] = {};
  if (!stream.WriteExact(placeholder, kBlockHeaderSize)) return progress.Fail("short write");
  body();
  if (progress.IsAborted()) return;
  const std::int64_t end = stream.Position();
  stream.Seek(start);
  // Example: a body that moves the stream from start + 12 to start + 1012 stores a length of 1000.
  if (!stream.WriteExact("TIFF\0\0\0\0", 8) || !stream.WriteU32LE(std::uint32_t(end - start - kBlockHeaderSize)))
    progress.Fail("short write");
  // The stream is returned to the end of the data so later writes follow the block.
  stream.Seek(end);
}

void WriteTiffCodec(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
                    const TWriteContext& ctx) {
  WriteFramed(stream, progress, ctx, [&] { WriteTiffStream(stream, bitmap, params, progress); });
}

void WriteTiffRowsCodec(TStream& stream, TRowSource& rows, TImageParams& params, TIOProgress& progress,
                        const TWriteContext& ctx) {
  WriteFramed(stream, progress, ctx, [&] { WriteTiffRows(stream, rows, params, progress); });
}

bool CanWriteTiffRowsCodec(const TRowLayout& layout, const TImageParams& params, const TWriteContext&) {
  return CanWriteTiffRows(layout, params);
}

// A framed stream load is left to the whole reader, which finds the next block after it.
std::unique_ptr<TRowSource> OpenTiffRows(TStream& stream, TImageParams& params, TIOProgress& progress,
                                         const TReadContext& ctx) {
  // Parameters-only reads get no row source either.
  if (ctx.ParamsOnly || ctx.StreamHeaders) return nullptr;
  return OpenTiffRowSource(stream, params, ctx.Alpha, progress);
}

}  // namespace

void InstallTiffCodecs() {
  InstallFormatCodec(ftTiff, {ReadTiffCodec, WriteTiffCodec, nullptr, OpenTiffRows, CanWriteTiffRowsCodec,
                              WriteTiffRowsCodec});
}

}  // namespace pictavo
