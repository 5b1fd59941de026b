/*
 * Reads the fixed GIF structures and skips variable-length data, so that the reader and the image
 * counter can move through a file block by block.
 */
#include "formats/gif_blocks.h"

namespace pictavo {

std::uint8_t ReadGifBlockByte(TStream& stream) {
  std::uint8_t b = 0;
  return stream.ReadByte(b) ? b : kGifTrailer;
}

bool ReadGifColorTable(TStream& stream, int exponent, TGifColorTable& table) {
  table = TGifColorTable{};
  table.SizeExponent = exponent;
  std::uint8_t rgb[256 * 3];
  if (!stream.ReadExact(rgb, table.Count() * 3)) return false;
  // The file stores red, green, blue, and the table keeps blue, green, red. Entries at or past
  // Count() stay zero, which is black.
  for (int i = 0; i < table.Count(); ++i) table.Entries[i] = {rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i]};
  table.Present = true;
  return true;
}

bool ReadGifImageDescriptor(TStream& stream, TGifImageDescriptor& d) {
  return stream.ReadU16LE(d.Left) && stream.ReadU16LE(d.Top) && stream.ReadU16LE(d.Width) &&
         stream.ReadU16LE(d.Height) && stream.ReadByte(d.Packed);
}

void SkipGifSubBlocks(TStream& stream) {
  std::uint8_t length = 0;
  while (stream.ReadByte(length) && length != 0) {
    // A length longer than what is left moves the stream to its end, so the next block byte reads
    // as the trailer.
    if (stream.Remaining() < length) {
      stream.Seek(stream.Size());
      return;
    }
    stream.Seek(stream.Position() + length);
  }
}

void SkipGifImageData(TStream& stream) {
  std::uint8_t codeSize = 0;
  // The code size byte is not checked.
  if (stream.ReadByte(codeSize)) SkipGifSubBlocks(stream);
}

}  // namespace pictavo
