#pragma once
// The two filter passes of the resampler. However they are vectorised, each value is the
// sum of weight x source over its contributor list, added in list order in double
// precision, then clamped to 0..255 and rounded halves to even.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "processing/resample.h"

namespace pictavo {

// Contributor lists laid out flat with one tap count for every destination position; a
// shorter list ends in taps of weight 0 on its last index, which leave its sums unchanged.
struct TTapTable {
  std::int32_t Taps = 0;
  std::vector<std::int32_t> Index;  // Taps entries a destination position
  std::vector<double> Weight;
};
TTapTable MakeTapTable(const std::vector<TContributorList>& lists);

// The passes compiled for one instruction set.
struct TPassFunctions {
  static constexpr int kMaxLanes = 8;
  // Rows pass 1 filters together (at most kMaxLanes), and the bytes of its scratch per
  // byte of a source row and per byte of a destination row.
  int Lanes;
  std::size_t ScratchPerByte, ScratchPerDestByte;
  // Pass 1 for 1 and 3 channels: `count` rows (1 to Lanes) of `w` pixels from in[] become
  // rows of `W` pixels in out[], filtered with `taps`; `scratch` holds the bytes that
  // ScratchPerByte and ScratchPerDestByte ask for, aligned for the set's vectors.
  void (*Horizontal[2])(const std::uint8_t* const* in, int count, std::uint8_t* const* out, std::int32_t w,
                        std::int32_t W, const TTapTable& taps, void* scratch);
  // Pass 2 for one row: `length` bytes of out from the n rows taps[], weighted by weight[].
  void (*Vertical)(const std::uint8_t* const* taps, const double* weight, std::int32_t n, std::size_t length,
                   std::uint8_t* out);
};
// The passes for the widest set the processor offers, or the one a test chose.
const TPassFunctions& PassFunctions();

// The instruction sets the passes are compiled for, from the one every processor runs to
// the widest.
enum class TPassSet { Baseline, Avx2, Avx512 };
// The sets this processor runs, Baseline first.
std::vector<TPassSet> PassSetsAvailable();
// Tests run the passes with each set; std::nullopt goes back to the widest.
void UsePassSet(std::optional<TPassSet> set);

}  // namespace pictavo
