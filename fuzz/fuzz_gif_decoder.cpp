// The GIF LZW decoder on its own: the first two bytes choose the size and interlacing,
// the rest is image data from the code size byte on.
#include <cstdint>
#include <vector>

#include "formats/gif.h"
#include "formats/gif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pictavo;
  if (size < 2) return 0;
  const std::int32_t width = 1 + (data[0] & 0x7F), height = 1 + data[1];
  const bool interlaced = (data[0] & 0x80) != 0;
  TByteSpanStream stream(data + 2, std::int64_t(size - 2));
  std::vector<std::uint8_t> indices(std::size_t(width * height));
  try {
    DecodeGifImage(stream, height, width, indices.data(), interlaced);
  } catch (const EGifDataError&) {
  }
  return 0;
}
