/*
 * Codes rows as PackBits packets. A header byte n of 0..127 is followed by n + 1 literal bytes,
 * while -1..-127 is followed by one byte repeated 1 - n times; -128 is consumed with nothing after
 * it. UnpackBits returns the input it used, so a caller can step to the next row.
 */
#include "formats/packbits.h"

#include <algorithm>
#include <cstring>

namespace pictavo {

std::ptrdiff_t UnpackBits(const std::uint8_t* in, std::size_t inLength, std::uint8_t* out, std::size_t outLength) {
  std::size_t i = 0, o = 0;
  while (o < outLength) {
    if (i >= inLength) return -1;
    const int n = std::int8_t(in[i++]);
    if (n >= 0) {
      const std::size_t count = std::size_t(n) + 1;
      if (i + count > inLength || o + count > outLength) return -1;
      std::memcpy(out + o, in + i, count);
      i += count;
      o += count;
    } else if (n != -128) {
      const std::size_t count = std::size_t(1 - n);
      if (i >= inLength || o + count > outLength) return -1;
      std::memset(out + o, in[i++], count);
      o += count;
    }
  }
  return std::ptrdiff_t(i);
}

void PackBits(const std::uint8_t* row, std::size_t length, std::vector<std::uint8_t>& out) {
  std::size_t literalStart = 0, i = 0;
  auto flushLiteral = [&](std::size_t end) {
    while (literalStart < end) {
      const std::size_t n = std::min<std::size_t>(128, end - literalStart);
      out.push_back(std::uint8_t(n - 1));
      out.insert(out.end(), row + literalStart, row + literalStart + n);
      literalStart += n;
    }
  };
  while (i < length) {
    std::size_t run = 1;
    while (i + run < length && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 4) {
      flushLiteral(i);
      // A run of 5 gives the header 1 - 5 = -4, the byte 0xFC.
      out.push_back(std::uint8_t(1 - int(run)));
      out.push_back(row[i]);
      literalStart = i + run;
    }
    i += run;
  }
  flushLiteral(length);
}

}  // namespace pictavo
