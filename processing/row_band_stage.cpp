/*
 * Serves rows to a writer from a band buffer that is refilled by the subclass's MakeRows, each
 * call writing up to bandRows_ rows. When a request runs past the rows held, Rows moves the
 * unconsumed rows to the front of the band and then calls MakeRows until the request is covered.
 * Pull gives MakeRows pointers to the upstream rows it reads. The band size comes from one byte
 * budget shared by every stage, which tests can shrink.
 */
#include "processing/row_band_stage.h"

#include <algorithm>
#include <cstring>

namespace pictavo {

namespace {
constexpr std::int64_t kBandBytes = std::int64_t(2) << 20;
std::int64_t bandBytes = kBandBytes;
}  // namespace

std::int32_t BandRowsFor(std::int64_t rowBytes) {
  // Clamped to 16..4096 rows, and a zero or negative rowBytes counts as 1; for example, 2 MiB over
  // 30000-byte rows gives 69 rows.
  return std::int32_t(std::clamp<std::int64_t>(bandBytes / std::max<std::int64_t>(rowBytes, 1), 16, 4096));
}

void SetBandBytes(std::int64_t bytes) { bandBytes = bytes > 0 ? bytes : kBandBytes; }

TRowBandStage::TRowBandStage(std::unique_ptr<TRowSource> upstream, const TRowLayout& layout)
    : TRowSource(layout), upstream_(std::move(upstream)), bandRows_(BandRowsFor(layout.RowBytes())) {}

const std::uint8_t* const* TRowBandStage::Pull(std::int32_t first, std::int32_t count) {
  const TRowBand band = upstream_->Rows(first, count);
  pulled_.resize(std::size_t(count));
  for (std::int32_t i = 0; i < count; ++i) pulled_[std::size_t(i)] = band.Row(i);
  return pulled_.data();
}

TRowBand TRowBandStage::Rows(std::int32_t y, std::int32_t count) {
  const std::size_t rowBytes = std::size_t(layout_.RowBytes());
  if (y + count > end_) {
    // The rows left of the band go to its start, the next rows after them.
    const std::int32_t kept = std::max(end_ - y, 0);
    if (kept > 0) std::memmove(band_.data(), band_.data() + std::size_t(y - first_) * rowBytes, std::size_t(kept) * rowBytes);
    first_ = y;
    end_ = y + kept;
    // Before each MakeRows call, fewer than count rows are held past first_, and the call writes
    // up to bandRows_ more, so count + bandRows_ rows always fit.
    if (band_.size() < std::size_t(count + bandRows_) * rowBytes) band_.resize(std::size_t(count + bandRows_) * rowBytes);
    std::vector<std::uint8_t*> rows(static_cast<std::size_t>(bandRows_));
    while (end_ < y + count) {
      // New rows go straight after the rows already held, so the band stays contiguous from
      // first_.
      for (std::int32_t i = 0; i < bandRows_; ++i) rows[std::size_t(i)] = band_.data() + std::size_t(end_ - first_ + i) * rowBytes;
      const std::int32_t made = MakeRows(rows.data());
      if (made == 0) break;  // asked past the last row: not the contract, but no endless loop
      end_ += made;
    }
  }
  return {band_.data() + std::size_t(y - first_) * rowBytes, std::int64_t(rowBytes), count};
}

}  // namespace pictavo
