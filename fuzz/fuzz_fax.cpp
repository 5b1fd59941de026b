// The fax decoders over arbitrary bytes: byte 0 picks the scheme and options, bytes 1-2
// the row width; the rest is coded data, decoded until a row fails.
#include <cstdint>
#include <vector>

#include "formats/fax_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  pictavo::TFaxOptions options;
  options.Scheme = pictavo::TFaxScheme(data[0] % 3);
  options.TwoDimensional = (data[0] & 4) != 0;
  options.LsbFirst = (data[0] & 8) != 0;
  options.Width = 1 + ((data[1] | (data[2] << 8)) & 0x1FFF);
  pictavo::TFaxDecoder decoder(options, data + 3, size - 3);
  std::vector<std::uint8_t> row((std::size_t(options.Width) + 7) / 8);
  for (int y = 0; y < 4096 && decoder.DecodeRow(row.data()); ++y) {
  }
  return 0;
}
