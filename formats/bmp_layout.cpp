/*
 * Reads the bitmap information header from a zero-filled 64-byte buffer, converts resolution
 * between pixels per metre and dots per inch, and widens stored pixel rows to 3-byte B,G,R.
 * Indexed rows go through PaletteLookup's 256-entry table. 16-bit rows go through TBitFieldDecoder
 * and 32-bit rows through TWideBitFieldDecoder, whose Configure must set the shifts or fields
 * before DecodeRow runs. TBitField scales one masked channel to 8 bits, also for DecodeAlphaRow.
 */
#include "formats/bmp_layout.h"
#include "imageio/float_convert.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace pictavo {

TBmpInfoHeader ParseInfoHeader(const std::uint8_t* b) {
  TBmpInfoHeader h;
  h.Size = GetU32LE(b);
  h.Width = std::int32_t(GetU32LE(b + 4));
  h.Height = std::int32_t(GetU32LE(b + 8));
  h.Planes = GetU16LE(b + 12);
  h.BitCount = GetU16LE(b + 14);
  h.Compression = GetU32LE(b + 16);
  h.ImageSize = GetU32LE(b + 20);
  h.XPelsPerMeter = std::int32_t(GetU32LE(b + 24));
  h.YPelsPerMeter = std::int32_t(GetU32LE(b + 28));
  h.ColorsUsed = GetU32LE(b + 32);
  h.ColorsImportant = GetU32LE(b + 36);
  // The 64-byte OS/2 header holds other fields at 40 and beyond, so its masks stay zero.
  if (MasksInHeader(h.Size))
    for (int i = 0; i < 3; ++i) h.Masks[std::size_t(i)] = GetU32LE(b + 40 + 4 * i);
  if (AlphaMaskInHeader(h.Size)) h.AlphaMask = GetU32LE(b + 52);
  return h;
}

std::int32_t DpiFromPixelsPerMetre(std::int32_t ppm, std::int32_t fallback) {
  if (ppm <= 0) return fallback;
  // 3780 pixels per metre gives 96.012, so 96; a result of 0 takes the fallback too.
  const std::int32_t dpi = RoundTo<std::int32_t>(double(ppm) / 100.0 * 2.54);
  return dpi > 0 ? dpi : fallback;
}

std::int32_t PixelsPerMetreFromDpi(std::int32_t dpi) {
  return RoundTo<std::int32_t>(double(dpi) / 2.54 * 100.0);
}

std::array<TBgrTriple, 256> PaletteLookup(const std::vector<TBgrTriple>& colorMap) {
  std::array<TBgrTriple, 256> lut{};
  for (std::size_t i = 0; i < lut.size() && i < colorMap.size(); ++i) lut[i] = colorMap[i];
  return lut;
}

void ExpandIndexedRow(const std::uint8_t* src, int bits, std::int32_t width,
                      const std::array<TBgrTriple, 256>& lut, std::uint8_t* dst) {
  if (bits == 8) {
    for (std::int32_t x = 0; x < width; ++x, dst += 3) std::memcpy(dst, &lut[src[x]], 3);
    return;
  }
  // High bits come first: at 4 bits pixel 0 shifts by 4 and pixel 1 by 0; at 1 bit pixel 0 shifts
  // by 7.
  const int perByte = 8 / bits;
  const unsigned valueMask = (1u << bits) - 1;
  for (std::int32_t x = 0; x < width; ++x, dst += 3) {
    const int shift = 8 - bits * (x % perByte + 1);
    const TBgrTriple c = lut[(src[x / perByte] >> shift) & valueMask];
    dst[0] = c.Blue;
    dst[1] = c.Green;
    dst[2] = c.Red;
  }
}

std::string TBitFieldDecoder::Configure(const std::array<std::uint32_t, 3>& masks) {
  int widths[3];
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t m = masks[std::size_t(i)];
    if (m == 0) return "a bit-field mask is zero";
    widths[i] = std::countr_one(m >> std::countr_zero(m));
  }
  const int wr = widths[0], wg = widths[1], wb = widths[2];
  // Blue is taken as the lowest field with green and red above it, and each channel's top bit
  // moves to bit 7. For 5-5-5 the shifts are 7, 2 and 3, and the lower bits stay zero, so 31
  // becomes 248.
  redShift_ = wb + wg - (8 - wr);
  greenShift_ = wb - (8 - wg);
  blueShift_ = 8 - wb;
  if (redShift_ < 0 || greenShift_ < 0 || blueShift_ < 0 || redShift_ > 31 || greenShift_ > 31) return "bit-field masks this reader cannot scale";
  red_ = masks[0];
  green_ = masks[1];
  blue_ = masks[2] & 0xFF;
  return {};
}

void TBitFieldDecoder::DecodeRow(const std::uint8_t* src, std::int32_t width, std::uint8_t* dst) const {
  for (std::int32_t x = 0; x < width; ++x, src += 2, dst += 3) {
    const std::uint32_t p = GetU16LE(src);
    dst[0] = std::uint8_t(((p & 0xFF) & blue_) << blueShift_);
    dst[1] = std::uint8_t((p & green_) >> greenShift_);
    dst[2] = std::uint8_t((p & red_) >> redShift_);
  }
}

TBitField::TBitField(std::uint32_t mask) : Mask(mask) {
  if (mask == 0) return;
  Shift = std::countr_zero(mask);
  Max = mask >> Shift;
}

std::uint8_t TBitField::Scale(std::uint32_t pixel) const {
  const std::uint64_t v = (pixel & Mask) >> Shift;
  // Rounded division: with Max 31, a value of 16 gives (4080 + 15) / 31 = 132 and 31 gives 255.
  // The 64-bit value keeps v * 255 from overflowing.
  return std::uint8_t((v * 255 + Max / 2) / Max);
}

std::string TWideBitFieldDecoder::Configure(const std::array<std::uint32_t, 3>& masks) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (masks[2 - i] == 0) return "a bit-field mask is zero";
    // Masks come red, green, blue; channels are stored blue first to match the B,G,R output.
    channels_[i] = TBitField(masks[2 - i]);
  }
  return {};
}

void TWideBitFieldDecoder::DecodeRow(const std::uint8_t* src, std::int32_t width, std::uint8_t* dst) const {
  for (std::int32_t x = 0; x < width; ++x, src += 4, dst += 3) {
    const std::uint32_t p = GetU32LE(src);
    for (std::size_t i = 0; i < 3; ++i) dst[i] = channels_[i].Scale(p);
  }
}

void DecodeAlphaRow(const std::uint8_t* src, std::int32_t width, int bytesPerPixel, const TBitField& field,
                    std::uint8_t* alpha) {
  for (std::int32_t x = 0; x < width; ++x, src += bytesPerPixel)
    alpha[x] = field.Scale(bytesPerPixel == 2 ? GetU16LE(src) : GetU32LE(src));
}

}  // namespace pictavo
