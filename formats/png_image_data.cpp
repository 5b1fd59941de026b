#include "formats/png_image_data.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "formats/png_unfilter.h"

namespace pictavo {

namespace {

// The library refuses an ancillary chunk longer than its chunk limit (see png_read.cpp).
constexpr std::uint32_t kMaxTrailingChunk = 16 << 20;
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

bool IsType(const std::uint8_t* header, const char* type) { return std::memcmp(header + 4, type, 4) == 0; }

// The chunk whose 8-byte header was just read: its data, CRC checked, or null.
const std::uint8_t* ChunkData(TStream& stream, const std::uint8_t* header, std::uint32_t length) {
  const std::uint8_t* data = stream.ReadInPlace(std::int64_t(length) + 4);
  if (!data) return nullptr;
  const std::uint32_t crc = libdeflate_crc32(libdeflate_crc32(0, header + 4, 4), data, length);
  return crc == BigEndian32(data + length) ? data : nullptr;
}

bool IsAncillaryName(const std::uint8_t* type) {
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t letter = type[i] & ~0x20;
    if (letter < 'A' || letter > 'Z') return false;
  }
  return (type[0] & 0x20) != 0;
}

// The chunks from the one whose header was just read up to IEND: only intact ancillary
// chunks may come between.
bool WalkToEnd(TStream& stream, const std::uint8_t* header) {
  for (;;) {
    if (!header) return false;
    const std::uint32_t length = BigEndian32(header);
    if (IsType(header, "IEND")) return length == 0 && ChunkData(stream, header, 0);
    if (!IsAncillaryName(header + 4) || length > kMaxTrailingChunk || !ChunkData(stream, header, length))
      return false;
    header = stream.ReadInPlace(8);
  }
}

// The zlib stream of all IDAT chunks in one piece: the data itself where one chunk holds
// it, else a copy. `header` is left on the first chunk after them.
struct TCompressedData {
  const std::uint8_t* Bytes = nullptr;
  std::size_t Size = 0;
  TPixelBuffer Joined;
};

bool GatherIdat(TStream& stream, const std::uint8_t*& header, std::uint32_t maxChunk, TCompressedData& out) {
  int chunks = 0;
  for (; header && IsType(header, "IDAT"); header = stream.ReadInPlace(8), ++chunks) {
    const std::uint32_t length = BigEndian32(header);
    if (length > maxChunk) return false;
    const std::uint8_t* data = ChunkData(stream, header, length);
    if (!data) return false;
    // The rest of the stream bounds the copy; pages it does not fill are never touched.
    if (chunks == 1) {
      out.Joined.Reset(out.Size + std::size_t(stream.Remaining()) + length);
      std::memcpy(out.Joined.data(), out.Bytes, out.Size);
    }
    if (chunks >= 1) std::memcpy(out.Joined.data() + out.Size, data, length);
    out.Bytes = data;
    out.Size += length;
  }
  if (chunks > 1) out.Bytes = out.Joined.data();
  return chunks > 0;
}

// A 32 KiB window is the only one both inflaters read alike: zlib honours a smaller
// declared window by refusing distances past it, and the library refuses larger ones.
bool InflateExactly(const TCompressedData& in, std::uint8_t* out, std::size_t outSize) {
  if (in.Size < 2 || (in.Bytes[0] >> 4) != 7) return false;
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  if (!inflater) return false;
  std::size_t used = 0, produced = 0;
  const auto result = libdeflate_zlib_decompress_ex(inflater, in.Bytes, in.Size, out, outSize, &used, &produced);
  libdeflate_free_decompressor(inflater);
  return result == LIBDEFLATE_SUCCESS && used == in.Size && produced == outSize;
}

TPixelBuffer ReadImageData(TStream& stream, const TPngImageShape& shape, std::int64_t maxBytes) {
  const std::int64_t rawSize = (shape.RowBytes + 1) * shape.Height;
  if (rawSize <= 0 || rawSize > maxBytes || stream.Position() < 8) return {};
  stream.Seek(stream.Position() - 8);
  const std::uint8_t* header = stream.ReadInPlace(8);
  // The library's own limit on an IDAT chunk is at least the raw data's size.
  const auto maxChunk = std::uint32_t(std::min<std::int64_t>(kMaxChunkLength, std::max<std::int64_t>(kMaxTrailingChunk, rawSize)));
  TCompressedData compressed;
  if (!header || !GatherIdat(stream, header, maxChunk, compressed)) return {};
  // Inflated before the chunks after the data are read, while the pages of a single
  // chunk are still in memory from its CRC.
  TPixelBuffer rows;
  rows.Reset(std::size_t(rawSize) + 16);
  if (!InflateExactly(compressed, rows.data(), std::size_t(rawSize))) return {};
  compressed = {};
  if (!WalkToEnd(stream, header)) return {};
  if (!UnfilterPngRows(rows.data(), shape.RowBytes, shape.Height, shape.PixelBytes)) return {};
  return rows;
}

}  // namespace

TPixelBuffer ReadPngImageData(TStream& stream, const TPngImageShape& shape, std::int64_t maxBytes) {
  try {
    return ReadImageData(stream, shape, maxBytes);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace pictavo
