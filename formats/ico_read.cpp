// Reading one image of an icon or cursor file: its colour (XOR) rows, then the AND mask
// that marks transparent pixels.
#include <cstring>

#include "formats/bmp.h"
#include "formats/bmp_layout.h"
#include "formats/ico.h"
#include "imageio/codec_table.h"

namespace pictavo {

namespace {

constexpr int kDirectoryEntryBytes = 16;
// Icons whose header claims this size or more are not trusted over their directory entry.
constexpr std::int32_t kTrustedHeaderLimit = 2048;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// One directory entry as stored, with byte 3 skipped. For cursors, Planes and Bits are read as the
// hot spot.
struct TIconEntry {
  std::uint8_t Width = 0, Height = 0, ColorCount = 0;
  std::uint16_t Planes = 0, Bits = 0;
  std::uint32_t Bytes = 0, Offset = 0;
};

// What differs between icons and cursors.
struct TIconKind {
  bool Cursor;
  // Member pointers pick which params field gives the image number and which gives the background
  // colour.
  std::int32_t TImageParams::*Index;
  TBgrTriple TImageParams::*Background;
};
constexpr TIconKind kIcon{false, &TImageParams::IcoImageIndex, &TImageParams::IcoBackground};
constexpr TIconKind kCursor{true, &TImageParams::CurImageIndex, &TImageParams::CurBackground};

// The image's geometry once entry and header are reconciled.
struct TIconLayout {
  std::int32_t Width = 0, Height = 0;
  int Bits = 0;
  std::int64_t PaletteSize = 0;
  std::uint32_t Compression = bcNone;
  std::array<std::uint32_t, 3> Masks{};
  bool MasksInHeader = false;
};

bool ReadEntry(TStream& stream, std::int64_t start, int index, TIconEntry& e) {
  // Entries follow the 6-byte header; the seek is absolute, so the current position does not
  // matter.
  stream.Seek(start + 6 + std::int64_t(index) * kDirectoryEntryBytes);
  std::uint8_t raw[kDirectoryEntryBytes];
  if (!stream.ReadExact(raw, sizeof raw)) return false;
  e = {raw[0], raw[1], raw[2], GetU16LE(raw + 4), GetU16LE(raw + 6), GetU32LE(raw + 8), GetU32LE(raw + 12)};
  return true;
}

// The bits a pixel needs for a colour count: the highest set bit, one more unless a power of two.
int BitsForColourCount(std::uint32_t count) {
  const int highest = 31 - __builtin_clz(count);
  return highest + ((count & (count - 1)) ? 1 : 0);
}

bool ResolveLayout(const TIconKind& kind, const TIconEntry& e, const TBmpInfoHeader& h, TIconLayout& l,
                   TIOProgress& progress) {
  // The stored byte 255 is read as a 256-colour table.
  const std::uint32_t colourCount = e.ColorCount == 255 ? 256 : e.ColorCount;
  // Cursors take the depth only from the image header; icons fall back to the entry when the
  // header gives zero.
  l.Bits = kind.Cursor ? h.BitCount : (h.BitCount != 0 ? h.BitCount : e.Bits);
  if (l.Bits == 0) {
    if (colourCount == 0) {
      progress.Fail("the icon gives neither bits per pixel nor a colour count");
      return false;
    }
    l.Bits = BitsForColourCount(colourCount);
  }
  // A stored colour count sets the table size; otherwise depths up to 8 get 2^bits entries and
  // deeper images none.
  l.PaletteSize = colourCount != 0 ? colourCount : l.Bits <= 8 ? std::int64_t(1) << l.Bits : 0;
  l.Compression = h.Compression;
  l.Masks = h.Masks;
  l.MasksInHeader = MasksInHeader(h.Size);
  l.Width = e.Width != 0 ? e.Width : h.Width;
  // The header's height covers the colour rows and the AND mask together, so half of it is used.
  l.Height = e.Height != 0 ? e.Height : h.Height / 2;
  const bool headerDiffers = e.Width != 0 && h.Width != 0 && e.Width != h.Width;
  // For icons only, a header width that disagrees with a nonzero entry width wins, provided both
  // header sizes are under the limit.
  if (!kind.Cursor && headerDiffers && h.Width < kTrustedHeaderLimit && h.Height < kTrustedHeaderLimit) {
    l.Width = h.Width;
    l.Height = h.Height / 2;
  }
  return true;
}

// Returns null for layouts the decoder handles; 16-bit images may also use bit fields.
const char* UnsupportedIcon(const TIconLayout& l) {
  switch (l.Bits) {
    case 1: case 4: case 8: case 24: case 32:
      return l.Compression == bcNone ? nullptr : "compressed icon images are not supported";
    case 16:
      return l.Compression == bcNone || l.Compression == bcBitFields ? nullptr : "compressed icon images are not supported";
    default:
      return "icon images of this depth are not supported";
  }
}

bool ReadPalette(TStream& stream, std::int64_t count, TImageParams& params, TIOProgress& progress) {
  // Each table entry takes four bytes (blue, green, red, then one unused). The product is checked
  // for overflow and against the bytes left before anything is allocated.
  const auto bytes = CheckedMul(count, 4);
  if (!bytes || *bytes > stream.Remaining()) {
    progress.Fail("the colour table runs past the end of the file");
    return false;
  }
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(*bytes));
  stream.ReadExact(raw.data(), *bytes);
  params.ColorMap.resize(std::size_t(count));
  for (std::int64_t i = 0; i < count; ++i) params.ColorMap[std::size_t(i)] = {raw[std::size_t(4 * i)], raw[std::size_t(4 * i + 1)], raw[std::size_t(4 * i + 2)]};
  return true;
}

// The stored rows of one plane (XOR or AND), bottom row first.
struct TPlane {
  std::vector<std::uint8_t> Bytes;
  std::int64_t RowBytes = 0;
  // Rows are stored bottom up. Example: height 4 and y = 0 give stored row 3.
  const std::uint8_t* StoredRowFor(std::int32_t y, std::int32_t height) const {
    return Bytes.data() + std::int64_t(height - 1 - y) * RowBytes;
  }
};

bool ReadPlane(TStream& stream, std::int32_t width, std::int32_t height, int bits, TPlane& plane,
               TIOProgress& progress, const char* what) {
  // Row sizes come from PaddedRowBytes, and the whole plane is checked against the bytes left
  // before allocating.
  plane.RowBytes = PaddedRowBytes(width, bits);
  const auto total = CheckedMul(plane.RowBytes, height);
  if (!total || *total > stream.Remaining()) {
    progress.Fail(std::string("the file ends inside the icon's ") + what);
    return false;
  }
  plane.Bytes.resize(std::size_t(*total));
  stream.ReadExact(plane.Bytes.data(), *total);
  return true;
}

// Bits are read most significant first; a set bit marks a transparent pixel.
bool AndBit(const std::uint8_t* andRow, std::int32_t x) { return (andRow[x >> 3] >> (7 - (x & 7))) & 1; }

// 1-bit icons with a two-entry table keep their bits; a transparent pixel shows the
// background, which for white is the XOR bit inverted.
void DecodeMono(const TPlane& xorPlane, const TPlane& andPlane, TBitmap& bitmap, TImageMask* mask, bool whiteBackground) {
  const std::int32_t w = bitmap.Width(), h = bitmap.Height();
  for (std::int32_t y = 0; y < h; ++y) {
    std::uint8_t* row = bitmap.RowStart(y);
    // The stored row is copied whole into the 1-bit bitmap, so set bits stay as the XOR plane has
    // them.
    std::memcpy(row, xorPlane.StoredRowFor(y, h), std::size_t(bitmap.RowBytes()));
    const std::uint8_t* andRow = andPlane.StoredRowFor(y, h);
    for (std::int32_t x = 0; x < w; ++x) {
      if (!AndBit(andRow, x)) continue;
      if (mask) mask->Row(y)[x] = 0;
      if (whiteBackground) row[x >> 3] ^= std::uint8_t(0x80 >> (x & 7));
    }
  }
}

// Whether a 32-bit image carries alpha at all; older writers leave the fourth byte zero.
bool HasAlpha(const TPlane& xorPlane, std::int32_t width, std::int32_t height) {
  // Row order does not matter here, since any nonzero fourth byte is enough.
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = xorPlane.Bytes.data() + std::int64_t(y) * xorPlane.RowBytes;
    for (std::int32_t x = 0; x < width; ++x)
      if (row[4 * x + 3] != 0) return true;
  }
  return false;
}

void ExpandColourRow(const std::uint8_t* src, const TIconLayout& l, const std::array<TBgrTriple, 256>& lut,
                     const TBitFieldDecoder& fields, std::uint8_t* dst) {
  switch (l.Bits) {
    case 16: fields.DecodeRow(src, l.Width, dst); break;
    case 24: std::memcpy(dst, src, std::size_t(l.Width) * 3); break;
    case 32:
      // The fourth byte is dropped here; DecodeColour reads it again as alpha.
      for (std::int32_t x = 0; x < l.Width; ++x) std::memcpy(dst + 3 * x, src + 4 * x, 3);
      break;
    default: ExpandIndexedRow(src, l.Bits, l.Width, lut, dst); break;
  }
}

// Every other image becomes 24-bit; transparent pixels take the background colour.
void DecodeColour(const TPlane& xorPlane, const TPlane* andPlane, const TIconLayout& l, const TImageParams& params,
                  const TBitFieldDecoder& fields, TBgrTriple background, TBitmap& bitmap, TImageMask* mask) {
  const auto lut = PaletteLookup(params.ColorMap);
  const std::int32_t h = bitmap.Height();
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* src = xorPlane.StoredRowFor(y, h);
    std::uint8_t* dst = bitmap.RowStart(y);
    const std::uint8_t* andRow = andPlane ? andPlane->StoredRowFor(y, h) : nullptr;
    ExpandColourRow(src, l, lut, fields, dst);
    for (std::int32_t x = 0; x < l.Width; ++x) {
      // The AND plane, when given, makes alpha 0 or 255; otherwise the 32-bit pixel's fourth byte
      // is used. Only pixels with alpha 0 take the background, and partial alpha goes only into
      // the mask.
      const std::uint8_t alpha = andRow ? (AndBit(andRow, x) ? 0 : 255) : src[4 * x + 3];
      if (mask) mask->Row(y)[x] = alpha;
      if (alpha == 0) std::memcpy(dst + 3 * x, &background, 3);
    }
  }
}

void ReadPngEntry(TStream& stream, const TIconEntry& e, TBitmap& bitmap, TImageParams& params, TImageMask* mask,
                  TIOProgress& progress, bool paramsOnly) {
  const TReadProc readPng = FormatCodec(ftPng).Read;
  if (!readPng) return progress.Fail("this icon image is stored as PNG, and no PNG reader is available");
  // Reads the entry's byte count, cut to what the stream still holds, into memory and gives the
  // registered PNG reader a stream over just those bytes.
  const std::int64_t size = std::min<std::int64_t>(e.Bytes, stream.Remaining());
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  stream.ReadExact(data.data(), size);
  TByteSpanStream png(data.data(), size);
  TReadContext ctx;
  ctx.Alpha = mask;
  ctx.ParamsOnly = paramsOnly;
  ctx.DataSize = size;
  readPng(png, bitmap, params, progress, ctx);
}

// The position is kept, so a non-PNG image is read from its first header byte.
bool StartsWithPng(TStream& stream) {
  TPositionKeeper keep(stream);
  std::uint8_t sig[8];
  return stream.ReadExact(sig, sizeof sig) && std::memcmp(sig, kPngSignature, sizeof sig) == 0;
}

void DecodePixels(TStream& stream, const TIconLayout& l, TBitmap& bitmap, TImageParams& params, TImageMask* mask,
                  TBgrTriple background, TIOProgress& progress) {
  TBitFieldDecoder fields;
  if (l.Bits == 16) {
    // Without bit fields, 16-bit pixels use the 5-5-5 masks. With bit fields and a header too
    // short to hold the masks, twelve mask bytes follow the header.
    std::array<std::uint32_t, 3> masks = l.Compression == bcBitFields ? l.Masks : kMasks555;
    if (l.Compression == bcBitFields && !l.MasksInHeader) {
      std::uint8_t m[12];
      if (!stream.ReadExact(m, sizeof m)) return progress.Fail("the file ends inside the bit-field masks");
      for (int i = 0; i < 3; ++i) masks[std::size_t(i)] = GetU32LE(m + 4 * i);
    }
    if (const std::string problem = fields.Configure(masks); !problem.empty()) return progress.Fail(problem);
  }
  TPlane xorPlane, andPlane;
  if (!ReadPlane(stream, l.Width, l.Height, l.Bits, xorPlane, progress, "colour rows")) return;
  // A 32-bit image whose fourth bytes are all zero is treated as having no alpha and reads the AND
  // plane; one with alpha skips the AND plane entirely.
  const bool alpha = l.Bits == 32 && HasAlpha(xorPlane, l.Width, l.Height);
  if (!alpha && !ReadPlane(stream, l.Width, l.Height, 1, andPlane, progress, "AND mask")) return;

  // Only a 1-bit image with exactly two table entries stays 1-bit; every other depth and table
  // size is expanded to 24-bit.
  const bool mono = l.Bits == 1 && params.ColorMapCount() == 2;
  bitmap.SetSize(0, 0);
  bitmap.SetPixelFormat(mono ? pxMono1 : pxRgb24);
  if (!bitmap.SetSize(l.Width, l.Height)) return progress.Fail("image larger than the 2^28-pixel limit");
  if (mask) {
    // The mask starts fully opaque, and the decoders clear the transparent pixels.
    mask->Allocate(l.Width, l.Height, 8);
    mask->Fill(255);
    mask->Full = false;
  }
  if (mono)
    DecodeMono(xorPlane, andPlane, bitmap, mask, background == TBgrTriple{255, 255, 255});
  else
    DecodeColour(xorPlane, alpha ? nullptr : &andPlane, l, params, fields, background, bitmap, mask);
}

void ReadIconImage(const TIconKind& kind, TStream& stream, TBitmap& bitmap, TImageParams& params, TImageMask* mask,
                   TIOProgress& progress, bool paramsOnly) {
  const std::int64_t start = stream.Position();
  std::uint8_t header[6];
  if (!stream.ReadExact(header, sizeof header)) return progress.Fail("the file is too short for an icon");
  // An icon file that begins with a bitmap signature is read as a plain BMP using the rest of the
  // stream.
  if (!kind.Cursor && header[0] == 'B' && header[1] == 'M') {
    stream.Seek(start);
    ReadBmpStream(stream, bitmap, stream.Size() - start, paramsOnly, progress, params, mask);
    return;
  }
  const std::int32_t index = params.*kind.Index;
  // An index outside the directory returns without reading anything or reporting a failure.
  if (index < 0 || index >= GetU16LE(header + 4)) return;
  TIconEntry entry;
  if (!ReadEntry(stream, start, index, entry)) return progress.Fail("the file ends inside the icon directory");
  // The entry's offset counts from the file start, so it is bounded by the bytes from start to the
  // end.
  if (entry.Offset > stream.Size() - start) return progress.Fail("the icon image offset is past the end of the file");
  stream.Seek(start + entry.Offset);
  if (kind.Cursor) {
    params.CurXHotSpot = entry.Planes;
    params.CurYHotSpot = entry.Bits;
  }
  if (StartsWithPng(stream)) return ReadPngEntry(stream, entry, bitmap, params, mask, progress, paramsOnly);

  const std::int64_t imageStart = stream.Position();
  // Sized for the longer header and zero-filled, so fields a shorter header lacks parse as zero.
  std::uint8_t raw[kBmpOs2HeaderSize] = {};
  if (!stream.ReadExact(raw, kBmpInfoHeaderSize)) return progress.Fail("the file ends inside the icon image header");
  const std::uint32_t headerSize = GetU32LE(raw);
  if (headerSize > kBmpInfoHeaderSize) {
    if (std::int64_t(headerSize) > stream.Size() - imageStart) return progress.Fail("the file ends inside the icon image header");
    // Only the part of a longer header that fits in the buffer is kept, and the seek then skips
    // the whole header.
    stream.ReadExact(raw + kBmpInfoHeaderSize, std::min<std::int64_t>(headerSize, kBmpOs2HeaderSize) - kBmpInfoHeaderSize);
    stream.Seek(imageStart + headerSize);
  }
  const TBmpInfoHeader h = ParseInfoHeader(raw);
  params.DpiX = DpiFromPixelsPerMetre(h.XPelsPerMeter, DefaultDpiX());
  params.DpiY = DpiFromPixelsPerMetre(h.YPelsPerMeter, DefaultDpiY());

  TIconLayout l;
  if (!ResolveLayout(kind, entry, h, l, progress)) return;
  // Deeper images are reported as three 8-bit samples, indexed ones as one sample of their depth.
  params.BitsPerSample = l.Bits > 8 ? 8 : l.Bits;
  params.SamplesPerPixel = l.Bits > 8 ? 3 : 1;
  params.ColorMap.clear();
  // The colour table directly follows the header for depths up to 8.
  if (l.Bits <= 8 && !ReadPalette(stream, l.PaletteSize, params, progress)) return;
  params.Width = l.Width;
  params.Height = l.Height;
  // Params-only reads stop once size, depth and colour table are known, before the pixel checks.
  if (paramsOnly) return;
  if (l.Width < 1 || l.Height < 1) return progress.Fail("the icon image has no pixels (width or height below 1)");
  if (!DimensionsAllowed(l.Width, l.Height)) return progress.Fail("image larger than the 2^28-pixel limit");
  if (const char* why = UnsupportedIcon(l)) return progress.Fail(why);
  DecodePixels(stream, l, bitmap, params, mask, params.*kind.Background, progress);
}

}  // namespace

void ReadIcoStream(TStream& stream, TBitmap& bitmap, TImageParams& params, TImageMask* mask, TIOProgress& progress,
                   bool paramsOnly) {
  ReadIconImage(kIcon, stream, bitmap, params, mask, progress, paramsOnly);
}

void ReadCurStream(TStream& stream, TBitmap& bitmap, TImageParams& params, TImageMask* mask, TIOProgress& progress,
                   bool paramsOnly) {
  ReadIconImage(kCursor, stream, bitmap, params, mask, progress, paramsOnly);
}

}  // namespace pictavo
