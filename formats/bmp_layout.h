#pragma once
// Little-endian fields, the information header and the pixel-row conversions shared by
// the bitmap, icon and cursor readers.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "imageio/types.h"

namespace pictavo {

inline std::uint16_t GetU16LE(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::uint32_t GetU32LE(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline void PutU16LE(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
inline void PutU32LE(std::uint8_t* p, std::uint32_t v) {
  PutU16LE(p, v);
  PutU16LE(p + 2, v >> 16);
}

enum TBmpCompression : std::uint32_t { bcNone = 0, bcRle8 = 1, bcRle4 = 2, bcBitFields = 3 };

constexpr int kBmpFileHeaderSize = 14;
constexpr int kBmpCoreHeaderSize = 12;
constexpr int kBmpInfoHeaderSize = 40;
constexpr int kBmpOs2HeaderSize = 64;

// The OS/2 2.x header keeps other fields after the first 40 bytes; the later Windows
// headers keep the red, green and blue masks there.
constexpr bool MasksInHeader(std::uint32_t headerSize) { return headerSize >= 52 && headerSize != kBmpOs2HeaderSize; }
// The headers of 56 bytes and more (V4 and V5 among them) add an alpha mask.
constexpr bool AlphaMaskInHeader(std::uint32_t headerSize) {
  return headerSize >= 56 && headerSize != kBmpOs2HeaderSize;
}

// The information header's fields in the 40-byte layout (missing fields zero), with the
// bit-field masks of the larger Windows headers.
struct TBmpInfoHeader {
  std::uint32_t Size = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::uint16_t Planes = 0;
  std::uint16_t BitCount = 0;
  std::uint32_t Compression = 0;
  std::uint32_t ImageSize = 0;
  std::int32_t XPelsPerMeter = 0;
  std::int32_t YPelsPerMeter = 0;
  std::uint32_t ColorsUsed = 0;
  std::uint32_t ColorsImportant = 0;
  std::array<std::uint32_t, 3> Masks{};  // red, green, blue; only in headers of 52 bytes or more
  std::uint32_t AlphaMask = 0;           // only in headers of 56 bytes or more
};

// `bytes` holds the first min(size, 64) bytes of the header, zero-filled to 64.
TBmpInfoHeader ParseInfoHeader(const std::uint8_t* bytes);

// Pixels per metre to dots per inch; a missing or negative value gives `fallback`.
std::int32_t DpiFromPixelsPerMetre(std::int32_t ppm, std::int32_t fallback);
std::int32_t PixelsPerMetreFromDpi(std::int32_t dpi);

// A 256-entry lookup of a colour table: indices past the table read black.
std::array<TBgrTriple, 256> PaletteLookup(const std::vector<TBgrTriple>& colorMap);

// One stored row of 1, 4 or 8 bits a pixel, widened to B,G,R through the lookup.
void ExpandIndexedRow(const std::uint8_t* src, int bits, std::int32_t width,
                      const std::array<TBgrTriple, 256>& lut, std::uint8_t* dst);

// 16-bit pixels through three channel masks.
class TBitFieldDecoder {
 public:
  // Fails (empty reason = fine) for masks that are zero or cannot be scaled to 8 bits.
  std::string Configure(const std::array<std::uint32_t, 3>& masks);
  void DecodeRow(const std::uint8_t* src, std::int32_t width, std::uint8_t* dst) const;

 private:
  std::uint32_t red_ = 0, green_ = 0, blue_ = 0;
  int redShift_ = 0, greenShift_ = 0, blueShift_ = 0;
};
constexpr std::array<std::uint32_t, 3> kMasks555{0x7C00, 0x03E0, 0x001F};

// One channel of a pixel by its mask, of any position and width, scaled to 8 bits by its
// own maximum.
struct TBitField {
  std::uint32_t Mask = 0, Max = 1;
  int Shift = 0;
  // A zero mask gives a field that always reads 0.
  explicit TBitField(std::uint32_t mask = 0);
  std::uint8_t Scale(std::uint32_t pixel) const;
};

// 32-bit pixels through three channel masks.
class TWideBitFieldDecoder {
 public:
  // Fails (empty reason = fine) for a zero mask.
  std::string Configure(const std::array<std::uint32_t, 3>& masks);
  void DecodeRow(const std::uint8_t* src, std::int32_t width, std::uint8_t* dst) const;

 private:
  // Blue, green, red: the order of the bitmap's bytes.
  std::array<TBitField, 3> channels_;
};

// The alpha of `width` little-endian pixels of `bytesPerPixel` (2 or 4) bytes through the
// alpha field, one byte a pixel into `alpha`.
void DecodeAlphaRow(const std::uint8_t* src, std::int32_t width, int bytesPerPixel, const TBitField& field,
                    std::uint8_t* alpha);

}  // namespace pictavo
