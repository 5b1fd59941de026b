#pragma once
// The filter resampler as a pipe: source rows are pulled in order, filtered across as they
// arrive into a ring of intermediate rows, and destination rows come out a band at a
// time, filtered down from the ring. A whole picture and a streamed file run through the
// same code, so they give the same bytes, and neither holds the intermediate image.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "processing/resample_passes.h"

namespace pictavo {

class TResampleEngine {
 public:
  // Pointers to the source rows [first, first + count), asked for in order from row 0,
  // valid until the next call.
  using TPull = std::function<const std::uint8_t* const*(std::int32_t first, std::int32_t count)>;
  // Called on the calling thread after each destination row, in order.
  using TRowDone = std::function<void(std::int32_t y)>;

  // `channels` (1 or 3) bytes a pixel; w x h become W x H through `filter`, which must
  // have a kernel. All sides at least 1, and not a single pixel (which has no weights to
  // speak of: callers copy it).
  TResampleEngine(int channels, std::int32_t w, std::int32_t h, std::int32_t W, std::int32_t H,
                  TResampleFilter filter);

  // The most rows one call of NextBand produces.
  std::int32_t BandRows() const { return bandRows_; }
  // The next band of destination rows, at most BandRows() and none past H, into dest[0..);
  // returns how many (0 once all H are out).
  std::int32_t NextBand(std::uint8_t* const* dest, const TPull& pull, const TRowDone& done = {});

 private:
  std::int32_t RingRows(std::int32_t band) const;
  void FitBandToRing(std::int32_t h);
  void FilterAcross(std::int32_t upTo, const TPull& pull);
  std::uint8_t* Slot(std::int32_t row) { return ring_.get() + std::size_t(row % capacity_) * rowBytes_; }

  int channels_;
  std::int32_t w_, W_, H_, bandRows_;
  std::size_t rowBytes_;  // of an intermediate row
  const TPassFunctions& passes_;
  TAcrossPlan across_;
  TTapTable down_;
  // For destination row i: the last source row rows 0..i read, and the first that rows i..
  // read; the ring keeps what lies between for the band being built.
  std::vector<std::int32_t> lastRead_, firstNeeded_;
  std::int32_t capacity_ = 1;
  std::unique_ptr<std::uint8_t[]> ring_;
  std::int32_t nextSource_ = 0, nextDest_ = 0;
};

}  // namespace pictavo
