/*
 * Builds a palette by splitting a 32×32×32 histogram of 5-bit colour cells into boxes. The
 * constructor counts every pixel into the cell histogram and into the first box's per-axis
 * histograms. It then keeps splitting the box of greatest variance until enough boxes exist or
 * none can be split. SplitBox tries every axis through SplitAlong and keeps the split whose two
 * halves have the smallest combined variance. BuildCellMap then writes each box's index into its
 * cells, so a lookup is one table access.
 */
#include "formats/quantize_boxes.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

constexpr int kMaxBoxes = 256;

// Means are in 5-bit bin units, so shifting by 3 gives the bin's low edge: a mean of 12.6 rounds
// to 13 and becomes 104.
std::uint8_t PaletteLevel(double mean) { return std::uint8_t(int(std::nearbyint(mean)) << 3); }

}  // namespace

TBoxQuantizer::TBoxQuantizer(const TBitmap& bitmap, int colours)
    : histogram_(kBins * kBins * kBins, 0), cellMap_(kBins * kBins * kBins, 0) {
  const int wanted = std::clamp(colours, 1, kMaxBoxes);
  boxes_.reserve(std::size_t(wanted));
  Box first;
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* p = bitmap.RowStart(y);
    for (std::int32_t x = 0; x < bitmap.Width(); ++x, p += 3) {
      const TBgrTriple c{p[0], p[1], p[2]};
      ++histogram_[CellOf(c)];
      ++first.Axis[0][c.Red >> 3];
      ++first.Axis[1][c.Green >> 3];
      ++first.Axis[2][c.Blue >> 3];
    }
  }
  // Every variance is divided by the whole picture's pixel count, so a box's variance also weighs
  // its share of the picture.
  pixels_ = std::int64_t(bitmap.Width()) * bitmap.Height();
  first.Count = pixels_;
  ComputeStatistics(first);
  boxes_.push_back(first);

  while (int(boxes_.size()) < wanted) {
    std::size_t widest = boxes_.size();
    for (std::size_t i = 0; i < boxes_.size(); ++i)
      if (boxes_[i].Variance > 0 && (widest == boxes_.size() || boxes_[i].Variance > boxes_[widest].Variance))
        widest = i;
    if (widest == boxes_.size()) break;
    // A box that cannot be split gets variance 0 and is never chosen again. Each pass therefore
    // either adds a box or retires one, so the loop ends.
    if (!SplitBox(widest)) boxes_[widest].Variance = 0;
  }
  BuildCellMap();
}

void TBoxQuantizer::WritePalette(TBgrTriple* palette) const {
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    const Box& b = boxes_[i];
    // Mean is indexed red, green, blue, while a TBgrTriple is braced blue first, so the means go
    // in reverse.
    palette[i] = {PaletteLevel(b.Mean[2]), PaletteLevel(b.Mean[1]), PaletteLevel(b.Mean[0])};
  }
}

void TBoxQuantizer::ComputeStatistics(Box& box) const {
  box.Variance = 0;
  if (box.Count <= 0) return;
  const double n = double(box.Count);
  double spread = 0;
  for (int a = 0; a < 3; ++a) {
    double sum = 0, squares = 0;
    for (int j = box.Lo[a]; j < box.Hi[a]; ++j) {
      sum += double(j) * double(box.Axis[a][j]);
      squares += double(j) * double(j) * double(box.Axis[a][j]);
    }
    box.Mean[a] = sum / n;
    // Per axis this is the sum of squared deviations, Σx² − n·mean²; the three axes are added
    // together.
    spread += squares - box.Mean[a] * box.Mean[a] * n;
  }
  box.Variance = spread / double(pixels_);
}

bool TBoxQuantizer::SplitBox(std::size_t index) {
  Box bestLower, bestUpper;
  double bestScore = 0;
  bool found = false;
  for (int axis = 0; axis < 3; ++axis) {
    Box lower, upper;
    if (!SplitAlong(boxes_[index], axis, lower, upper)) continue;
    const double score = lower.Variance + upper.Variance;
    if (!found || score < bestScore) {
      found = true;
      bestScore = score;
      bestLower = lower;
      bestUpper = upper;
    }
  }
  if (!found) return false;
  // The lower half takes the parent's place and the upper half is appended, so no other box's
  // index changes.
  boxes_[index] = bestLower;
  boxes_.push_back(bestUpper);
  return true;
}

bool TBoxQuantizer::SplitAlong(const Box& box, int axis, Box& lower, Box& upper) const {
  const int lo = box.Lo[axis], hi = box.Hi[axis];
  if (hi == lo + 1) return false;
  const Histogram& h = box.Axis[axis];
  const double m = box.Mean[axis];
  const std::int64_t n = box.Count;
  // The search runs between the midpoints of lo and the mean and of hi and the mean. For example,
  // lo 0, hi 32 and mean 10 give bins 5 to 21.
  const int start = int(std::nearbyint((lo + m) * 0.5));
  // The end can round up to `hi` itself; the walk never needs a bin past the box.
  const int end = std::min(int(std::nearbyint((hi + m) * 0.5)), hi - 1);
  std::int64_t below = 0;
  // below must also count the pixels in bins before start.
  for (int j = lo; j < start; ++j) below += h[j];
  double best = -1, partial = 0;
  int split = start;
  std::int64_t lowerCount = n;
  for (int e = start; e <= end; ++e) {
    below += h[e];
    // Once every pixel is below, the upper part would be empty and the score would divide by zero.
    if (below == n) break;
    partial += double(h[e]) * e / double(n);
    const double d = m - partial;
    const double score = double(below) / double(n - below) * d * d;
    if (score > best) {
      best = score;
      split = e;
      lowerCount = below;
    }
  }
  // lowerCount starts at n, so a walk that scores no bin rejects the split.
  if (lowerCount == 0 || lowerCount == n) return false;
  const int boundary = split + 1;
  lower = box;
  lower.Count = lowerCount;
  lower.Hi[axis] = boundary;
  upper = box;
  upper.Count = n - lowerCount;
  upper.Lo[axis] = boundary;
  // Only the lower part is rebuilt from the cell histogram over its new bounds; the upper part's
  // axes are the parent's minus the lower's.
  RebuildAxes(lower);
  for (int a = 0; a < 3; ++a)
    for (int j = 0; j < kBins; ++j) upper.Axis[a][j] = box.Axis[a][j] - lower.Axis[a][j];
  for (Box* part : {&lower, &upper}) {
    for (int a = 0; a < 3; ++a) {
      const Histogram& ph = part->Axis[a];
      // Bounds shrink to the first and last occupied bins. An axis with no pixels keeps a single
      // bin.
      int first = part->Lo[a], last = part->Hi[a] - 1;
      while (first < last && ph[first] == 0) ++first;
      while (last > first && ph[last] == 0) --last;
      part->Lo[a] = first;
      part->Hi[a] = last + 1;
    }
    ComputeStatistics(*part);
  }
  return true;
}

void TBoxQuantizer::RebuildAxes(Box& box) const {
  box.Axis = {};
  for (int r = box.Lo[0]; r < box.Hi[0]; ++r)
    for (int g = box.Lo[1]; g < box.Hi[1]; ++g)
      for (int b = box.Lo[2]; b < box.Hi[2]; ++b) {
        const std::int64_t c = histogram_[std::size_t(r * 1024 + g * 32 + b)];
        box.Axis[0][r] += c;
        box.Axis[1][g] += c;
        box.Axis[2][b] += c;
      }
}

// The boxes do not overlap. Cells that fall outside every trimmed box keep the 0 they were given
// at construction, so such colours map to box 0.
void TBoxQuantizer::BuildCellMap() {
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    const Box& box = boxes_[i];
    for (int r = box.Lo[0]; r < box.Hi[0]; ++r)
      for (int g = box.Lo[1]; g < box.Hi[1]; ++g)
        for (int b = box.Lo[2]; b < box.Hi[2]; ++b) cellMap_[std::size_t(r * 1024 + g * 32 + b)] = std::uint8_t(i);
  }
}

}  // namespace pictavo
