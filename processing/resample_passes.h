#pragma once
// The two filter passes of the resampler, run together row by row. However they are vectorised, each value is the
// sum of weight x source over its contributor list, added in list order in double
// precision, then clamped to 0..255 and rounded halves to even.
#include <cstdint>
#include <optional>
#include <vector>

#include "processing/resample.h"
#include "processing/worker_progress.h"

namespace pictavo {

// Contributor lists laid out flat with one tap count for every destination position; a
// shorter list ends in taps of weight 0 on its last index, which leave its sums unchanged.
struct TTapTable {
  std::int32_t Taps = 0;
  std::vector<std::int32_t> Index;  // Taps entries a destination position
  std::vector<double> Weight;
};
TTapTable MakeTapTable(const std::vector<TContributorList>& lists);

// Both passes: `h` rows of `w` pixels of `channels` (1 or 3) bytes become the `H` rows of
// `W` pixels of `dest`, filtered across with `across` (W positions) and down with `down`
// (H positions); progress goes by destination row.
void FilterPasses(int channels, const std::uint8_t* const* rows, std::int32_t w, std::int32_t h,
                  std::uint8_t* const* dest, std::int32_t W, std::int32_t H, const TTapTable& across,
                  const TTapTable& down, const TWorkerProgress& progress);

// The instruction sets the passes are compiled for, from the one every processor runs to
// the widest; the widest the processor offers is used.
enum class TPassSet { Baseline, Avx2, Avx512 };
// The sets this processor runs, Baseline first.
std::vector<TPassSet> PassSetsAvailable();
// Tests run the passes with each set; std::nullopt goes back to the widest.
void UsePassSet(std::optional<TPassSet> set);

}  // namespace pictavo
