#include "formats/pnm_swap.h"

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
// Five pixels per 16-byte shuffle; the 16th byte goes back unchanged, so the next block,
// which starts on it, still reads the original byte even when swapping in place. Returns
// the pixels done; the last ones are left to the scalar loop.
__attribute__((target("ssse3"))) std::size_t SwapSsse3(const std::uint8_t* from, std::uint8_t* to,
                                                       std::size_t pixels) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  std::size_t done = 0;
  for (; 3 * done + 16 <= 3 * pixels; done += 5) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * done));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * done), _mm_shuffle_epi8(block, order));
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
