// PackBits over arbitrary bytes: decoding must stay inside both buffers, and encoding
// any row must decode back to it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/packbits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::vector<std::uint8_t> out(std::size_t(data[0] | (data[1] << 8)));
  pictavo::UnpackBits(data + 2, size - 2, out.data(), out.size());

  std::vector<std::uint8_t> packed;
  pictavo::PackBits(data, size, packed);
  std::vector<std::uint8_t> back(size);
  if (pictavo::UnpackBits(packed.data(), packed.size(), back.data(), back.size()) != std::ptrdiff_t(packed.size()) ||
      std::memcmp(back.data(), data, size) != 0)
    std::abort();
  return 0;
}
