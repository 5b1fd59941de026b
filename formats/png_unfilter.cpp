/*
 * Reverses PNG row filtering in place over a buffer of rows that each start with a filter-type
 * byte. UnfilterPngRows walks the rows top down and checks each filter byte. It hands each row,
 * with the row above already restored (zeros for the first), to UnfilterRow. UnfilterRow returns
 * at once for None and sends Up to a 16-byte vector add. On x86-64 it sends Sub, Average and Paeth
 * on 3- and 4-byte pixels to 16-bit lane code, and everything else to a byte loop. Rows must go in
 * order, since each one reads the restored row above it.
 */
#include "formats/png_unfilter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <emmintrin.h>
#define PICTAVO_UNFILTER_SSE2 1
#endif

namespace pictavo {

namespace {

enum : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

std::uint8_t PaethPredictor(int a, int b, int c) {
  // pa, pb and pc are the distances of the estimate a + b - c from a, b and c; ties go to a, then
  // to b.
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return std::uint8_t(a);
  return std::uint8_t(pb <= pc ? b : c);
}

// Any pixel size, one byte at a time.
void UnfilterBytes(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior, std::int64_t n, int bpp) {
  switch (filter) {
    case kSub:
      // The first bpp bytes have no left neighbour and stay as they are; each later byte adds the
      // already restored byte one pixel back.
      for (std::int64_t i = bpp; i < n; ++i) row[i] = std::uint8_t(row[i] + row[i - bpp]);
      break;
    case kAverage:
      // Left and upper are summed in int before halving, so 200 + 100 gives 150 rather than
      // wrapping; a missing left neighbour counts as 0.
      for (std::int64_t i = 0; i < n; ++i)
        row[i] = std::uint8_t(row[i] + ((i >= bpp ? row[i - bpp] : 0) + prior[i]) / 2);
      break;
    case kPaeth:
      // Before the first full pixel a and c are 0, so the predictor yields b: with b = 7, pa = 7,
      // pb = 0, pc = 7, and b wins.
      for (std::int64_t i = 0; i < n; ++i)
        row[i] = std::uint8_t(row[i] + (i >= bpp ? PaethPredictor(row[i - bpp], prior[i], prior[i - bpp])
                                                 : PaethPredictor(0, prior[i], 0)));
      break;
    default: break;
  }
}

void UnfilterUp(std::uint8_t* row, const std::uint8_t* prior, std::int64_t n) {
  std::int64_t i = 0;
#ifdef PICTAVO_UNFILTER_SSE2
  // Up needs no left neighbour, so 16 bytes go at once; _mm_add_epi8 wraps mod 256 per byte as the
  // filter does.
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(x, b));
  }
#endif
  for (; i < n; ++i) row[i] = std::uint8_t(row[i] + prior[i]);
}

#ifdef PICTAVO_UNFILTER_SSE2
// Three- and four-byte pixels are carried one at a time in 16-bit lanes: the left
// neighbour is the pixel just restored, so pixels of a row cannot go side by side. A
// pixel is read four bytes wide but written only as wide as it is: a store that overlapped
// the next pixel's load would stall it.
template <int Bpp>
struct TPixelLanes {
  // Four bytes are read even for a three-byte pixel, which is why loads may run past the row's end
  // into the padding.
  static __m128i Load(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), _mm_setzero_si128());
  }
  static void Store(std::uint8_t* p, __m128i lanes) {
    const std::uint32_t v = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes)));
    std::memcpy(p, &v, Bpp);
  }
};

__m128i LowBytes(__m128i lanes) { return _mm_and_si128(lanes, _mm_set1_epi16(0xFF)); }

// Lane values stay within ±510, so negating in 16 bits cannot overflow.
__m128i Abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

__m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear) {
  return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

template <int Bpp>
void UnfilterPixels(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior, std::int64_t n) {
  using L = TPixelLanes<Bpp>;
  // The first pixel has no left or upper-left neighbour, so both start as zeros.
  __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
  for (std::int64_t i = 0; i < n; i += Bpp) {
    const __m128i x = L::Load(row + i), b = L::Load(prior + i);
    __m128i predicted;
    if (filter == kSub) {
      predicted = a;
    } else if (filter == kAverage) {
      // a + b is at most 510, which fits a 16-bit lane, and the shift halves it rounding down.
      predicted = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
    } else {
      const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
      const __m128i pa = Abs16(bc), pb = Abs16(ac), pc = Abs16(_mm_add_epi16(bc, ac));
      // takeA marks lanes where pa <= pb and pa <= pc, takeB lanes where pb <= pc, matching
      // PaethPredictor's tie order.
      const __m128i takeA = _mm_andnot_si128(_mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc)),
                                             _mm_set1_epi16(-1));
      const __m128i takeB = _mm_andnot_si128(_mm_cmpgt_epi16(pb, pc), _mm_set1_epi16(-1));
      predicted = Select(takeA, a, Select(takeB, b, c));
      // This pixel's upper neighbour is the next pixel's upper-left.
      c = b;
    }
    // Masking to the low byte gives the mod-256 wrap: 200 + 100 = 300 is kept as 44, which then
    // serves as the next left neighbour.
    a = LowBytes(_mm_add_epi16(x, predicted));
    L::Store(row + i, a);
  }
}
#endif

void UnfilterRow(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior, std::int64_t n, int bpp) {
  if (filter == kNone) return;
  if (filter == kUp) return UnfilterUp(row, prior, n);
#ifdef PICTAVO_UNFILTER_SSE2
  if (bpp == 3) return UnfilterPixels<3>(filter, row, prior, n);
  if (bpp == 4) return UnfilterPixels<4>(filter, row, prior, n);
#endif
  // Pixel sizes other than 3 and 4, and builds without SSE2, take the byte loop.
  UnfilterBytes(filter, row, prior, n, bpp);
}

}  // namespace

bool UnfilterPngRows(std::uint8_t* rows, std::int64_t rowBytes, std::int32_t height, int pixelBytes) {
  // The first row's upper neighbours are zeros; the padding lets pixel loads run past.
  const std::vector<std::uint8_t> zeros(std::size_t(rowBytes) + 16, 0);
  const std::uint8_t* prior = zeros.data();
  for (std::int32_t y = 0; y < height; ++y) {
    // Each stored row is rowBytes plus its filter byte; row + 1 is the data.
    std::uint8_t* row = rows + y * (rowBytes + 1);
    if (row[0] > kPaeth) return false;
    UnfilterRow(row[0], row + 1, prior, rowBytes, pixelBytes);
    // The next row predicts from this row's restored bytes, not its filtered ones.
    prior = row + 1;
  }
  return true;
}

}  // namespace pictavo
