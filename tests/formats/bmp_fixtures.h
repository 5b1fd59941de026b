#pragma once
// Building small bitmap and icon files byte by byte, and running our readers and writer on
// them in memory.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/bmp.h"
#include "imageio/mask.h"

namespace pictavo::test {

struct Bytes {
  std::vector<std::uint8_t> Data;
  Bytes& U8(std::uint32_t v) { Data.push_back(std::uint8_t(v)); return *this; }
  Bytes& U16(std::uint32_t v) { return U8(v).U8(v >> 8); }
  Bytes& U32(std::uint32_t v) { return U16(v).U16(v >> 16); }
  Bytes& Raw(const std::vector<std::uint8_t>& v) { Data.insert(Data.end(), v.begin(), v.end()); return *this; }
  Bytes& Zeros(std::size_t n) { Data.resize(Data.size() + n, 0); return *this; }
  void SetU32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) Data[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
  }
};

inline void SetU32Bytes(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// The fields of a bitmap file that tests vary; the rest follows from them.
struct BmpSpec {
  std::uint32_t HeaderSize = 40;
  std::int32_t Width = 1;
  std::int32_t Height = 1;
  std::uint16_t Bits = 24;
  std::uint32_t Compression = 0;
  std::int32_t PelsPerMeter = 3780;
  std::uint32_t ColorsUsed = 0;                 // 0 writes the palette's size
  std::vector<TBgrTriple> Palette;          // written as 4-byte entries (3 after a 12-byte header)
  std::array<std::uint32_t, 3> Masks{};     // inside headers of 52+ bytes, else after the palette
  std::uint32_t AlphaMask = 0;              // inside headers of 56+ bytes
  bool WriteMasks = false;
  std::vector<std::uint8_t> Pixels;         // stored rows or RLE data
};
std::vector<std::uint8_t> BuildBmp(const BmpSpec& spec);

// One image of an icon or cursor file: directory fields, then the image's own header.
struct IconSpec {
  std::uint8_t EntryWidth = 0, EntryHeight = 0, ColorCount = 0;
  std::uint16_t Planes = 1, EntryBits = 0;  // hot spot x and y in a cursor
  std::int32_t Width = 0, Height = 0;       // the header's; the header height is doubled
  std::uint16_t Bits = 0;
  std::uint32_t Compression = 0;
  std::vector<TBgrTriple> Palette;
  std::vector<std::uint8_t> Xor, And;       // stored rows, bottom row first
  std::vector<std::uint8_t> Png;            // instead of header and rows when not empty
};
// type 1 icon, 2 cursor.
std::vector<std::uint8_t> BuildIcon(std::uint16_t type, const std::vector<IconSpec>& images);

struct Loaded {
  TBitmap Bitmap;
  TImageParams Params;
  TImageMask Alpha;
  bool Aborted = false;
  std::string Reason;
};
// Runs the reader of `fileType` (BMP, ICO or CUR) through the codec table.
void ReadBytes(const std::vector<std::uint8_t>& bytes, std::int32_t fileType, Loaded& out,
               std::int64_t dataSize = 0, bool paramsOnly = false, bool withMask = true);
// Writes a BMP with parameters prepared by the caller; empty with `aborted` set on failure.
std::vector<std::uint8_t> WriteBmpBytes(const TBitmap& bitmap, TImageParams& params, bool* aborted = nullptr);

// The raster as 24-bit pixels, whatever its format.
TBitmap AsRgb(const TBitmap& bitmap);

}  // namespace pictavo::test
