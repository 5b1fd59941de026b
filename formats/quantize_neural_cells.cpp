#include "formats/quantize_neural_cells.h"

#include <algorithm>

namespace pictavo {

namespace {

// Per axis, for every cell interval of that axis and every neuron: the nearest and the
// farthest the neuron's channel can be from a value inside the interval.
struct TAxisReach {
  std::vector<int> Near, Far;  // [interval * neurons + neuron]
};

TAxisReach Reach(const std::vector<TNeuralCells::TNeuron>& sorted, std::uint8_t TBgrTriple::*channel, int shift, int intervals) {
  const std::size_t n = sorted.size();
  TAxisReach reach{std::vector<int>(std::size_t(intervals) * n), std::vector<int>(std::size_t(intervals) * n)};
  for (int a = 0; a < intervals; ++a) {
    const int lo = a << shift, hi = lo + (1 << shift) - 1;
    for (std::size_t i = 0; i < n; ++i) {
      const int v = sorted[i].Colour.*channel;
      reach.Near[std::size_t(a) * n + i] = v < lo ? lo - v : v > hi ? v - hi : 0;
      reach.Far[std::size_t(a) * n + i] = std::max(v - lo, hi - v);
    }
  }
  return reach;
}

}  // namespace

TNeuralCells::TNeuralCells(const std::vector<TNeuron>& sorted) {
  const std::size_t n = sorted.size();
  for (const TNeuron& neuron : sorted) index_.push_back(std::uint8_t(neuron.Index));
  const TAxisReach blue = Reach(sorted, &TBgrTriple::Blue, kCellShift, kCellsPerAxis);
  const TAxisReach green = Reach(sorted, &TBgrTriple::Green, kCellShift, kCellsPerAxis);
  const TAxisReach red = Reach(sorted, &TBgrTriple::Red, kCellShift, kCellsPerAxis);
  offsets_.reserve(std::size_t(kCellsPerAxis) * kCellsPerAxis * kCellsPerAxis + 1);
  offsets_.push_back(0);
  std::vector<int> near(n);
  for (std::size_t r = 0; r < std::size_t(kCellsPerAxis); ++r)
    for (std::size_t g = 0; g < std::size_t(kCellsPerAxis); ++g)
      for (std::size_t b = 0; b < std::size_t(kCellsPerAxis); ++b) {
        // Every colour of the cell has some neuron within `limit`, so a neuron that can
        // come no nearer than that to any of them is never the nearest, nor tied with it.
        int limit = INT32_MAX;
        for (std::size_t i = 0; i < n; ++i) {
          near[i] = red.Near[r * n + i] + green.Near[g * n + i] + blue.Near[b * n + i];
          limit = std::min(limit, red.Far[r * n + i] + green.Far[g * n + i] + blue.Far[b * n + i]);
        }
        for (std::size_t i = 0; i < n; ++i)
          if (near[i] <= limit)
            entries_.push_back({sorted[i].Colour.Blue, sorted[i].Colour.Green, sorted[i].Colour.Red, std::uint8_t(i)});
        offsets_.push_back(std::uint32_t(entries_.size()));
      }
}

}  // namespace pictavo
