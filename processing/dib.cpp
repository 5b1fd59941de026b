/*
 * Reads and writes packed device-independent bitmaps: a 40-byte header, an optional colour table
 * or bit masks, then rows padded to four bytes. ParseHeader checks the header and works out the
 * table offset, pixel offset and row stride with overflow-checked arithmetic. DibToBitmap then
 * fills a 256-entry palette, and ConvertRow turns each stored row into a 1-bit or 24-bit BGR row
 * of a fresh bitmap. BitmapToClipboardDib goes the other way, writing a header, a two-entry table
 * for mono images, then bottom-up rows.
 */
#include "processing/dib.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "formats/quantize.h"
#include "processing/region.h"

namespace pictavo {

namespace {

// Byte size of the header this code writes, and the smallest header it accepts; the fields read
// below lie at offsets 4 to 35.
constexpr std::uint32_t kHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0, kBiBitfields = 3;

// Little-endian stores, the byte order of every DIB field.
void PutU16(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
  PutU16(p, v);
  PutU16(p + 2, v >> 16);
}
// Little-endian loads matching PutU16 and PutU32.
std::uint32_t GetU16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t GetU32(const std::uint8_t* p) { return GetU16(p) | GetU16(p + 2) << 16; }

// Height is kept positive, with TopDown recording the sign. The default masks are the 5-5-5 layout
// used by 16-bit DIBs without bit fields. Offsets count bytes from the start of the DIB.
struct TDibHeader {
  std::uint32_t Size = 0;
  std::int64_t Width = 0, Height = 0;
  bool TopDown = false;
  std::uint32_t Planes = 0, BitCount = 0, Compression = 0, ClrUsed = 0;
  std::array<std::uint32_t, 3> Masks{0x7C00, 0x03E0, 0x001F};
  std::int64_t TableOffset = 0, TableEntries = 0, DataOffset = 0, RowBytes = 0;
};

bool Fail(std::string* reason, const char* why) {
  if (reason) *reason = why;
  return false;
}

// On failure `h` may be left partly filled; callers use it only after a true return.
bool ParseHeader(std::span<const std::uint8_t> dib, TDibHeader& h, std::string* reason) {
  if (dib.size() < kHeaderSize) return Fail(reason, "DIB shorter than its header");
  const std::uint8_t* p = dib.data();
  h.Size = GetU32(p);
  if (h.Size < kHeaderSize || h.Size > dib.size()) return Fail(reason, "DIB header size out of range");
  // Width and height are signed 32-bit fields, so 0xFFFFFFFF reads as -1 rather than about four
  // billion.
  h.Width = std::int32_t(GetU32(p + 4));
  const std::int64_t height = std::int32_t(GetU32(p + 8));
  h.Planes = GetU16(p + 12);
  h.BitCount = GetU16(p + 14);
  h.Compression = GetU32(p + 16);
  h.ClrUsed = GetU32(p + 32);
  if (h.Width <= 0 || height == 0) return Fail(reason, "DIB without pixels");
  if (h.Planes != 1) return Fail(reason, "DIB with more than one plane");
  // A negative height means the first stored row is the top one.
  h.TopDown = height < 0;
  h.Height = h.TopDown ? -height : height;
  if (!DimensionsAllowed(h.Width, h.Height)) return Fail(reason, "image larger than the 2^28-pixel limit");

  const std::uint32_t bits = h.BitCount;
  const bool paletted = bits == 1 || bits == 4 || bits == 8;
  const bool fields = bits == 16 || bits == 32;
  if (!paletted && !fields && bits != 24) return Fail(reason, "DIB bit count not supported");
  if (h.Compression != kBiRgb && !(fields && h.Compression == kBiBitfields))
    return Fail(reason, "DIB compression not supported");

  std::int64_t offset = h.Size;
  if (h.Compression == kBiBitfields) {
    // A plain 40-byte header is followed by the masks; larger headers hold them.
    if (dib.size() < kHeaderSize + 12) return Fail(reason, "DIB bit masks missing");
    for (int i = 0; i < 3; ++i) h.Masks[std::size_t(i)] = GetU32(p + kHeaderSize + 4 * i);
    if (h.Masks[0] == 0 || h.Masks[1] == 0 || h.Masks[2] == 0) return Fail(reason, "DIB bit mask is zero");
    // A header longer than 40 bytes holds the masks at offset 40 itself, so the pixel data still
    // starts after Size bytes.
    if (h.Size == kHeaderSize) offset += 12;
  }
  h.TableOffset = offset;
  // ClrUsed 0 means a full table for paletted formats: 8 bits gives 256 entries (1024 bytes), and
  // 24 bits gives none.
  h.TableEntries = h.ClrUsed != 0 ? h.ClrUsed : (paletted ? std::int64_t(1) << bits : 0);
  const auto table = CheckedMul(h.TableEntries, 4);
  const auto rowBits = CheckedMul(h.Width, bits);
  if (!table || !rowBits) return Fail(reason, "DIB sizes overflow");
  // Rows are padded to 32 bits. At width 5 and 24 bits, 120 bits become (120 + 31) / 32 * 4 = 16
  // bytes.
  h.RowBytes = (*rowBits + 31) / 32 * 4;
  const auto data = CheckedMul(h.RowBytes, h.Height);
  const auto start = CheckedAdd(offset, *table);
  const auto end = data && start ? CheckedAdd(*start, *data) : std::nullopt;
  if (!end) return Fail(reason, "DIB sizes overflow");
  // Once every row lies inside the span, ConvertRow reads without further bounds tests.
  if (*end > std::int64_t(dib.size())) return Fail(reason, "DIB data shorter than its rows");
  h.DataOffset = *start;
  return true;
}

// Bits set from a mask's lowest set bit up to its first clear bit.
int ContiguousBits(std::uint32_t mask) { return std::countr_one(mask >> std::countr_zero(mask)); }

// A positive `right` shifts right and a negative one shifts left; distances of 32 or more give 0
// instead of an undefined shift. Only the low 8 bits are kept.
std::uint8_t ShiftTo8(std::uint32_t v, int right) {
  return std::uint8_t(right >= 0 ? (right >= 32 ? 0 : v >> right) : (-right >= 32 ? 0 : v << -right));
}

void ConvertRow(const TDibHeader& h, const std::uint8_t* s, std::uint8_t* d,
                const std::array<TBgrTriple, 256>& palette) {
  const std::int64_t w = h.Width;
  switch (h.BitCount) {
    case 1:
      std::memcpy(d, s, std::size_t(h.RowBytes));
      break;
    case 4:
      for (std::int64_t x = 0; x < w; ++x) {
        // The high nibble holds the left pixel of each pair.
        const int index = (x & 1) ? s[x >> 1] & 0x0F : s[x >> 1] >> 4;
        std::memcpy(d + 3 * x, &palette[std::size_t(index)], 3);
      }
      break;
    case 8:
      for (std::int64_t x = 0; x < w; ++x) std::memcpy(d + 3 * x, &palette[s[x]], 3);
      break;
    case 16: {
      // With the default 5-5-5 masks r = g = b = 5, so red shifts right by 7 (0x7C00 to 0xF8),
      // green right by 2 (0x03E0 to 0xF8) and blue left by 3 (0x1F to 0xF8).
      const int r = ContiguousBits(h.Masks[0]), g = ContiguousBits(h.Masks[1]), b = ContiguousBits(h.Masks[2]);
      for (std::int64_t x = 0; x < w; ++x) {
        const std::uint32_t px = GetU16(s + 2 * x);
        d[3 * x + 2] = ShiftTo8(px & h.Masks[0], r + g + b - 8);
        d[3 * x + 1] = ShiftTo8(px & h.Masks[1], g + b - 8);
        d[3 * x + 0] = ShiftTo8(px & h.Masks[2] & 0xFF, -(8 - b));
      }
      break;
    }
    case 24:
      // 24-bit rows are already BGR triples and are copied unchanged.
      std::memcpy(d, s, std::size_t(3 * w));
      break;
    case 32:
      // The fourth byte of each 32-bit pixel is dropped.
      for (std::int64_t x = 0; x < w; ++x) std::memcpy(d + 3 * x, s + 4 * x, 3);
      break;
  }
}

}  // namespace

TDibBytes BitmapToClipboardDib(const TBitmap& image, std::int32_t left, std::int32_t top, std::int32_t bottom,
                               std::int32_t right) {
  if (right == 0) right = image.Width();
  if (bottom == 0) bottom = image.Height();
  // A right or bottom of 0 was widened to the full image before clamping.
  const TRect r = ClampRect({left, top, right, bottom}, image.Width(), image.Height());
  const bool mono = image.PixelFormat() == pxMono1;
  const int bits = mono ? 1 : 24;
  const std::int64_t rowBytes = PaddedRowBytes(r.Width(), bits);
  // The block keeps four spare bytes after the pixels, as the original clipboard blocks did.
  TDibBytes dib(std::size_t((mono ? 52 : 44) + rowBytes * r.Height()), 0);
  std::uint8_t* p = dib.data();
  PutU32(p, kHeaderSize);
  PutU32(p + 4, std::uint32_t(r.Width()));
  PutU32(p + 8, std::uint32_t(r.Height()));
  PutU16(p + 12, 1);
  PutU16(p + 14, std::uint32_t(bits));
  std::uint8_t* pixels = p + kHeaderSize;
  if (mono) {
    // Entry 0 stays zero and entry 1 is set to all ones.
    PutU32(pixels + 4, 0xFFFFFFFF);
    pixels += 8;
  }
  // A positive height means bottom-up rows, so the rectangle's bottom row is written first.
  for (std::int32_t y = r.Bottom - 1; y >= r.Top; --y, pixels += rowBytes) {
    const std::uint8_t* s = image.RowStart(y);
    if (mono)
      CopyBits(pixels, s, 0, r.Width(), r.Left);
    else
      std::memcpy(pixels, s + 3 * std::int64_t(r.Left), 3 * std::size_t(r.Width()));
  }
  return dib;
}

int DibToBitmap(std::span<const std::uint8_t> dib, TBitmap& bitmap, std::string* reason) {
  TDibHeader h;
  if (!ParseHeader(dib, h, reason)) return 0;
  std::array<TBgrTriple, 256> palette{};  // indices past the table read black
  // ClrUsed may claim more entries than the palette holds; anything past 256 is ignored.
  const std::int64_t entries = std::min<std::int64_t>(h.TableEntries, 256);
  if (h.BitCount <= 8)
    for (std::int64_t i = 0; i < entries; ++i) std::memcpy(&palette[std::size_t(i)], dib.data() + h.TableOffset + 4 * i, 3);

  // The result is built in a separate bitmap, so a failure leaves the caller's bitmap untouched.
  TBitmap out(0, 0, h.BitCount == 1 ? pxMono1 : pxRgb24);
  if (!out.SetSize(std::int32_t(h.Width), std::int32_t(h.Height))) {
    Fail(reason, "image larger than the 2^28-pixel limit");
    return 0;
  }
  for (std::int64_t row = 0; row < h.Height; ++row) {
    // For a bottom-up DIB, stored row 0 becomes the image's last row.
    const std::int64_t y = h.TopDown ? row : h.Height - 1 - row;
    ConvertRow(h, dib.data() + h.DataOffset + row * h.RowBytes, out.RowStart(std::int32_t(y)), palette);
  }
  // 1-bit rows were copied as raw bits, so the colour table is applied afterwards.
  if (h.BitCount == 1 && entries >= 2) ApplyTwoColourPalette(out, palette[0], palette[1]);
  // The caller's Modified flag survives the move.
  out.Modified = bitmap.Modified;
  bitmap = std::move(out);
  // Success returns the bit count, which is never 0.
  return int(h.BitCount);
}

}  // namespace pictavo
