#pragma once
// Fax codes and rows are read and written 64 bits at a time, the first bit of the data in
// the word's highest bit.
#include <bit>
#include <cstdint>
#include <cstring>

namespace pictavo {

inline std::uint64_t LoadBigEndian64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

inline void StoreBigEndian64(std::uint8_t* p, std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

// The first `count` bytes (at most 8) of p as the high bytes of a word, the rest zero.
inline std::uint64_t LoadBigEndianPartial(const std::uint8_t* p, std::size_t count) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < count; ++i) v |= std::uint64_t(p[i]) << (56 - 8 * i);
  return v;
}

}  // namespace pictavo
