/*
 * Assembles bitmap and icon files in memory from the spec structs, each field little-endian
 * through Bytes, and runs the BMP, ICO and CUR readers and the BMP writer on such buffers.
 * BuildBmp and BuildIcon fill in sizes and offsets once the parts after them are laid out.
 * ReadBytes copies the progress outcome into Loaded, so tests can check both the picture and any
 * failure reason.
 */
#include "bmp_fixtures.h"

#include "formats/install.h"
#include "formats/quantize.h"
#include "imageio/codec_table.h"

namespace pictavo::test {

std::vector<std::uint8_t> BuildBmp(const BmpSpec& s) {
  Bytes b;
  // The file size and the pixel offset start as zeros and are patched below once their values are
  // known.
  b.U8('B').U8('M').U32(0).U32(0).U32(0);
  if (s.HeaderSize == 12) {
    // The 12-byte header keeps width and height in 16 bits, so only their low halves are stored.
    b.U32(12).U16(std::uint32_t(s.Width)).U16(std::uint32_t(s.Height)).U16(1).U16(s.Bits);
  } else {
    Bytes h;
    h.U32(s.HeaderSize).U32(std::uint32_t(s.Width)).U32(std::uint32_t(s.Height)).U16(1).U16(s.Bits);
    h.U32(s.Compression).U32(std::uint32_t(s.Pixels.size()));
    h.U32(std::uint32_t(s.PelsPerMeter)).U32(std::uint32_t(s.PelsPerMeter)).U32(s.ColorsUsed ? s.ColorsUsed : std::uint32_t(s.Palette.size())).U32(0);
    if (s.HeaderSize >= 52 && s.HeaderSize != 64) h.U32(s.Masks[0]).U32(s.Masks[1]).U32(s.Masks[2]);
    if (s.HeaderSize >= 56 && s.HeaderSize != 64) h.U32(s.AlphaMask);
    // Pads the header with zeros up to HeaderSize, so a 64-byte header carries no masks.
    h.Data.resize(s.HeaderSize, 0);
    b.Raw(h.Data);
  }
  for (const TBgrTriple& c : s.Palette) {
    b.U8(c.Blue).U8(c.Green).U8(c.Red);
    if (s.HeaderSize != 12) b.U8(0);
  }
  if (s.WriteMasks) b.U32(s.Masks[0]).U32(s.Masks[1]).U32(s.Masks[2]);
  // The pixel offset is the length so far: 14 + 40 = 54 for the default header with no palette.
  b.SetU32(10, std::uint32_t(b.Data.size()));
  b.Raw(s.Pixels);
  b.SetU32(2, std::uint32_t(b.Data.size()));
  return b.Data;
}

std::vector<std::uint8_t> BuildIcon(std::uint16_t type, const std::vector<IconSpec>& images) {
  Bytes b;
  b.U16(0).U16(type).U16(std::uint32_t(images.size()));
  std::vector<std::vector<std::uint8_t>> bodies;
  for (const IconSpec& s : images) {
    Bytes body;
    if (!s.Png.empty()) {
      body.Raw(s.Png);
    } else {
      body.U32(40).U32(std::uint32_t(s.Width)).U32(std::uint32_t(s.Height * 2)).U16(1).U16(s.Bits);
      body.U32(s.Compression).U32(0).U32(0).U32(0).U32(0).U32(0);
      for (const TBgrTriple& c : s.Palette) body.U8(c.Blue).U8(c.Green).U8(c.Red).U8(0);
      body.Raw(s.Xor).Raw(s.And);
    }
    bodies.push_back(body.Data);
  }
  // Bodies follow the 6-byte head and one 16-byte entry per image, so with two images the first
  // body starts at 38.
  std::uint32_t offset = std::uint32_t(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const IconSpec& s = images[i];
    b.U8(s.EntryWidth).U8(s.EntryHeight).U8(s.ColorCount).U8(0).U16(s.Planes).U16(s.EntryBits);
    b.U32(std::uint32_t(bodies[i].size())).U32(offset);
    offset += std::uint32_t(bodies[i].size());
  }
  for (const auto& body : bodies) b.Raw(body);
  return b.Data;
}

void ReadBytes(const std::vector<std::uint8_t>& bytes, std::int32_t fileType, Loaded& out, std::int64_t dataSize,
               bool paramsOnly, bool withMask) {
  // Only when nothing is installed yet, so a test that swapped a codec in keeps its swap.
  if (!FormatCodec(ftBmp).Read) InstallFormatCodecs();
  TByteSpanStream stream(bytes.data(), std::int64_t(bytes.size()));
  TLocalProgress progress;
  TReadContext ctx;
  ctx.DataSize = dataSize;
  ctx.ParamsOnly = paramsOnly;
  ctx.Alpha = withMask ? &out.Alpha : nullptr;
  FormatCodec(fileType).Read(stream, out.Bitmap, out.Params, progress.Link, ctx);
  out.Aborted = progress.Aborted;
  out.Reason = progress.Reason;
}

std::vector<std::uint8_t> WriteBmpBytes(const TBitmap& bitmap, TImageParams& params, bool* aborted) {
  TMemoryStream stream;
  TLocalProgress progress;
  WriteBmpStream(stream, bitmap, params, progress.Link);
  if (aborted) *aborted = progress.Aborted;
  // An aborted write returns an empty vector, not the partly written stream.
  return progress.Aborted ? std::vector<std::uint8_t>{} : stream.Data();
}

TBitmap AsRgb(const TBitmap& bitmap) {
  if (bitmap.PixelFormat() == pxRgb24) return bitmap;
  TBitmap rgb;
  ExpandToRgb24(bitmap, rgb);
  return rgb;
}

}  // namespace pictavo::test
