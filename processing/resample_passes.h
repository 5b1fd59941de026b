#pragma once
// The two filter passes of the resampler. However they are vectorised, each value is the
// sum of weight x source over its contributor list, added in list order in double
// precision, then clamped to 0..255 and rounded halves to even.
#include <cstdint>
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

// Where the progress of both passes goes: the passes together count `Total` steps.
struct TPassProgress {
  const TWorkerProgress& Progress;
  double Total;
};

// Pass 1: `h` rows of `w` pixels of `channels` (1 or 3) bytes into the packed rows of
// `mid`, `W` pixels wide; one step a source row.
void HorizontalPass(int channels, const std::uint8_t* const* rows, std::int32_t w, std::int32_t h, std::uint8_t* mid,
                    std::int32_t W, const TTapTable& taps, const TPassProgress& progress);
// Pass 2: the packed `W` x `h` rows of `mid` into the `H` rows of `rows`; `W` steps in all.
void VerticalPass(int channels, const std::uint8_t* mid, std::int32_t W, std::int32_t h, std::uint8_t* const* rows,
                  std::int32_t H, const TTapTable& taps, const TPassProgress& progress);

// Tests run the passes both ways: with the instruction set the processor offers, and with
// the baseline code every processor runs.
void UseBaselinePasses(bool baseline);

}  // namespace pictavo
