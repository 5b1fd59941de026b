// The TIFF LZW decoder over arbitrary bytes (bytes 0-1 give the row length), and a round
// trip of the same bytes through the encoder.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/tiff_lzw.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::int64_t rowLength = 1 + (data[0] | (data[1] << 8));
  void* state = nullptr;
  for (int y = 0; y < 1024; ++y)
    if (!pictavo::TiffLzwDecodeRow(data + 2, std::int64_t(size - 2), rowLength, &state)) break;
  pictavo::TiffLzwDecodeRow(nullptr, 0, 0, &state);

  pictavo::TMemoryStream encoded;
  void* encoder = nullptr;
  pictavo::TiffLzwEncodeRow(data, std::int64_t(size), encoded, &encoder);
  pictavo::TiffLzwEncodeRow(nullptr, 0, encoded, &encoder);
  const std::uint8_t* row = pictavo::TiffLzwDecodeRow(encoded.Data().data(), encoded.Size(), std::int64_t(size), &state);
  if (!row || std::memcmp(row, data, size) != 0) std::abort();
  pictavo::TiffLzwDecodeRow(nullptr, 0, 0, &state);
  return 0;
}
