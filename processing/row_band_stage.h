#pragma once
// A stage that makes its rows a band at a time from rows it pulls in order: the rows a
// writer asks for are served from the band, the next one is made when they run out.
#include <cstdint>
#include <memory>
#include <vector>

#include "imageio/row_source.h"

namespace pictavo {

// The rows of rowBytes bytes that make a band: a few MiB, so that a large picture is
// worked in a few parallel steps (each wakes and joins the threads, which a busy machine
// makes slow) while the buffers stay small beside the picture.
std::int32_t BandRowsFor(std::int64_t rowBytes);
// Tests make bands small to cross many band edges; 0 restores the default.
void SetBandBytes(std::int64_t bytes);

class TRowBandStage : public TRowSource {
 public:
  TRowBand Rows(std::int32_t y, std::int32_t count) override;
  std::int32_t PreferredRows() const override { return bandRows_; }

 protected:
  // Makes rows of `layout` from `upstream`, at most PreferredRows() (BandRowsFor) a call
  // of MakeRows.
  TRowBandStage(std::unique_ptr<TRowSource> upstream, const TRowLayout& layout);
  // A stage that makes fewer rows a call than BandRowsFor says sets its own count before
  // the first rows are asked for, so that the rows it holds stay few too.
  void SetBandRows(std::int32_t rows) { bandRows_ = rows; }
  // The next rows, at most PreferredRows(), into rows[]; how many were made.
  virtual std::int32_t MakeRows(std::uint8_t* const* rows) = 0;
  // Pointers to the upstream rows [first, first + count), valid until the next call.
  const std::uint8_t* const* Pull(std::int32_t first, std::int32_t count);
  const TRowLayout& Upstream() const { return upstream_->Layout(); }

 private:
  std::unique_ptr<TRowSource> upstream_;
  std::int32_t bandRows_;
  std::vector<const std::uint8_t*> pulled_;
  // Rows [first_, end_) made and not yet passed, from the start of band_.
  std::vector<std::uint8_t> band_;
  std::int32_t first_ = 0, end_ = 0;
};

}  // namespace pictavo
