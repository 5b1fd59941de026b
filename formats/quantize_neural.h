#pragma once
// Self-organising network quantizer: trains N neurons on a sample of the picture, then
// answers lookups through lists of candidate neurons for cells of the colour cube, or
// for colours far from every neuron by walking the network sorted by green.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "formats/quantize_neural_cells.h"
#include "imageio/bitmap.h"

namespace pictavo {

// How many pixels the training skips between samples: 1 for small pictures, up to 30.
int NeuralSamplingFactor(std::int64_t pixels);

class TNeuralQuantizer {
 public:
  // `bitmap` must be pxRgb24; `colours` is at least 1.
  TNeuralQuantizer(const TBitmap& bitmap, int colours);
  // Writes all `colours` entries.
  void WritePalette(TBgrTriple* palette) const;
  int ColorIndex(TBgrTriple colour) const {
    const std::uint32_t key = std::uint32_t(colour.ToColor());
    // Rows are mapped on several threads at once: each slot is read and written whole, and
    // whatever a slot holds, the answer is the search's.
    std::atomic_ref<std::uint64_t> slot(memo_[(key * 2654435761u) >> (32 - kMemoBits)]);
    const std::uint64_t memo = slot.load(std::memory_order_relaxed);
    if ((memo >> 16) == key) return int(memo & 0xFFFF);
    int index = cells_.Nearest(colour, greenIndex_[colour.Green]);
    if (index < 0) index = Walk(colour);
    slot.store((std::uint64_t(key) << 16) | std::uint64_t(index), std::memory_order_relaxed);
    return index;
  }

 private:
  // One neuron once trained.
  struct Neuron {
    std::int32_t Blue, Green, Red;
    std::int32_t Index;  // position before the green sort
  };
  static constexpr int kMemoBits = 18;
  struct Training;

  void Learn(const TBitmap& bitmap);
  int Contest(Training& t, std::int32_t b, std::int32_t g, std::int32_t r);
  void PullNeighbours(Training& t, int winner, std::int32_t b, std::int32_t g, std::int32_t r);
  void BuildGreenIndex();
  // The nearest neuron by walking the green-sorted network outward from the colour's green.
  int Walk(TBgrTriple colour) const;

  int count_;
  std::vector<Neuron> network_;
  std::vector<TBgrTriple> palette_;
  std::array<int, 256> greenIndex_{};
  TNeuralCells cells_;
  // Memo of the (pure) search: pictures repeat colours, and the search is the slow part.
  // Each slot holds colour << 16 | index, or all ones when empty.
  mutable std::vector<std::uint64_t> memo_;
};

}  // namespace pictavo
