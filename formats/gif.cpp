/*
 * Connects the GIF reader and writer to the codec table, counts the images in a GIF file, and
 * reports whether the LZW hooks are set. The counter walks the block structure with the shared
 * block helpers and decodes no pixel data.
 */
#include "formats/gif.h"

#include <cstring>

#include "formats/gif_blocks.h"
#include "formats/install.h"
#include "imageio/codec_table.h"

namespace pictavo {

namespace {

void ReadGif(TStream& stream, TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
             const TReadContext& ctx) {
  // ReadGifStream stores the number of images in this local, and it is not needed here.
  std::int32_t counter = 0;
  ReadGifStream(stream, bitmap, counter, ctx.Alpha, ctx.ParamsOnly, progress, params);
}

void WriteGif(TStream& stream, const TBitmap& bitmap, TImageParams& params, TIOProgress& progress,
              const TWriteContext&) {
  WriteGifStream(stream, bitmap, params, progress);
}

}  // namespace

std::int32_t CountGifImages(TStream& stream) {
  std::uint8_t header[13];
  // The 13 bytes are the signature, version and logical screen block. Bit 7 of byte 10 flags a
  // global colour table, and its low 3 bits give the table's size exponent.
  if (!stream.ReadExact(header, sizeof header) || std::memcmp(header, "GIF", 3) != 0) return 0;
  TGifColorTable table;
  // The global table is read only to move past it.
  if ((header[10] & 0x80) != 0 && !ReadGifColorTable(stream, header[10] & 7, table)) return 0;
  std::int32_t count = 0;
  for (;;) {
    const std::uint8_t b = ReadGifBlockByte(stream);
    // The end of the stream reads as the trailer, so a truncated file still ends the loop.
    if (b == kGifTrailer) return count;
    if (b == kGifExtension) {
      // Skips the extension's label byte before its sub-blocks. Bytes that match no introducer are
      // passed over one at a time.
      ReadGifBlockByte(stream);
      SkipGifSubBlocks(stream);
    } else if (b == kGifImageDescriptor) {
      TGifImageDescriptor d;
      // An image cut short is not counted.
      if (!ReadGifImageDescriptor(stream, d)) return count;
      if (d.HasLocalTable() && !ReadGifColorTable(stream, d.TableExponent(), table)) return count;
      SkipGifImageData(stream);
      ++count;
    }
  }
}

bool IsGifDecoderInstalled() { return ProcessLzwHooks().GifDecoder != nullptr; }
bool IsGifEncoderInstalled() { return ProcessLzwHooks().GifEncoder != nullptr; }

std::int32_t CountGifImages(const std::string& fileName) {
  try {
    TFileStream file(fileName, TFileStream::fmOpenRead);
    return CountGifImages(file);
  } catch (const std::exception&) {
    return 0;
  }
}

// Registers ReadGif and WriteGif for ftGif, with no third handler.
void InstallGifCodecs() { InstallFormatCodec(ftGif, {ReadGif, WriteGif, nullptr}); }

}  // namespace pictavo
