#pragma once
// Self-organising network quantizer: trains N neurons on a sample of the picture, then
// answers lookups through an index sorted by green.
#include <array>
#include <cstdint>
#include <vector>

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
  int ColorIndex(TBgrTriple colour) const;

 private:
  int Search(TBgrTriple colour) const;
  struct Neuron {
    std::int32_t Blue, Green, Red;
    std::int32_t Index;  // position before the green sort
  };
  struct Training;

  void Learn(const TBitmap& bitmap);
  int Contest(Training& t, std::int32_t b, std::int32_t g, std::int32_t r);
  void PullNeighbours(const Training& t, int winner, std::int32_t b, std::int32_t g, std::int32_t r);
  void BuildGreenIndex();

  int count_;
  std::vector<Neuron> network_;
  std::vector<TBgrTriple> palette_;
  std::array<int, 256> greenIndex_{};
  // Memo of the (pure) search: pictures repeat colours, and the search is the slow part.
  // Each slot holds colour << 16 | index, or all ones when empty.
  mutable std::vector<std::uint64_t> memo_;
};

}  // namespace pictavo
