#include "formats/rgb_swap.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PICTAVO_SWAP_SSSE3 1
#endif

namespace pictavo {

namespace {

void SwapScalar(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i, from += 3, to += 3) {
    const std::uint8_t first = from[0], middle = from[1], last = from[2];
    to[0] = last;
    to[1] = middle;
    to[2] = first;
  }
}

#ifdef PICTAVO_SWAP_SSSE3
// Sixteen pixels are three 16-byte blocks; each output block gathers its bytes from the
// input blocks with one shuffle each (an index of 0x80 gives a zero byte to OR with).
struct TSwapMasks {
  std::uint8_t Bytes[3][3][16];  // [output block][input block][byte]
};

constexpr TSwapMasks MakeSwapMasks() {
  TSwapMasks masks{};
  for (int out = 0; out < 48; ++out) {
    const int in = out - out % 3 + 2 - out % 3;
    for (int block = 0; block < 3; ++block)
      masks.Bytes[out / 16][block][out % 16] = std::uint8_t(in / 16 == block ? in % 16 : 0x80);
  }
  return masks;
}

constexpr TSwapMasks kSwapMasks = MakeSwapMasks();

// All three blocks are loaded before any is stored, so swapping in place is safe. Returns
// the pixels done; the last ones are left to the scalar loop.
__attribute__((target("ssse3"))) std::size_t SwapSsse3(const std::uint8_t* from, std::uint8_t* to,
                                                       std::size_t pixels) {
  __m128i masks[3][3];
  for (int o = 0; o < 3; ++o)
    for (int i = 0; i < 3; ++i) masks[o][i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSwapMasks.Bytes[o][i]));
  std::size_t done = 0;
  for (; done + 16 <= pixels; done += 16, from += 48, to += 48) {
    __m128i in[3];
    for (int i = 0; i < 3; ++i) in[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * i));
    for (int o = 0; o < 3; ++o) {
      __m128i out = _mm_shuffle_epi8(in[0], masks[o][0]);
      out = _mm_or_si128(out, _mm_shuffle_epi8(in[1], masks[o][1]));
      out = _mm_or_si128(out, _mm_shuffle_epi8(in[2], masks[o][2]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * o), out);
    }
  }
  return done;
}
#endif

}  // namespace

void SwapRedBlue(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels) {
  std::size_t done = 0;
#ifdef PICTAVO_SWAP_SSSE3
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) done = SwapSsse3(from, to, pixels);
#endif
  SwapScalar(from + 3 * done, to + 3 * done, pixels - done);
}

}  // namespace pictavo
