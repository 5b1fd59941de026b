/*
 * Decodes a bitmap embedded in a record by wrapping its header and pixels in a bitmap-file header
 * and handing the result to the BMP reader, then forcing the raster to 24 bits. Because that
 * conversion drops alpha, the alpha of uncompressed 32-bit bitmaps is read separately from the raw
 * pixel bytes. View pairs the raster with that alpha when there is any.
 */
#include "platform/metafile/dib.h"

#include <cstring>

#include "formats/bmp.h"

namespace pictavo::metafile {

namespace {
constexpr std::uint64_t kFileHeaderSize = 14, kInfoHeaderSize = 40;

void PutU32(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

// The alpha bytes of an uncompressed 32-bit bitmap, rows turned top-down.
void ReadAlpha(TBytes info, TBytes bits, TDecodedImage& out) {
  // Only a header of 40 bytes or more, 32 bits per pixel and compression 0 or 3 qualify; the alpha
  // is always taken from the fourth byte of each pixel, whatever masks the header gives.
  if (info.U32(0) < kInfoHeaderSize || info.U16(14) != 32 || (info.U32(16) != 0 && info.U32(16) != 3)) return;
  const std::int64_t w = out.Pixels.Width(), h = out.Pixels.Height();
  if (!bits.Has(0, std::uint64_t(w) * 4 * std::uint64_t(h))) return;
  out.Alpha.resize(std::size_t(w * h));
  for (std::int64_t y = 0; y < h; ++y) {
    // Bottom-up bitmaps store the last row first, so row y comes from stored row h-1-y; with h=3,
    // y=0 reads stored row 2.
    const std::int64_t stored = out.BottomUp ? h - 1 - y : y;
    const std::uint8_t* row = bits.Data() + stored * w * 4;
    for (std::int64_t x = 0; x < w; ++x) out.Alpha[std::size_t(y * w + x)] = row[x * 4 + 3];
  }
}
}  // namespace

TImageView TDecodedImage::View() const {
  return {Pixels.Bits(), Pixels.Width(), Pixels.Height(), Pixels.RowBytes(), Alpha.empty() ? nullptr : Alpha.data()};
}

bool DecodeDib(TBytes info, TBytes bits, bool keepAlpha, TDecodedImage& out) {
  if (!info.Has(0, kInfoHeaderSize) && !info.Has(0, 12)) return false;
  // Wrapped as a bitmap file so the reader applies every check it applies to files.
  std::vector<std::uint8_t> file(kFileHeaderSize + info.Size() + bits.Size());
  file[0] = 'B';
  file[1] = 'M';
  PutU32(&file[2], file.size());
  // The pixel offset is written as 0 when `bits` is empty and the pixels lie inside `info`.
  PutU32(&file[10], bits.Size() ? kFileHeaderSize + info.Size() : 0);
  std::memcpy(&file[kFileHeaderSize], info.Data(), info.Size());
  if (bits.Size()) std::memcpy(&file[kFileHeaderSize + info.Size()], bits.Data(), bits.Size());
  TByteSpanStream stream(file.data(), std::int64_t(file.size()));
  TImageParams params;
  TLocalProgress progress;
  try {
    ReadBmpStream(stream, out.Pixels, std::int64_t(file.size()), false, progress.Link, params, nullptr);
  } catch (const EStreamError&) {
    return false;
  }
  if (progress.Aborted || out.Pixels.Empty()) return false;
  out.Pixels.SetPixelFormat(pxRgb24);
  // A 12-byte core header is always bottom-up; a larger header is bottom-up unless its height is
  // negative.
  out.BottomUp = !(info.U32(0) >= kInfoHeaderSize && info.I32(8) < 0);
  out.Alpha.clear();
  if (keepAlpha && bits.Size()) ReadAlpha(info, bits, out);
  return true;
}

}  // namespace pictavo::metafile
