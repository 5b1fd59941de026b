#pragma once
// Box-split quantizer: splits the colour cube of a 5-bit-per-channel histogram into boxes
// of low variance; a lookup is one table access.
#include <array>
#include <cstdint>
#include <vector>

#include "imageio/bitmap.h"

namespace pictavo {

class TBoxQuantizer {
 public:
  // `bitmap` must be pxRgb24; at most min(colours, 256) boxes are made.
  TBoxQuantizer(const TBitmap& bitmap, int colours);
  int BoxCount() const { return int(boxes_.size()); }
  // Writes one entry per box.
  void WritePalette(TBgrTriple* palette) const;
  int ColorIndex(TBgrTriple colour) const { return cellMap_[CellOf(colour)]; }

  static std::size_t CellOf(TBgrTriple c) {
    return std::size_t(c.Red >> 3) * 1024 + std::size_t(c.Green >> 3) * 32 + (c.Blue >> 3);
  }

 private:
  static constexpr int kBins = 32;
  using Histogram = std::array<std::int64_t, kBins>;
  struct Box {
    std::int64_t Count = 0;
    std::array<int, 3> Lo{0, 0, 0}, Hi{kBins, kBins, kBins};  // red, green, blue; Hi exclusive
    std::array<Histogram, 3> Axis{};
    std::array<double, 3> Mean{};
    double Variance = 0;
  };

  void ComputeStatistics(Box& box) const;
  bool SplitBox(std::size_t index);
  bool SplitAlong(const Box& box, int axis, Box& lower, Box& upper) const;
  void RebuildAxes(Box& box) const;
  void BuildCellMap();

  std::int64_t pixels_ = 0;
  std::vector<std::int64_t> histogram_;
  std::vector<Box> boxes_;
  std::vector<std::uint8_t> cellMap_;
};

}  // namespace pictavo
