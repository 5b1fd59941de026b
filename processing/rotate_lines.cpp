#include "processing/rotate_lines.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "processing/vector_target.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PICTAVO_WIDE_SHEARS 1
#endif

// Each instruction set's copy calls only its own functions, so how a vector is passed
// between functions compiled for different sets never matters.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace pictavo {

namespace {

// Wide enough for the kernels' vectors, narrow enough that a strip's ring stays in cache.
constexpr std::int64_t kStripColumns = 32;

typedef std::uint8_t TBytes16 __attribute__((vector_size(16)));
typedef std::int16_t TShorts16 __attribute__((vector_size(32)));
typedef std::int32_t TLanes16 __attribute__((vector_size(64)));

typedef std::int32_t TLanes8 __attribute__((vector_size(32)));
typedef std::int32_t TLanes4 __attribute__((vector_size(16)));

// Widening bytes and weights to 32-bit lanes, and narrowing back with the clamp to 0..255,
// are what compilers do worst on their own: each instruction set says how.
namespace baseline {
struct TLaneOps {
  static TLanes16 Widen(TBytes16 b) {
    const TBytes16 z = {};
    const TBytes16 w0 = __builtin_shufflevector(b, z, 0, 16, 16, 16, 1, 16, 16, 16, 2, 16, 16, 16, 3, 16, 16, 16);
    const TBytes16 w1 = __builtin_shufflevector(b, z, 4, 16, 16, 16, 5, 16, 16, 16, 6, 16, 16, 16, 7, 16, 16, 16);
    const TBytes16 w2 = __builtin_shufflevector(b, z, 8, 16, 16, 16, 9, 16, 16, 16, 10, 16, 16, 16, 11, 16, 16, 16);
    const TBytes16 w3 = __builtin_shufflevector(b, z, 12, 16, 16, 16, 13, 16, 16, 16, 14, 16, 16, 16, 15, 16, 16, 16);
    return Join(w0, w1, w2, w3);
  }
  static TLanes16 Widen(const TShorts16& s) { return __builtin_convertvector(s, TLanes16); }
  static TBytes16 Narrow(const TLanes16& v) {
    const TLanes16 zero = {}, top = zero + 255;
    const TLanes16 low = v < zero ? zero : v;
    return __builtin_convertvector(low > top ? top : low, TBytes16);
  }

 private:
  static TLanes16 Join(const TBytes16& a, const TBytes16& b, const TBytes16& c, const TBytes16& d) {
    const TLanes8 ab = __builtin_shufflevector(TLanes4(a), TLanes4(b), 0, 1, 2, 3, 4, 5, 6, 7);
    const TLanes8 cd = __builtin_shufflevector(TLanes4(c), TLanes4(d), 0, 1, 2, 3, 4, 5, 6, 7);
    return __builtin_shufflevector(ab, cd, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  }
};
#include "processing/rotate_lines.inc"
}  // namespace baseline

#ifdef PICTAVO_WIDE_SHEARS
PICTAVO_TARGET_BEGIN("avx2")
namespace avx2 {
struct TLaneOps {
  static TLanes16 Join(const __m256i& a, const __m256i& b) {
    return __builtin_shufflevector(TLanes8(a), TLanes8(b), 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  }
  static TLanes16 Widen(TBytes16 b) {
    return Join(_mm256_cvtepu8_epi32(__m128i(b)), _mm256_cvtepu8_epi32(_mm_srli_si128(__m128i(b), 8)));
  }
  static TLanes16 Widen(const TShorts16& s) {
    return Join(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(__m256i(s))),
                _mm256_cvtepi16_epi32(_mm256_extracti128_si256(__m256i(s), 1)));
  }
  // Signed saturation to 16 bits, then unsigned to 8, is the clamp.
  static TBytes16 Narrow(const TLanes16& v) {
    const __m256i lo = __m256i(__builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i hi = __m256i(__builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15));
    const __m256i words = _mm256_packs_epi32(lo, hi);  // lo 0-3, hi 0-3 | lo 4-7, hi 4-7
    const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    return TBytes16(_mm_shuffle_epi32(bytes, _MM_SHUFFLE(3, 1, 2, 0)));
  }
};
#include "processing/rotate_lines.inc"
}  // namespace avx2
PICTAVO_TARGET_END

PICTAVO_TARGET_BEGIN("avx512f,avx512bw,avx512vl")
namespace avx512 {
// The zero-masked forms: the plain ones start from an undefined register, which GCC 12
// reports as uninitialised.
struct TLaneOps {
  static constexpr __mmask16 kAll = 0xFFFF;
  static TLanes16 Widen(TBytes16 b) { return TLanes16(_mm512_maskz_cvtepu8_epi32(kAll, __m128i(b))); }
  static TLanes16 Widen(const TShorts16& s) { return TLanes16(_mm512_maskz_cvtepi16_epi32(kAll, __m256i(s))); }
  static TBytes16 Narrow(const TLanes16& v) {
    const TLanes16 zero = {};
    return TBytes16(_mm512_maskz_cvtusepi32_epi8(kAll, __m512i(v < zero ? zero : v)));
  }
};
#include "processing/rotate_lines.inc"
}  // namespace avx512
PICTAVO_TARGET_END
#endif

struct TRowFunctions {
  void (*Start)(const TShearPlan&, TShearScratch&, std::int64_t);
  void (*Row)(const TShearPlan&, TShearScratch&, std::int64_t, std::uint8_t*);
};

#ifdef PICTAVO_WIDE_SHEARS
constexpr TRowFunctions kLevels[] = {{baseline::StartRows, baseline::BuildRow},
                                     {avx2::StartRows, avx2::BuildRow},
                                     {avx512::StartRows, avx512::BuildRow}};

TVectorLevel Supported() {
  static const TVectorLevel level = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                            __builtin_cpu_supports("avx512vl")
                                        ? vlAvx512
                                    : __builtin_cpu_supports("avx2") ? vlAvx2
                                                                     : vlBaseline;
  return level;
}
#else
constexpr TRowFunctions kLevels[] = {{baseline::StartRows, baseline::BuildRow}};
TVectorLevel Supported() { return vlBaseline; }
#endif

TVectorLevel cap = vlAvx512;

}  // namespace

void CapShearVectorLevel(TVectorLevel level) { cap = level; }
TVectorLevel ShearVectorLevel() { return std::min(Supported(), cap); }

void StartShearRows(const TShearPlan& plan, TShearScratch& scratch, std::int64_t y0) {
  kLevels[ShearVectorLevel()].Start(plan, scratch, y0);
}

void BuildShearRow(const TShearPlan& plan, TShearScratch& scratch, std::int64_t y, std::uint8_t* out) {
  kLevels[ShearVectorLevel()].Row(plan, scratch, y, out);
}

TShearScratch::TShearScratch(const TShearPlan& plan)
    : Ring(std::size_t(plan.RingRows * plan.LineBytes)),
      Prev(std::size_t(plan.LineBytes)),
      Cur(std::size_t(plan.LineBytes)),
      Line(std::size_t(plan.LineBytes)),
      Turned(plan.PixelStep == 3 ? 0 : std::size_t(3 * plan.W)) {}

namespace {

// Where pixel k of line i of the turned source lies, as in RotateQuarterTurns.
void SetTurnedView(TShearPlan& p, const TBitmap& source, int quarterTurns) {
  const std::int64_t w = source.Width(), h = source.Height(), stride = source.RowBytes();
  p.Base = source.Bits();
  switch (((quarterTurns % 4) + 4) % 4) {
    case 0:
      p.Origin = 0, p.LineStep = stride, p.PixelStep = 3;
      break;
    case 1:  // line i is column w - 1 - i, top to bottom
      p.Origin = 3 * (w - 1), p.LineStep = -3, p.PixelStep = stride;
      break;
    case 2:  // line i is row h - 1 - i, right to left
      p.Origin = (h - 1) * stride + 3 * (w - 1), p.LineStep = -stride, p.PixelStep = -3;
      break;
    default:  // line i is column i, bottom to top
      p.Origin = (h - 1) * stride, p.LineStep = 3, p.PixelStep = -stride;
      break;
  }
  const bool odd = quarterTurns % 2 != 0;
  p.W = odd ? h : w;
  p.H = odd ? w : h;
}

}  // namespace

TShearPlan MakeShearPlan(const TBitmap& source, int quarterTurns, const TShearSizes& z, double degrees,
                         bool antialias, TColor background) {
  TShearPlan p;
  SetTurnedView(p, source, quarterTurns);
  p.E1 = z.E1;
  p.F = z.F;
  p.M = z.M;
  p.K = z.K;
  p.C = z.C;
  p.Positive = degrees > 0;
  p.Antialias = antialias;
  p.Bg = {ColorBlue(background), ColorGreen(background), ColorRed(background)};
  for (std::size_t k = 0; k < p.BgPattern.size(); k += 3) std::memcpy(&p.BgPattern[k], &p.Bg, 3);

  p.Shift.resize(std::size_t(p.H));
  p.Weight.resize(std::size_t(p.H));
  for (std::int64_t r = 0; r < p.H; ++r) {
    const double shift = p.Positive ? z.C * double(r) : z.C * double(p.H - r);
    p.Shift[std::size_t(r)] = RoundEven(shift);
    p.Weight[std::size_t(r)] = int(std::trunc((shift - double(p.Shift[std::size_t(r)])) * 4096));
  }

  // |sin| stays below 1 within +-45 degrees, so Off moves by at most one from a column to
  // the next: every value between its extremes has exactly one run.
  std::vector<std::int64_t> off(std::size_t(p.E1));
  p.ByteWeight.resize(std::size_t(3 * p.E1));
  for (std::int64_t j = 0; j < p.E1; ++j) {
    const double s = p.Positive ? z.D * double(p.E1 - j) : z.D * double(j);
    const std::int64_t u = RoundEven(s);
    const auto weight = std::int16_t(RoundEven((s - double(u)) * 4096));
    std::fill_n(p.ByteWeight.begin() + 3 * j, 3, weight);
    off[std::size_t(j)] = u - z.G;
    if (j == 0 || off[std::size_t(j)] != off[std::size_t(j - 1)])
      p.Runs.push_back({j, j + 1, off[std::size_t(j)]});
    else
      p.Runs.back().Last = j + 1;
  }
  const auto [lowest, highest] = std::minmax_element(off.begin(), off.end());
  p.OffMin = *lowest;
  p.OffMax = *highest;

  p.StripColumns = kStripColumns;
  std::int64_t span = 0;
  for (std::size_t s = 0; p.StripFirst(s) < p.E1; ++s) {
    const std::int64_t a = off[std::size_t(p.StripFirst(s))], b = off[std::size_t(p.StripFirst(s + 1) - 1)];
    p.StripOffLow.push_back(std::min(a, b));
    span = std::max(span, std::abs(a - b));
  }
  p.RingRows = std::int64_t(std::bit_ceil(std::uint64_t(span + 1)));
  p.LineBytes = 3 * p.E1 + 32;
  return p;
}

}  // namespace pictavo
