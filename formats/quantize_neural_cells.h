#pragma once
// Nearest-neuron lookup through a coarse grid over the colour cube: each cell lists the
// few neurons that can be nearest to some colour inside it, so a lookup measures those
// instead of walking the green-sorted network.
#include <climits>
#include <cstdint>
#include <vector>

#include "imageio/types.h"

namespace pictavo {

class TNeuralCells {
 public:
  struct TNeuron {
    TBgrTriple Colour;
    int Index;  // its palette entry
  };

  TNeuralCells() = default;
  // `sorted` holds the neurons in green-sorted order (at most 256).
  explicit TNeuralCells(const std::vector<TNeuron>& sorted);

  // The palette entry of the neuron nearest to `colour` by the sum of channel
  // differences. Of several equally near, the one met first by a walk through the sorted
  // neurons outward from `start`: start, start - 1, start + 1, start - 2 and so on.
  int Nearest(TBgrTriple colour, int start) const {
    const std::size_t cell = CellOf(colour);
    std::uint32_t best = UINT32_MAX;
    for (std::uint32_t k = offsets_[cell], end = offsets_[cell + 1]; k < end; ++k) {
      const TEntry& e = entries_[k];
      const std::int32_t step = std::int32_t(e.Position) - start;
      // Walk order as a number: 0, 1, 2, 3 … for start, start - 1, start + 1, start - 2 …
      const std::uint32_t order = std::uint32_t((step << 1) ^ (step >> 31));
      const std::uint32_t distance = std::uint32_t(Difference(e.Blue, colour.Blue) + Difference(e.Green, colour.Green) +
                                                   Difference(e.Red, colour.Red));
      const std::uint32_t key = distance << kOrderBits | order;
      if (key < best) best = key;
    }
    const std::int32_t order = std::int32_t(best & ((1u << kOrderBits) - 1));
    return index_[std::size_t(order & 1 ? start - (order + 1) / 2 : start + order / 2)];
  }

 private:
  static constexpr int kOrderBits = 9;  // walk orders of up to 2 × 256 positions
  static constexpr int kCellShift = 3;  // 8 levels a cell on each axis
  static constexpr int kCellsPerAxis = 256 >> kCellShift;

  struct TEntry {
    std::uint8_t Blue, Green, Red, Position;
  };

  static int Difference(int a, int b) { return a > b ? a - b : b - a; }
  static std::size_t CellOf(TBgrTriple c) {
    return (std::size_t(c.Red >> kCellShift) * kCellsPerAxis + std::size_t(c.Green >> kCellShift)) * kCellsPerAxis +
           std::size_t(c.Blue >> kCellShift);
  }

  std::vector<std::uint32_t> offsets_;  // cell k's entries are [offsets_[k], offsets_[k + 1])
  std::vector<TEntry> entries_;
  std::vector<std::uint8_t> index_;  // palette entry by sorted position
};

}  // namespace pictavo
