/*
 * Encodes bytes as RFC 4648 Base64 with '=' padding, turning each group of up to three input bytes
 * into four output characters.
 */
#include "imageio/base64.h"

namespace pictavo {

std::string Base64(const std::uint8_t* data, std::size_t size) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  for (std::size_t i = 0; i < size; i += 3) {
    const std::size_t n = size - i < 3 ? size - i : 3;
    std::uint32_t group = std::uint32_t(data[i]) << 16;
    if (n > 1) group |= std::uint32_t(data[i + 1]) << 8;
    if (n > 2) group |= data[i + 2];
    // Digit k is emitted while k <= n, otherwise '=': one trailing byte (n = 1) gives two digits
    // and "==", and two trailing bytes give three digits and "=".
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

}  // namespace pictavo
