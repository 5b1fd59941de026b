// The JPEG codec as the I/O component sees it: the file and stream forms of the load and
// save, with the IPTC and EXIF blocks, the resolution and the 12-byte block header.
#include "formats/jpeg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "formats/install.h"
#include "formats/iptc.h"
#include "imageio/codec_table.h"
#include "imageio/float_convert.h"

namespace pictavo {

std::int64_t FindJpegStart(TStream& stream) {
  TPositionKeeper keep(stream);
  const std::int64_t start = stream.Position();
  std::uint8_t window[102] = {};
  const std::int64_t got = stream.Read(window, sizeof window);
  for (std::int64_t k = 0; k + 2 < got && k < 100; ++k)
    if (window[k] == 0xFF && window[k + 1] == 0xD8 && window[k + 2] == 0xFF) return start + k;
  return -1;
}

namespace {

constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kApp13 = 0xED;
constexpr std::size_t kBlockHeaderSize = 12;

bool HasJpegStart(TStream& s) { return FindJpegStart(s) >= 0; }

// A file without a JFIF density reads as 1 x 1; the EXIF block may know better.
void TakeExifResolution(TImageParams& params) {
  if (params.DpiX != 1 || params.DpiY != 1) return;
  const double f = params.ExifResolutionUnit == 3 ? 2.54 : 1.0;
  params.DpiX = TruncTo<std::int32_t>(params.ExifXResolution * f);
  params.DpiY = TruncTo<std::int32_t>(params.ExifYResolution * f);
}

void DecodeMetadataMarkers(TImageParams& params, bool fromFile) {
  const TMarkerList& markers = params.JpegMarkers;
  if (const int i = markers.IndexOfMarker(kApp13); i >= 0)
    LoadIptcFromBuffer(params.IptcInfo, markers.MarkerData(i), markers.MarkerLength(i));
  if (const int i = markers.IndexOfMarker(kApp1); i >= 0)
    if (ReadExifBlock(markers.MarkerData(i), markers.MarkerLength(i), params) && fromFile) TakeExifResolution(params);
}

// The length field of a "JFIF" block header at the stream's position; without one the
// stream is left where it was.
bool ReadBlockHeader(TStream& stream, std::uint32_t& length) {
  const std::int64_t start = stream.Position();
  std::uint8_t header[kBlockHeaderSize];
  if (stream.ReadExact(header, kBlockHeaderSize) && std::memcmp(header, "JFIF\0", 5) == 0) {
    length = std::uint32_t(header[8]) | std::uint32_t(header[9]) << 8 | std::uint32_t(header[10]) << 16 |
             std::uint32_t(header[11]) << 24;
    return true;
  }
  stream.Seek(start);
  return false;
}

void ReadJpegCodec(TStream& stream, TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
                   const TReadContext& ctx) {
  const std::int64_t start = stream.Position();
  std::uint32_t blockLength = 0;
  const bool framed = !ctx.FromFile && ReadBlockHeader(stream, blockLength);
  ReadJpegStream(stream, bitmap, params, ctx.ParamsOnly, progress);
  DecodeMetadataMarkers(params, ctx.FromFile);
  // Buffered reading runs past the JPEG data; the header says where the next block starts.
  if (framed) stream.Seek(std::min(start + std::int64_t(kBlockHeaderSize) + blockLength, stream.Size()));
}

// A framed stream load is left to the whole reader, which finds the next block after it.
std::unique_ptr<TRowSource> OpenJpegRows(TStream& stream, TImageParams& params, TIOProgress& progress,
                                         const TReadContext& ctx) {
  if (ctx.ParamsOnly) return nullptr;
  if (!ctx.FromFile) {
    TPositionKeeper keep(stream);
    std::uint32_t blockLength = 0;
    if (ReadBlockHeader(stream, blockLength)) return nullptr;
  }
  std::unique_ptr<TRowSource> rows = OpenJpegRowSource(stream, params, progress);
  DecodeMetadataMarkers(params, ctx.FromFile);
  return rows;
}

// A changed IPTC list replaces the first APP13 block, or is added as one.
bool StoreIptcMarker(TImageParams& params, TIOProgress& progress) {
  if (!params.IptcInfo.UserChanged) return true;
  const TBytes block = SaveIptcToBuffer(params.IptcInfo);
  if (block.size() > kMaxJpegMarkerPayload) {
    progress.Fail("the IPTC data are larger than a JPEG marker can hold (65,533 bytes)");
    return false;
  }
  TMarkerList& markers = params.JpegMarkers;
  if (const int i = markers.IndexOfMarker(kApp13); i >= 0)
    markers.SetMarker(i, kApp13, block.size(), block.data());
  else
    markers.AddMarker(kApp13, block.data(), block.size());
  return true;
}

void WriteJpegRowsCodec(TStream& stream, TRowSource& rows, TImageParams& params, TIOProgress& progress,
                        const TWriteContext& ctx) {
  if (!StoreIptcMarker(params, progress)) return;
  if (!ctx.StreamHeaders) {
    WriteJpegRows(stream, rows, params, progress);
    return;
  }
  const std::int64_t start = stream.Position();
  const std::uint8_t placeholder[kBlockHeaderSize] = {};
  if (!stream.WriteExact(placeholder, kBlockHeaderSize)) {
    progress.Fail("the JPEG data could not be written completely");
    return;
  }
  WriteJpegRows(stream, rows, params, progress);
  const std::int64_t end = stream.Position();
  stream.Seek(start);
  const bool written = stream.WriteExact("JFIF\0\0\0\0", 8) &&
                       stream.WriteU32LE(std::uint32_t(end - start - std::int64_t(kBlockHeaderSize)));
  stream.Seek(end);
  if (!written) progress.Fail("the JPEG data could not be written completely");
}

void WriteJpegCodec(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
                    const TWriteContext& ctx) {
  TBitmapRows rows(bitmap);
  WriteJpegRowsCodec(stream, rows, params, progress, ctx);
}

// Nothing the encoder chooses depends on more than the row at hand.
bool CanWriteJpegRows(const TRowLayout&, const TImageParams&, const TWriteContext&) { return true; }

}  // namespace

void InstallJpegCodecs() {
  InstallFormatCodec(ftJpeg, {ReadJpegCodec, WriteJpegCodec, HasJpegStart, OpenJpegRows, CanWriteJpegRows,
                              WriteJpegRowsCodec});
}

}  // namespace pictavo
