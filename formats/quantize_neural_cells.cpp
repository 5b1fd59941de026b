#include "formats/quantize_neural_cells.h"

#include <algorithm>
#include <array>

namespace pictavo {

namespace {

// How far a channel value can be from the values lo..hi of a cell: at least, and at most.
int NearOnAxis(int v, int lo, int hi) { return v < lo ? lo - v : v > hi ? v - hi : 0; }
int FarOnAxis(int v, int lo, int hi) { return std::max(v - lo, hi - v); }

}  // namespace

// The lists are made coarse to fine: a neuron that can be nearest somewhere in a cell
// can be nearest somewhere in the cell around it, so each cell only tests the list of
// its enclosing cell (eight times its volume) instead of the whole network.
TNeuralCells::TNeuralCells(const std::vector<TNeuron>& sorted) {
  std::vector<TEntry> all;
  for (const TNeuron& neuron : sorted) {
    all.push_back({neuron.Colour.Blue, neuron.Colour.Green, neuron.Colour.Red, std::uint8_t(all.size())});
    index_.push_back(std::uint8_t(neuron.Index));
  }
  ranges_.resize(std::size_t(kCellsPerAxis) * kCellsPerAxis * kCellsPerAxis);
  Refine(all, {0, 0, 0}, 256);
}

void TNeuralCells::Refine(const std::vector<TEntry>& candidates, std::array<int, 3> lo, int size) {
  if (size == (1 << kCellShift)) {
    const std::size_t cell = CellOf({std::uint8_t(lo[0]), std::uint8_t(lo[1]), std::uint8_t(lo[2])});
    ranges_[cell] = {std::uint32_t(entries_.size()), std::uint32_t(entries_.size() + candidates.size())};
    entries_.insert(entries_.end(), candidates.begin(), candidates.end());
    return;
  }
  const int half = size / 2;
  std::vector<TEntry> kept;
  for (int part = 0; part < 8; ++part) {
    const std::array<int, 3> sub{lo[0] + (part & 1 ? half : 0), lo[1] + (part & 2 ? half : 0),
                                 lo[2] + (part & 4 ? half : 0)};
    // Every colour of the cell has some neuron within `limit`, so a neuron that can come
    // no nearer than that to any of them is never the nearest, nor tied with it.
    auto reach = [&](const TEntry& e, int (*axis)(int, int, int)) {
      return axis(e.Blue, sub[0], sub[0] + half - 1) + axis(e.Green, sub[1], sub[1] + half - 1) +
             axis(e.Red, sub[2], sub[2] + half - 1);
    };
    int limit = INT32_MAX;
    for (const TEntry& e : candidates) limit = std::min(limit, reach(e, FarOnAxis));
    kept.clear();
    for (const TEntry& e : candidates)
      if (reach(e, NearOnAxis) <= limit) kept.push_back(e);
    if (half > kCappedFrom || kept.size() <= kMaxList) Refine(kept, sub, half);
  }
}

}  // namespace pictavo
