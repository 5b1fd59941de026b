#pragma once
// Pieces of the GIF block structure shared by the reader and the image counter.
#include <array>
#include <cstdint>

#include "imageio/stream.h"
#include "imageio/types.h"

namespace pictavo {

constexpr std::uint8_t kGifExtension = 0x21;
constexpr std::uint8_t kGifImageDescriptor = 0x2C;
constexpr std::uint8_t kGifTrailer = 0x3B;
constexpr std::uint8_t kGifGraphicControl = 0xF9;

// A colour table in blue-green-red order, padded to 256 entries so that any index a
// damaged file holds reads black instead of past the table.
struct TGifColorTable {
  std::array<TBgrTriple, 256> Entries{};
  int SizeExponent = 0;  // the table holds 2^(SizeExponent + 1) colours
  bool Present = false;
  int Count() const { return 1 << (SizeExponent + 1); }
};

struct TGifImageDescriptor {
  std::uint16_t Left = 0, Top = 0, Width = 0, Height = 0;
  std::uint8_t Packed = 0;
  bool HasLocalTable() const { return (Packed & 0x80) != 0; }
  bool Interlaced() const { return (Packed & 0x40) != 0; }
  int TableExponent() const { return Packed & 7; }
};

// The next byte of the block structure; the end of the stream reads as the trailer.
std::uint8_t ReadGifBlockByte(TStream& stream);
// Reads 2^(exponent + 1) red-green-blue entries; false when the stream ends first.
bool ReadGifColorTable(TStream& stream, int exponent, TGifColorTable& table);
// The 9 bytes after the 0x2C introducer.
bool ReadGifImageDescriptor(TStream& stream, TGifImageDescriptor& descriptor);
// Skips data sub-blocks up to and including the empty one, or to the end of the stream.
void SkipGifSubBlocks(TStream& stream);
// Skips an image's LZW code size byte and its data sub-blocks.
void SkipGifImageData(TStream& stream);

}  // namespace pictavo
