#pragma once
// Nearest-neuron lookup through a coarse grid over the colour cube: each cell lists the
// few neurons that can be nearest to some colour inside it, so a lookup measures those
// instead of walking the green-sorted network.
#include <array>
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
  // -1 for a colour whose cell has no list (too many neurons are about as near).
  int Nearest(TBgrTriple colour, int start) const {
    const TRange range = ranges_[CellOf(colour)];
    if (range.Begin == range.End) return -1;
    std::uint32_t best = UINT32_MAX;
    for (std::uint32_t k = range.Begin; k < range.End; ++k) {
      const TEntry& e = entries_[k];
      const std::int32_t step = std::int32_t(e.Position) - start;
      // Walk order as a number: 0, 1, 2, 3 … for start, start - 1, start + 1, start - 2 …
      const std::uint32_t order = std::uint32_t((step << 1) ^ (step >> 31));
      const std::uint32_t distance = std::uint32_t(Difference(e.Blue, colour.Blue) + Difference(e.Green, colour.Green) +
                                                   Difference(e.Red, colour.Red));
      const std::uint32_t key = distance << kOrderBits | order;
      best = key < best ? key : best;
    }
    const std::int32_t order = std::int32_t(best & ((1u << kOrderBits) - 1));
    return index_[std::size_t(order & 1 ? start - (order + 1) / 2 : start + order / 2)];
  }

 private:
  static constexpr int kOrderBits = 9;  // walk orders of up to 2 × 256 positions
  static constexpr int kCellShift = 3;  // 8 levels a cell on each axis
  static constexpr int kCellsPerAxis = 256 >> kCellShift;
  // Cells far from a tight cluster of neurons would list most of the network: such a
  // list would cost more to make and to keep than the few lookups it serves.
  static constexpr std::size_t kMaxList = 48;
  static constexpr int kCappedFrom = 16;  // the cap applies to cells of this size and less

  struct TEntry {
    std::uint8_t Blue, Green, Red, Position;
  };

  struct TRange {
    std::uint32_t Begin = 0, End = 0;  // in entries_; empty for a cell without a list
  };

  void Refine(const std::vector<TEntry>& candidates, std::array<int, 3> lo, int size);
  static int Difference(int a, int b) { return a > b ? a - b : b - a; }
  static std::size_t CellOf(TBgrTriple c) {
    return (std::size_t(c.Red >> kCellShift) * kCellsPerAxis + std::size_t(c.Green >> kCellShift)) * kCellsPerAxis +
           std::size_t(c.Blue >> kCellShift);
  }

  std::vector<TRange> ranges_;  // by cell
  std::vector<TEntry> entries_;  // each cell's candidates
  std::vector<std::uint8_t> index_;  // palette entry by sorted position
};

}  // namespace pictavo
