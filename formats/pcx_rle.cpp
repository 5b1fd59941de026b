/*
 * Codes PCX run-length data: a byte of 0xC0 or above holds a count in its low six bits for the
 * byte after it, and any lower byte stands for itself. The decoder keeps an unfinished run in
 * pending_ and value_, so one decoder must read every line of an image in order.
 */
#include "formats/pcx.h"

#include <algorithm>
#include <cstring>

namespace pictavo {

namespace {
constexpr std::uint8_t kRunFlag = 0xC0;
constexpr std::int64_t kMaxRun = 63;
}  // namespace

std::int64_t EncodePcxRle(std::uint8_t* destination, const std::uint8_t* source, std::int64_t count,
                          std::int64_t stride, std::int64_t offset) {
  std::uint8_t* out = destination;
  const std::uint8_t* p = source + offset;
  std::int64_t i = 0;
  while (i < count) {
    const std::uint8_t value = p[i * stride];
    std::int64_t run = 1;
    while (run < kMaxRun && i + run < count && p[(i + run) * stride] == value) ++run;
    // A lone byte of 0xC0 or more still needs a count so that it is not read as one: 0xC5 becomes
    // C1 C5.
    if (run > 1 || value >= kRunFlag) *out++ = std::uint8_t(kRunFlag | run);
    *out++ = value;
    i += run;
  }
  if (count % 2 != 0) *out++ = 0x00;
  return out - destination;
}

bool TPcxRleDecoder::DecodeLine(std::uint8_t* line, std::int64_t count) {
  std::int64_t filled = 0;
  while (filled < count) {
    if (pending_ > 0) {
      const std::int64_t n = std::min(pending_, count - filled);
      std::memset(line + filled, value_, std::size_t(n));
      filled += n;
      pending_ -= n;
      continue;
    }
    if (pos_ >= size_) return false;
    const std::uint8_t code = data_[pos_++];
    if (code < kRunFlag) {
      line[filled++] = code;
      continue;
    }
    if (pos_ >= size_) return false;
    // A count of 0 still takes the value byte but fills nothing.
    pending_ = code & 0x3F;
    value_ = data_[pos_++];
  }
  return true;
}

}  // namespace pictavo
