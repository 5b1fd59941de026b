#include "processing/resample_passes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <utility>

#include "processing/vector_target.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PICTAVO_WIDE_PASSES 1
#endif

// Each instruction set's copy of the passes calls only its own functions, so how a vector
// is passed between functions compiled for different sets never matters.
#pragma GCC diagnostic ignored "-Wpsabi"
// GCC 12 takes the undefined upper half _mm512_cvtepi32_pd starts from for a read of an
// uninitialised value.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace pictavo {

namespace {

typedef std::uint8_t TBytes16 __attribute__((vector_size(16)));

// Any processor, four doubles a vector: four source rows side by side in pass 1, four
// neighbouring values of one row in pass 2. Sums stay per lane, so every lane adds its
// terms in list order. The bytes are widened by a shuffle and converted by generic code.
namespace baseline {
constexpr int kLanes = 4;
typedef double TLanes __attribute__((vector_size(kLanes * sizeof(double))));
struct TLaneOps {
  template <int G>
  static TLanes ToLanes(TBytes16 b) {
    typedef std::int32_t TInts __attribute__((vector_size(kLanes * sizeof(std::int32_t))));
    constexpr int z = 16, k = 4 * G;
    const TBytes16 wide =
        __builtin_shufflevector(b, TBytes16{}, k, z, z, z, k + 1, z, z, z, k + 2, z, z, z, k + 3, z, z, z);
    TInts ints;
    std::memcpy(&ints, &wide, sizeof ints);
    return __builtin_convertvector(ints, TLanes);
  }
};
#include "processing/resample_lanes.inc"
}  // namespace baseline

#ifdef PICTAVO_WIDE_PASSES
PICTAVO_TARGET_BEGIN("avx2")
// Processors with 256-bit vectors: the same four doubles, one widening and one
// conversion instruction.
namespace avx2 {
constexpr int kLanes = 4;
typedef double TLanes __attribute__((vector_size(kLanes * sizeof(double))));
struct TLaneOps {
  template <int G>
  static TLanes ToLanes(TBytes16 b) {
    const __m128i group = G == 0 ? __m128i(b) : _mm_srli_si128(__m128i(b), 4 * G);
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(group));
  }
  // The kLanes bytes at p.
  static TLanes Load(const std::uint8_t* p) {
    std::int32_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)));
  }
};
#include "processing/resample_lanes.inc"
}  // namespace avx2
PICTAVO_TARGET_END
PICTAVO_TARGET_BEGIN("avx512f,avx512dq")
// Processors with 512-bit vectors: eight doubles, so eight rows in pass 1. These can
// multiply and add in one step, which rounds once instead of twice: the file is compiled
// without contraction so every sum stays the same as the other sets'. Bytes become
// doubles through 64-bit integers, whose conversion takes one step where 32-bit ones
// take two.
namespace avx512 {
constexpr int kLanes = 8;
typedef double TLanes __attribute__((vector_size(kLanes * sizeof(double))));
struct TLaneOps {
  template <int G>
  static TLanes ToLanes(TBytes16 b) {
    const __m128i half = G == 0 ? __m128i(b) : _mm_unpackhi_epi64(__m128i(b), __m128i(b));
    return _mm512_cvtepi64_pd(_mm512_cvtepu8_epi64(half));
  }
  // The kLanes bytes at p.
  static TLanes Load(const std::uint8_t* p) {
    return _mm512_cvtepi64_pd(_mm512_cvtepu8_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
  }
  // The low byte of each lane.
  template <class TLongs>
  static auto Narrow(TLongs v) {
    typedef std::uint8_t TBytes8 __attribute__((vector_size(kLanes)));
    const __m128i bytes = _mm512_cvtepi64_epi8(__m512i(v));
    TBytes8 out;
    std::memcpy(&out, &bytes, sizeof out);
    return out;
  }
};
#include "processing/resample_lanes.inc"
}  // namespace avx512
PICTAVO_TARGET_END
#endif

std::optional<TPassSet> forcedSet;

}  // namespace

std::vector<TPassSet> PassSetsAvailable() {
  std::vector<TPassSet> sets{TPassSet::Baseline};
#ifdef PICTAVO_WIDE_PASSES
  if (__builtin_cpu_supports("avx2")) sets.push_back(TPassSet::Avx2);
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")) sets.push_back(TPassSet::Avx512);
#endif
  return sets;
}

void UsePassSet(std::optional<TPassSet> set) { forcedSet = set; }

TTapTable MakeTapTable(const std::vector<TContributorList>& lists) {
  TTapTable table;
  for (const TContributorList& list : lists) table.Taps = std::max(table.Taps, std::int32_t(list.Items.size()));
  table.Index.reserve(lists.size() * std::size_t(table.Taps));
  table.Weight.reserve(lists.size() * std::size_t(table.Taps));
  for (const TContributorList& list : lists) {
    for (const TContributor& c : list.Items) {
      table.Index.push_back(c.Index);
      table.Weight.push_back(c.Weight);
    }
    const std::int32_t last = list.Items.empty() ? 0 : list.Items.back().Index;
    table.Index.insert(table.Index.end(), std::size_t(table.Taps) - list.Items.size(), last);
    table.Weight.insert(table.Weight.end(), std::size_t(table.Taps) - list.Items.size(), 0.0);
  }
  return table;
}

TAcrossPlan MakeAcrossPlan(const TTapTable& taps, int channels, std::int32_t w, int lanes) {
  TAcrossPlan plan;
  plan.Taps = taps.Taps;
  plan.Width = taps.Taps > 0 ? std::int32_t(taps.Index.size() / std::size_t(taps.Taps)) : 0;
  plan.Channels = channels;
  plan.Lanes = lanes;
  plan.SourceBytes = std::size_t(w) * std::size_t(channels);
  plan.Weight = taps.Weight;
  const std::size_t n = std::size_t(plan.Taps), C = std::size_t(channels);
  // Conversion runs 16 bytes at a time; a pixel's first byte must still be in the window
  // when the pixel after it has had its bytes converted (pass 1 sums pixels in pairs).
  std::vector<std::size_t> first(std::size_t(plan.Width));
  std::size_t ready = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    const auto index = taps.Index.begin() + std::ptrdiff_t(i * n);
    const auto [lo, hi] = std::minmax_element(index, index + std::ptrdiff_t(n));
    first[i] = std::size_t(*lo) * C;
    ready = std::max(ready, std::min(plan.SourceBytes, (std::size_t(*hi) * C + C + 15) / 16 * 16));
    plan.Ready.push_back(std::uint32_t(ready));
  }
  std::size_t window = 16;
  for (std::size_t i = 0; i < first.size(); ++i)
    window = std::max(window, plan.Ready[std::min(i + 1, first.size() - 1)] - first[i]);
  const std::size_t unit = std::lcm<std::size_t>(16, C);
  plan.WindowBytes = (window + unit - 1) / unit * unit;
  const std::size_t vectorBytes = std::size_t(lanes) * sizeof(double);
  plan.Offset.reserve(taps.Index.size());
  for (const std::int32_t index : taps.Index)
    plan.Offset.push_back(std::uint32_t(std::size_t(index) * C % plan.WindowBytes * vectorBytes));
  return plan;
}

std::size_t TAcrossPlan::ScratchBytes() const {
  return (WindowBytes * sizeof(double) + std::size_t(Width) * std::size_t(Channels)) * std::size_t(Lanes);
}

const TPassFunctions& PassFunctions() {
  static const TPassSet widest = PassSetsAvailable().back();
  switch (forcedSet.value_or(widest)) {
#ifdef PICTAVO_WIDE_PASSES
    case TPassSet::Avx512: return avx512::kPasses;
    case TPassSet::Avx2: return avx2::kPasses;
#endif
    default: return baseline::kPasses;
  }
}

}  // namespace pictavo
