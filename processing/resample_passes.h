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

// Pass 1's taps laid out for a set's vectors. Pass 1 turns the source bytes of its rows
// into vectors just ahead of the destination pixels that read them, into a window that
// wraps around, so the vectors are read back from the nearest cache.
struct TAcrossPlan {
  std::int32_t Taps = 0, Width = 0;  // a destination pixel's taps; destination pixels
  int Channels = 1, Lanes = 1;
  std::size_t SourceBytes = 0;  // of a source row
  // Source bytes the window holds: a multiple of 16 and of the channels, so that neither
  // 16 bytes converted together nor a pixel's channels wrap.
  std::size_t WindowBytes = 0;
  // For each destination pixel and tap: the tap's source pixel in the window, in bytes
  // of vectors from its start.
  std::vector<std::uint32_t> Offset;
  std::vector<double> Weight;
  // For each destination pixel: the source bytes converted before it is summed (never
  // fewer than the pixel before it needed).
  std::vector<std::uint32_t> Ready;
  // The window's vectors and the rounded sums, for one group of rows.
  std::size_t ScratchBytes() const;
};
// `taps` for `w` source pixels of `channels` bytes and vectors of `lanes` doubles.
TAcrossPlan MakeAcrossPlan(const TTapTable& taps, int channels, std::int32_t w, int lanes);

// The passes compiled for one instruction set.
struct TPassFunctions {
  static constexpr int kMaxLanes = 8;
  // Rows pass 1 filters together (at most kMaxLanes).
  int Lanes;
  // Pass 1 for 1 and 3 channels: `count` rows (1 to Lanes) from in[] become rows of
  // plan.Width pixels in out[]; `scratch` holds plan.ScratchBytes(), aligned for the
  // set's vectors.
  void (*Horizontal[2])(const std::uint8_t* const* in, int count, std::uint8_t* const* out, const TAcrossPlan& plan,
                        void* scratch);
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
