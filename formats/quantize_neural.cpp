#include "formats/quantize_neural.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace pictavo {

namespace {

constexpr std::int32_t kInitAlpha = 1024;
constexpr std::int32_t kRadiusDecrement = 30;
constexpr std::int32_t kRadiusBias = 64;
constexpr std::int32_t kNeighbourDivisor = 262144;
constexpr std::int32_t kBetaFrequency = 64;
constexpr std::int32_t kBetaGammaBias = 65536;
constexpr std::uint64_t kEmptySlot = ~std::uint64_t(0);
constexpr int kPrefetchSamples = 8;
// The contest takes the neurons sixteen at a time. The padding neurons sit so far out that
// their distance (about 3 x 2^20, times 256 still below 2^31) loses to every real one.
constexpr int kContestLanes = 16;
constexpr std::int32_t kFarAway = 1 << 20;

// A stride that is not a divisor of the data length, so the walk visits pixels evenly.
std::int64_t SampleStep(std::int64_t pixels) {
  for (std::int64_t prime : {499, 491, 487})
    if ((3 * pixels) % prime != 0) return prime;
  return 503;
}

// The training's path through the picture, a fixed step at a time: the place as a position
// and as row and column, the latter carried forward without a division for most steps.
class TSampleWalk {
 public:
  TSampleWalk(const TBitmap& bitmap, std::int64_t step)
      : bitmap_(bitmap), width_(bitmap.Width()), pixels_(width_ * bitmap.Height()), step_(step) {}
  const std::uint8_t* Pixel() const { return bitmap_.RowStart(std::int32_t(row_)) + 3 * column_; }
  void Advance() {
    position_ += step_;
    column_ += step_;
    if (position_ >= pixels_) {
      // Small pictures have fewer pixels than one step: wrap instead of walking off the end.
      position_ %= pixels_;
      row_ = position_ / width_;
      column_ = position_ % width_;
    } else if (column_ >= width_) {
      row_ += column_ / width_;
      column_ %= width_;
    }
  }

 private:
  const TBitmap& bitmap_;
  std::int64_t width_, pixels_, step_;
  std::int64_t position_ = 0, row_ = 0, column_ = 0;
};

}  // namespace

int NeuralSamplingFactor(std::int64_t pixels) {
  if (pixels < 2000) return 1;
  const double f = std::nearbyint(double(pixels - 2000) * 13.0 / 148000.0 + 2.0);
  return int(std::clamp(f, 1.0, 30.0));
}

struct TNeuralQuantizer::Training {
  // The neurons' colours while they learn, one array a channel, so that the contest
  // reads whole vectors of each.
  std::vector<std::int32_t> Blue, Green, Red;
  std::vector<std::int32_t> Frequency;
  std::vector<std::uint32_t> Bias;  // wraps around as the unsigned value it is shifted as
  // Weights[d] pulls the neurons d places from the winner; Falling is the same read from
  // Rad down (Falling[i] = Weights[Rad - i]) for the neurons below the winner.
  std::vector<std::int32_t> Weights, Falling;
  std::int32_t Alpha = kInitAlpha;
  std::int32_t Radius = 0;
  std::int32_t Rad = 0;

  void UpdateWeights() {
    Rad = Radius >= 128 ? Radius / kRadiusBias : 0;
    const std::int64_t rad2 = std::int64_t(Rad) * Rad;
    for (std::int32_t k = 0; k < Rad; ++k)
      Weights[std::size_t(k)] = std::int32_t(Alpha * (((rad2 - std::int64_t(k) * k) * 256) / rad2));
    for (std::int32_t i = 1; i < Rad; ++i) Falling[std::size_t(i)] = Weights[std::size_t(Rad - i)];
  }
};

TNeuralQuantizer::TNeuralQuantizer(const TBitmap& bitmap, int colours)
    : count_(colours), network_(std::size_t(colours)), palette_(std::size_t(colours)),
      memo_(std::size_t(1) << kMemoBits, kEmptySlot) {
  Learn(bitmap);
  for (int i = 0; i < count_; ++i) {
    Neuron& n = network_[std::size_t(i)];
    n.Blue /= 16;
    n.Green /= 16;
    n.Red /= 16;
    n.Index = i;
    palette_[std::size_t(i)] = {std::uint8_t(n.Blue), std::uint8_t(n.Green), std::uint8_t(n.Red)};
  }
  BuildGreenIndex();
  std::vector<TNeuralCells::TNeuron> sorted;
  for (const Neuron& n : network_)
    sorted.push_back({{std::uint8_t(n.Blue), std::uint8_t(n.Green), std::uint8_t(n.Red)}, n.Index});
  cells_ = TNeuralCells(sorted);
}

void TNeuralQuantizer::WritePalette(TBgrTriple* palette) const {
  std::copy(palette_.begin(), palette_.end(), palette);
}

void TNeuralQuantizer::Learn(const TBitmap& bitmap) {
  const std::int64_t width = bitmap.Width();
  const std::int64_t pixels = width * bitmap.Height();
  Training t;
  // The lanes past the last neuron hold neurons too far away to win, that never learn.
  const std::size_t lanes = std::size_t((count_ + kContestLanes - 1) / kContestLanes * kContestLanes);
  t.Frequency.assign(lanes, 0);
  std::fill_n(t.Frequency.begin(), count_, 65536 / count_);
  t.Bias.assign(lanes, 0);
  t.Blue.assign(lanes, kFarAway);
  t.Green.assign(lanes, kFarAway);
  t.Red.assign(lanes, kFarAway);
  t.Weights.assign(std::size_t(count_ / 8), 0);
  t.Falling.assign(std::size_t(count_ / 8), 0);
  for (int i = 0; i < count_; ++i) {
    const std::size_t k = std::size_t(i);
    t.Blue[k] = t.Green[k] = t.Red[k] = i * 4096 / count_;
  }

  const int factor = NeuralSamplingFactor(pixels);
  const std::int32_t alphaDecrement = 30 + (factor - 1) / 3;
  const std::int64_t samples = pixels / factor;
  const std::int64_t delta = std::max<std::int64_t>(samples / 100, 1);
  t.Radius = (count_ / 8) * kRadiusBias;
  t.UpdateWeights();

  // The samples lie far apart in memory: a second walk a few samples ahead fetches them
  // while the ones before them are learnt.
  TSampleWalk walk(bitmap, SampleStep(pixels)), ahead = walk;
  for (int k = 0; k < kPrefetchSamples; ++k) ahead.Advance();
  std::int64_t untilDecay = delta;
  for (std::int64_t i = 1; i <= samples; ++i) {
    const std::uint8_t* p = walk.Pixel();
    walk.Advance();
    __builtin_prefetch(ahead.Pixel());
    ahead.Advance();
    const std::int32_t b = p[0] * 16, g = p[1] * 16, r = p[2] * 16;
    const int winner = Contest(t, b, g, r);
    const std::size_t w = std::size_t(winner);
    t.Blue[w] -= (t.Blue[w] - b) * t.Alpha / kInitAlpha;
    t.Green[w] -= (t.Green[w] - g) * t.Alpha / kInitAlpha;
    t.Red[w] -= (t.Red[w] - r) * t.Alpha / kInitAlpha;
    if (t.Rad > 0) PullNeighbours(t, winner, b, g, r);
    if (--untilDecay == 0) {
      untilDecay = delta;
      t.Alpha -= t.Alpha / alphaDecrement;
      t.Radius -= t.Radius / kRadiusDecrement;
      t.UpdateWeights();
    }
  }
  for (int i = 0; i < count_; ++i) {
    const std::size_t k = std::size_t(i);
    network_[k] = {t.Blue[k], t.Green[k], t.Red[k], i};
  }
}

namespace {

// The training's vector loops are compiled for the baseline processor and for ones with
// 256- and 512-bit integer vectors (two and four times the lanes a step, and a real signed
// minimum and 32-bit product); the loader picks.
#if defined(__x86_64__) && defined(__GNUC__)
#define PICTAVO_NETWORK_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define PICTAVO_NETWORK_CLONES
#endif

// Distance and position in one number (positions are below 256, distances at most
// 3 x 4080, biased ones above -2^20): the smallest is the nearest, the first on ties, and
// the loop becomes vector minimums. Returns the nearest and the nearest by biased distance.
// `count` is a whole number of lanes (the network is padded with neurons that never win);
// the compiler lays the sixteen lanes out in the registers each copy has.
PICTAVO_NETWORK_CLONES
std::pair<int, int> NearestKeys(const std::int32_t* blue, const std::int32_t* green, const std::int32_t* red,
                                int count, std::int32_t b, std::int32_t g, std::int32_t r, std::int32_t* frequency,
                                std::uint32_t* bias) {
  using TLanes = std::int32_t __attribute__((vector_size(4 * kContestLanes)));
  using TUnsignedLanes = std::uint32_t __attribute__((vector_size(4 * kContestLanes)));
  TLanes bestKey, bestBiasKey, index;
  for (int k = 0; k < kContestLanes; ++k) bestKey[k] = bestBiasKey[k] = INT32_MAX, index[k] = k;
  for (int i = 0; i < count; i += kContestLanes, index += kContestLanes) {
    TLanes db, dg, dr, freq;
    TUnsignedLanes bs;
    std::memcpy(&db, blue + i, sizeof db);
    std::memcpy(&dg, green + i, sizeof dg);
    std::memcpy(&dr, red + i, sizeof dr);
    std::memcpy(&freq, frequency + i, sizeof freq);
    std::memcpy(&bs, bias + i, sizeof bs);
    db -= b, dg -= g, dr -= r;
    const TLanes dist = (db < 0 ? -db : db) + (dg < 0 ? -dg : dg) + (dr < 0 ? -dr : dr);
    const TLanes key = dist * 256 + index;
    bestKey = key < bestKey ? key : bestKey;
    // The bias is shifted as an unsigned value: a negative bias makes the neuron very unlikely.
    const TLanes biasKey = (dist - (TLanes)(bs >> 12)) * 256 + index;
    bestBiasKey = biasKey < bestBiasKey ? biasKey : bestBiasKey;
    const TLanes betaFreq = freq >> 10;
    freq -= betaFreq;
    bs += (TUnsignedLanes)betaFreq << 10;
    std::memcpy(frequency + i, &freq, sizeof freq);
    std::memcpy(bias + i, &bs, sizeof bs);
  }
  std::int32_t nearest = INT32_MAX, biased = INT32_MAX;
  for (int k = 0; k < kContestLanes; ++k) {
    nearest = std::min(nearest, bestKey[k]);
    biased = std::min(biased, bestBiasKey[k]);
  }
  return {nearest & 255, biased & 255};
}

// Moves each of values[0..n) towards `target` by weights[i] / kNeighbourDivisor of the
// way. The products fit 32 bits (neurons and samples lie in 0..4095, so distances are
// below 2^12; weights are at most 1024 x 256 = 2^18), which lets a vector hold eight or
// sixteen of them.
PICTAVO_NETWORK_CLONES
void PullSpan(std::int32_t* values, const std::int32_t* weights, int n, std::int32_t target) {
#pragma omp simd
  for (int i = 0; i < n; ++i) values[i] -= (values[i] - target) * weights[i] / kNeighbourDivisor;
}

}  // namespace

int TNeuralQuantizer::Contest(Training& t, std::int32_t b, std::int32_t g, std::int32_t r) {
  const auto [nearest, biasedNearest] = NearestKeys(t.Blue.data(), t.Green.data(), t.Red.data(), int(t.Blue.size()),
                                                    b, g, r, t.Frequency.data(), t.Bias.data());
  t.Frequency[std::size_t(nearest)] += kBetaFrequency;
  t.Bias[std::size_t(nearest)] -= std::uint32_t(kBetaGammaBias);
  return biasedNearest;
}

void TNeuralQuantizer::PullNeighbours(Training& t, int winner, std::int32_t b, std::int32_t g, std::int32_t r) {
  const int above = std::min(winner + t.Rad, count_) - winner - 1;
  const int below = winner - std::max(winner - t.Rad, -1) - 1;
  const std::int32_t* rising = t.Weights.data() + 1;
  const std::int32_t* falling = t.Falling.data() + (t.Rad - below);
  const std::size_t first = std::size_t(winner - below);
  for (auto [channel, target] : {std::pair{t.Blue.data(), b}, {t.Green.data(), g}, {t.Red.data(), r}}) {
    PullSpan(channel + winner + 1, rising, above, target);
    PullSpan(channel + first, falling, below, target);
  }
}

void TNeuralQuantizer::BuildGreenIndex() {
  int previous = 0, previousStart = 0;
  for (int p = 0; p < count_; ++p) {
    int smallest = p;
    for (int j = p + 1; j < count_; ++j)
      if (network_[std::size_t(j)].Green < network_[std::size_t(smallest)].Green) smallest = j;
    std::swap(network_[std::size_t(p)], network_[std::size_t(smallest)]);
    const int v = network_[std::size_t(p)].Green;
    if (v != previous) {
      greenIndex_[std::size_t(previous)] = (previousStart + p) / 2;
      for (int j = previous + 1; j < v; ++j) greenIndex_[std::size_t(j)] = p;
      previous = v;
      previousStart = p;
    }
  }
  greenIndex_[std::size_t(previous)] = (previousStart + count_ - 1) / 2;
  for (int j = previous + 1; j < 256; ++j) greenIndex_[std::size_t(j)] = count_ - 1;
}

int TNeuralQuantizer::Walk(TBgrTriple colour) const {
  const int g = colour.Green, b = colour.Blue, r = colour.Red;
  int best = 1000, answer = 0;
  int i = greenIndex_[std::size_t(g)], j = i - 1;
  // Neurons are sorted by green: stop each way once green alone is farther than the best.
  auto consider = [&](const Neuron& n, int greenDistance) {
    int total = std::abs(greenDistance) + std::abs(n.Blue - b);
    if (total >= best) return;
    total += std::abs(n.Red - r);
    if (total < best) {
      best = total;
      answer = n.Index;
    }
  };
  while (i < count_ || j >= 0) {
    if (i < count_) {
      const Neuron& n = network_[std::size_t(i)];
      const int d = n.Green - g;
      if (d >= best) {
        i = count_;
      } else {
        ++i;
        consider(n, d);
      }
    }
    if (j >= 0) {
      const Neuron& n = network_[std::size_t(j)];
      const int d = g - n.Green;
      if (d >= best) {
        j = -1;
      } else {
        --j;
        consider(n, d);
      }
    }
  }
  return answer;
}

}  // namespace pictavo
