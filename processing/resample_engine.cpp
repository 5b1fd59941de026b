#include "processing/resample_engine.h"

#include <algorithm>
#include <memory>

#include "imageio/parallel.h"
#include "processing/row_band_stage.h"

namespace pictavo {

namespace {
constexpr std::uintptr_t kVectorAlign = 64;
constexpr std::int32_t kMinBandRows = 16;
// Half a second-level cache of today's processors: the rest holds pass 1's taps.
constexpr std::int64_t kRingBytes = std::int64_t(1) << 20;
}  // namespace

TResampleEngine::TResampleEngine(int channels, std::int32_t w, std::int32_t h, std::int32_t W, std::int32_t H,
                                 TResampleFilter filter)
    : channels_(channels), w_(w), W_(W), H_(H), bandRows_(BandRowsFor(std::int64_t(W) * channels)),
      rowBytes_(std::size_t(W) * std::size_t(channels)),
      passes_(PassFunctions()),
      across_(MakeAcrossPlan(MakeTapTable(BuildContributors(w, W, filter)), channels, w, passes_.Lanes)),
      down_(MakeTapTable(BuildContributors(h, H, filter))), lastRead_(std::size_t(H)), firstNeeded_(std::size_t(H)) {
  // Mirrored edges make a row's taps run down and up again, so the bounds are taken
  // over all rows before (the last read) and after (the first needed).
  for (std::int32_t i = 0; i < H; ++i) {
    const auto taps = down_.Index.begin() + std::ptrdiff_t(i) * down_.Taps;
    const auto [lo, hi] = std::minmax_element(taps, taps + down_.Taps);
    lastRead_[std::size_t(i)] = std::max(*hi, i > 0 ? lastRead_[std::size_t(i) - 1] : 0);
    firstNeeded_[std::size_t(i)] = *lo;
  }
  for (std::int32_t i = H - 2; i >= 0; --i)
    firstNeeded_[std::size_t(i)] = std::min(firstNeeded_[std::size_t(i)], firstNeeded_[std::size_t(i) + 1]);
  FitBandToRing(h);
}

std::int32_t TResampleEngine::RingRows(std::int32_t band) const {
  std::int32_t rows = 1;
  for (std::int32_t y = 0; y < H_; y += band) {
    const std::int32_t last = std::min(H_, y + band) - 1;
    rows = std::max(rows, lastRead_[std::size_t(last)] - firstNeeded_[std::size_t(y)] + 1);
  }
  return rows;
}

// Pass 2 reads each ring row several times while pass 1 streams through much more
// source: on one thread, a ring that stays in the cache saves more than fewer, larger
// bands would. With more, each band is two parallel steps whose threads wait for each
// other, which on a busy machine costs far more than the cache saves.
void TResampleEngine::FitBandToRing(std::int32_t h) {
  capacity_ = RingRows(bandRows_);
  while (ThreadCount() == 1 && bandRows_ > kMinBandRows &&
         std::int64_t(capacity_) * std::int64_t(rowBytes_) > kRingBytes) {
    bandRows_ = std::max(kMinBandRows, bandRows_ / 2);
    capacity_ = RingRows(bandRows_);
  }
  capacity_ = std::min(capacity_, h);
  ring_ = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(capacity_) * rowBytes_);
}

// Filters the source rows up to `upTo` across into the ring, a group of rows a task.
void TResampleEngine::FilterAcross(std::int32_t upTo, const TPull& pull) {
  const int lanes = passes_.Lanes;
  // A pull is one parallel step: a few bands' worth of source rows (a shrink reads
  // several source rows a destination row), few enough to keep the source's band small.
  const std::int32_t pullRows = (4 * BandRowsFor(std::int64_t(w_) * channels_) + lanes - 1) / lanes * lanes;
  const auto horizontal = passes_.Horizontal[channels_ == 3 ? 1 : 0];
  const std::int64_t minGroups =
      std::max<std::int64_t>(1, MinRowsPerThread(std::int64_t(W_) * across_.Taps) / lanes);
  while (nextSource_ <= upTo) {
    const std::int32_t first = nextSource_, count = std::min(upTo + 1 - first, pullRows);
    const std::uint8_t* const* rows = pull(first, count);
    ParallelRange(
        0, (count + lanes - 1) / lanes,
        [&](std::int64_t g0, std::int64_t g1) {
          const auto scratch = std::make_unique_for_overwrite<std::uint8_t[]>(across_.ScratchBytes() + kVectorAlign);
          void* aligned = scratch.get() + (kVectorAlign - reinterpret_cast<std::uintptr_t>(scratch.get()) % kVectorAlign);
          for (std::int64_t g = g0; g < g1; ++g) {
            const std::int32_t r0 = std::int32_t(g) * lanes, n = std::min(lanes, count - r0);
            const std::uint8_t* in[TPassFunctions::kMaxLanes];
            std::uint8_t* out[TPassFunctions::kMaxLanes];
            for (int k = 0; k < n; ++k) {
              in[k] = rows[r0 + k];
              out[k] = Slot(first + r0 + k);
            }
            horizontal(in, n, out, across_, aligned);
          }
        },
        minGroups);
    nextSource_ += count;
  }
}

std::int32_t TResampleEngine::NextBand(std::uint8_t* const* dest, const TPull& pull, const TRowDone& done) {
  const std::int32_t y = nextDest_, count = std::min(bandRows_, H_ - y);
  if (count <= 0) return 0;
  FilterAcross(lastRead_[std::size_t(y + count - 1)], pull);
  ParallelRows(
      y, y + count,
      [&](std::int64_t first, std::int64_t last, auto rowDone) {
        std::vector<const std::uint8_t*> taps(std::size_t(down_.Taps));
        for (std::int64_t i = first; i < last; ++i) {
          const std::size_t base = std::size_t(i) * std::size_t(down_.Taps);
          for (std::int32_t t = 0; t < down_.Taps; ++t) taps[std::size_t(t)] = Slot(down_.Index[base + std::size_t(t)]);
          passes_.Vertical(taps.data(), down_.Weight.data() + base, down_.Taps, rowBytes_, dest[i - y]);
          rowDone(i);
        }
      },
      [&](std::int64_t i) {
        if (done) done(std::int32_t(i));
      },
      MinRowsPerThread(std::int64_t(W_) * down_.Taps));
  nextDest_ += count;
  return count;
}

}  // namespace pictavo
