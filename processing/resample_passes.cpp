#include "processing/resample_passes.h"

#include <algorithm>
#include <cstring>
#include <memory>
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
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(__m128i(b), 4 * G)));
  }
};
#include "processing/resample_lanes.inc"
}  // namespace avx2
PICTAVO_TARGET_END
PICTAVO_TARGET_BEGIN("avx512f")
// Processors with 512-bit vectors: eight doubles, so eight rows in pass 1. These can
// multiply and add in one step, which rounds once instead of twice: the file is compiled
// without contraction so every sum stays the same as the other sets'.
namespace avx512 {
constexpr int kLanes = 8;
typedef double TLanes __attribute__((vector_size(kLanes * sizeof(double))));
struct TLaneOps {
  template <int G>
  static TLanes ToLanes(TBytes16 b) {
    return _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(_mm_srli_si128(__m128i(b), 8 * G)));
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
  if (__builtin_cpu_supports("avx512f")) sets.push_back(TPassSet::Avx512);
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
